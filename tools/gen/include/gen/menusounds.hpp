#pragma once
// The menu's sample sounds and movies: the wave of every effect, voice and music (items of
// MENU0 and MENU1, each a 16-bit PCM tone of its own frequency), the menu.ini sections
// that name them, and the [Movies] section naming the sample movies of Menu/Movies.
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "gen/sounds.hpp"

namespace gen::menusounds {

struct Wave {
    const char* key; // the enumeration name
    SoundTone tone;  // tone.name is the item's name without ".wav"
};

// Effects: short clicks 2.6-3.5 kHz; voices: half a second each, 1.0-1.84 kHz; music: two
// seconds each, 600-840 Hz, whole periods so the loops join without a click.
inline std::vector<Wave> effects()
{
    return {{"SNDFX_OK", {"fx_ok", 2600, 60, 22050, 16, 1}},
            {"SNDFX_CANCEL", {"fx_cancel", 2900, 60, 22050, 16, 1}},
            {"SNDFX_RADIO", {"fx_radio", 3200, 40, 22050, 16, 1}},
            {"SNDFX_PHOTO", {"fx_photo", 3500, 120, 22050, 16, 2}}};
}

inline std::vector<Wave> voices()
{
    const char* const keys[] = {"SNDVC_AD_2ND",    "SNDVC_AD_3RD",    "SNDVC_AD_LOOSE",    "SNDVC_CHATV_2ND",
                                "SNDVC_CHATV_3RD", "SNDVC_CHATV_WIN", "SNDVC_CHATV_LOOSE", "SNDVC_CHSP_2ND",
                                "SNDVC_CHSP_3RD",  "SNDVC_CHSP_WIN",  "SNDVC_CHSP_LOOSE",  "SNDVC_CHST_2ND",
                                "SNDVC_CHST_3RD",  "SNDVC_CHST_WIN",  "SNDVC_CHST_LOOSE"};
    static const char* const names[] = {"vc_ad_2nd",    "vc_ad_3rd",    "vc_ad_loose",    "vc_chatv_2nd",
                                        "vc_chatv_3rd", "vc_chatv_win", "vc_chatv_loose", "vc_chsp_2nd",
                                        "vc_chsp_3rd",  "vc_chsp_win",  "vc_chsp_loose",  "vc_chst_2nd",
                                        "vc_chst_3rd",  "vc_chst_win",  "vc_chst_loose"};
    std::vector<Wave> out;
    for (int i = 0; i < 15; ++i)
        out.push_back({keys[i], {names[i], 1000.0 + 60.0 * i, 500, 22050, 16, 1}});
    return out;
}

inline std::vector<Wave> musics()
{
    const char* const keys[] = {"SNDCB_USA",    "SNDCB_JAPAN", "SNDCB_RUSSIA",  "SNDCB_GERMANY", "SNDCB_ENGLAND",
                                "SNDCB_FRANCE", "SNDCB_ITALY", "SNDCB_HOLLAND", "SNDCB_NORMAL"};
    static const char* const names[] = {"mus_usa",    "mus_japan", "mus_russia",  "mus_germany", "mus_england",
                                        "mus_france", "mus_italy", "mus_holland", "mus_normal"};
    std::vector<Wave> out;
    for (int i = 0; i < 9; ++i)
        out.push_back({keys[i], {names[i], 600.0 + 30.0 * i, 2000, 22050, 16, 2}});
    return out;
}

// The movie keys and their files (in the menu's folder).
inline std::vector<std::pair<const char*, const char*>> movies()
{
    return {{"MOV_INTRO", "Movies\\intro.avi"},
            {"MOV_ADINTRO", "Movies\\adintro.avi"},
            {"MOV_ADWIN", "Movies\\adwin.avi"},
            {"MOV_CHINTRO_STD", "Movies\\chintro_std.avi"},
            {"MOV_CHINTRO_ATV", "Movies\\chintro_atv.avi"},
            {"MOV_CHINTRO_SPT", "Movies\\chintro_spt.avi"}};
}

// [SOUND_EFFECT], [SOUND_VOICE], [SOUND_MUSIC] and [Movies] of menu.ini.
inline std::string ini_sections()
{
    std::string s;
    const std::pair<const char*, std::vector<Wave>> sections[] = {
        {"SOUND_EFFECT", effects()}, {"SOUND_VOICE", voices()}, {"SOUND_MUSIC", musics()}};
    for (const auto& [section, waves] : sections) {
        s += std::string("[") + section + "]\r\n";
        for (const Wave& w : waves)
            s += std::string(w.key) + "=" + w.tone.name + "\r\n";
        s += "\r\n";
    }
    s += "[Movies]\r\n";
    for (const auto& [key, file] : movies())
        s += std::string(key) + "=" + file + "\r\n";
    return s + "\r\n";
}

} // namespace gen::menusounds
