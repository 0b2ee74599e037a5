/*
 * Prepares what the sound code reads from its surroundings, then lets a test start, drive and
 * inspect it. SetUp brings up the engine first, mounts the container, fills the INI folder and
 * resets the program-wide settings before it swaps in the clock and the recorder. EndAll and Lines
 * work on that recorder, while Eng and Static reach into the product's own objects. m_rec points
 * at a recorder that TearDown removes, so it must not be used after that.
 */
#pragma once
// The engine's test table with the generated SOUND container and a scratch Ini\ folder
// holding the product's SOUND.INI, Voices.ini, GAME.INI and RACER.INI; the sound layer on
// its recording backend, the player's sound options as the product sets them and a manual
// clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../../lib/shared/tests/recorded_asserts.hpp"
#include "engine/timer.hpp"
#include "engine_fixture.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "game/sound/game_sound.hpp"
#include "plat/clock.hpp"
#include "plat/sound_recording.hpp"
#include "shared/settings.hpp"
#include "sound/sndengine.hpp"
#include "sound/soundsystem.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace soundtest {

class SoundGame : public engine_test::Engine {
protected:
    void SetUp() override
    {
        Engine::SetUp();
        const auto game = testsupport::product_dir() / "Game";
        // A failed ASSERT leaves SetUp at once with m_rec still null; GoogleTest skips the test
        // body then but still runs TearDown.
        ASSERT_TRUE(xvga_init_fileio(nullptr, (game / "SOUND.IMG").string().c_str()));
        std::filesystem::create_directories("Ini");
        for (const char* f : {"SOUND.INI", "Voices.ini", "GAME.INI", "RACER.INI", "CARS.INI"}) {
            ASSERT_TRUE(std::filesystem::exists(game / "Ini" / f)) << f;
            // copy_file throws when the target already exists, so each test needs a working folder
            // without these files.
            std::filesystem::copy_file(game / "Ini" / f, std::filesystem::path("Ini") / f);
        }
        set_config_folder("Ini");
        set_ini_path("Ini");
        CQuorSettings::SetIniFolder("Ini");
        config_files().Clear();
        config_files().RegisterDefaults();
        reset_race_setup_for_tests();
        reset_game_body_for_tests();
        GameBody& b = game_body();
        b.sound_on = true;
        b.sound_quality = 1;
        b.speaker_type = 0;
        b.sound_system = 0;
        b.music_volume = 80;
        b.sfx_volume = 100;
        b.police_volume = 80;
        g_RaceInfo.musics = {"MUSIC01.MP3", "MUSIC02.MP3"};
        g_RaceInfo.music_index = 0;
        xvga_total_memory = 64u * 1024u * 1024u;
        plat::set_clock(&m_clock);
        m_rec = &plat::install_sound_recording();
    }
    void TearDown() override
    {
        // Shut down from the top: the engine exits while the sound system still exists, and the
        // recorder goes only after both.
        if (CSndEngine::HasInstance())
            CSndEngine::Instance()->Exit();
        SoundSystem::Shutdown();
        plat::remove_sound_recording();
        plat::set_clock(nullptr);
        Engine::TearDown();
    }

    // Every sample in play reaches its end, and the frame's update frees their voices.
    void EndAll()
    {
        // A copy, so the loop does not depend on what end_sample does to m_playing.
        const auto playing = m_rec->m_playing;
        for (plat::SoundHandle h : playing)
            m_rec->end_sample(h);
        if (SoundSystem::HasInstance() && Eng().IsEnabled())
            SoundSystem::Instance().Update(0);
    }
    int Lines(const std::string& a_Prefix) const
    {
        int n = 0;
        // rfind limited to position 0 tests the start of the line only: the prefix "play" counts
        // "play 3" but not "replay". An empty prefix counts every line.
        for (const std::string& l : m_rec->lines())
            n += l.rfind(a_Prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    static CSndEngine& Eng() { return *CSndEngine::Instance(); }
    static const StaticSndSource& Static(const char* a_Name)
    {
        for (const StaticSndSource& s : static_sound_sources())
            if (std::string(s.name) == a_Name)
                return s;
        // ADD_FAILURE fails the test without stopping it, so a reference that stays valid is still
        // needed; the static empty source provides it.
        ADD_FAILURE() << "no static source " << a_Name;
        static const StaticSndSource none;
        return none;
    }

    plat::ManualClock m_clock{5000};
    plat::SoundRecorder* m_rec = nullptr;
};

} // namespace soundtest
