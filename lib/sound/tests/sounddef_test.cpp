// Sound definitions read from the resource files: the generated SOUND container and a
// small container of broken items.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "../../shared/tests/recorded_asserts.hpp"
#include "gen/sounds.hpp"
#include "plat/bytes.hpp"
#include "plat/clock.hpp"
#include "plat/sound_recording.hpp"
#include "respack/respack.hpp"
#include "sound/soundsystem.hpp"
#include "sound/voice.hpp"
#include "sound/voicemanager.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace {

const gen::SoundTone& tone(const std::string& name)
{
    for (const gen::SoundTone& t : gen::kSoundTones)
        if (name == t.name)
            return t;
    throw std::runtime_error("no tone " + name);
}

std::vector<std::uint8_t> wav(int rate, int bits, int channels, std::uint32_t data_bytes)
{
    plat::ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(36 + data_bytes);
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(channels));
    w.u32(static_cast<std::uint32_t>(rate));
    w.u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    w.u16(static_cast<std::uint16_t>(channels * bits / 8));
    w.u16(static_cast<std::uint16_t>(bits));
    w.bytes("data", 4);
    w.u32(data_bytes);
    for (std::uint32_t i = 0; i < data_bytes; ++i)
        w.u8(static_cast<std::uint8_t>(i * 13));
    return w.data();
}

// A generated WAV that a decoder not looking at the start of the image takes for mp3
// frames.
constexpr const char* kNoisyWave = "horn2.wav";

// The whole item of the resource files.
std::vector<std::uint8_t> item(const std::string& name)
{
    XvgaHandle fp = xvga_src_fopen(name.c_str());
    if (!fp)
        return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(xvga_src_filelength(fp)));
    xvga_src_fread(fp, out.data(), static_cast<int>(out.size()), 1);
    xvga_src_fclose(fp);
    return out;
}

class SoundDefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto sound = testsupport::product_dir() / "Game" / "SOUND.IMG";
        ASSERT_TRUE(std::filesystem::exists(sound)) << sound;
        ASSERT_TRUE(xvga_init_fileio(nullptr, sound.string().c_str()));
        // A generated WAV whose PCM bytes hold chance mp3 frame headers, on which a decoder
        // resyncs and plays noise.
        const std::vector<std::uint8_t> noisy = item(kNoisyWave);
        ASSERT_FALSE(noisy.empty());
        // Broken and oddly named items.
        const respack::Container c = respack::pack({
            {"noext", wav(22050, 16, 1, 100)},
            {"tone.ogg", wav(22050, 16, 1, 100)},
            {"three.wav", wav(22050, 16, 3, 120)},
            {"short.wav",
             [] {
                 auto w = wav(22050, 16, 1, 100);
                 w.resize(60);
                 return w;
             }()},
            // 20 KB at a rate of 1 Hz: converted, gigabytes.
            {"slow.wav", wav(1, 16, 1, 20000)},
            // Bytes that hold no mp3 frame.
            {"bad.mp3", std::vector<std::uint8_t>(4000, 0x55)},
            // A WAV put where an mp3 belongs: its PCM bytes hold chance frame headers.
            {"wave.mp3", noisy},
        });
        respack::write_container(m_dir.path() / "BROKEN", c);
        ASSERT_TRUE(xvga_init_fileio(nullptr, (m_dir.path() / "BROKEN.IMG").string().c_str()));
        m_rec = &plat::install_sound_recording();
        ASSERT_TRUE(SoundSystem::Instance().Init(1)); // 22050 Hz, 16 bits, stereo
    }
    void TearDown() override
    {
        SoundSystem::Shutdown();
        plat::remove_sound_recording();
        xvga_exit_fileio();
    }

    CSoundDefManager& defs() { return SoundSystem::Instance().GetSoundDefManager(); }

    testsupport::ScratchDir m_dir;
    plat::SoundRecorder* m_rec = nullptr;
};

} // namespace

TEST_F(SoundDefTest, EveryGeneratedWaveConvertsToTheOutputFormatExactly)
{
    RecordedAsserts asserts;
    int waves = 0;
    for (const gen::SoundTone& t : gen::kSoundTones) {
        const std::string name = t.name;
        if (name.find(".wav") == std::string::npos && name.find(".WAV") == std::string::npos)
            continue;
        SCOPED_TRACE(name);
        ++waves;
        const std::uint64_t frames = std::uint64_t(t.rate) * t.length_ms / 1000;
        const std::uint64_t out_frames = frames * 22050 / std::uint64_t(t.rate);
        const CSoundDefPtr d2 = defs().LoadSoundDef2d(name);
        EXPECT_EQ(d2->GetSize(), out_frames * 4);
        EXPECT_EQ(d2->GetRate(), 22050);
        EXPECT_EQ(d2->GetBits(), 16);
        EXPECT_EQ(d2->GetChannels(), 2);
        const CSoundDefPtr d3 = defs().LoadSoundDef3d(name);
        EXPECT_EQ(d3->GetSize(), out_frames * 2) << "3D definitions are mono";
        EXPECT_EQ(d3->GetChannels(), 1);
        // Streams of a wave are converted as 2D.
        const CSoundDefPtr ds = defs().LoadSoundDefStream(name);
        EXPECT_EQ(ds->GetSize(), out_frames * 4);
        EXPECT_EQ(std::memcmp(ds->GetData(), d2->GetData(), d2->GetSize()), 0);
    }
    EXPECT_GE(waves, 7);
    EXPECT_TRUE(asserts.Take().empty()) << "upper-case .WAV is accepted too";
}

TEST_F(SoundDefTest, ANameIsReadOncePerKindAndOutlivesTheSystem)
{
    RecordedAsserts asserts;
    const CSoundDefPtr first = defs().LoadSoundDef2d("gear.wav");
    EXPECT_EQ(defs().Count(), 1);
    // With the containers gone a new read would fail: the second request reads nothing.
    xvga_exit_fileio();
    const CSoundDefPtr again = defs().LoadSoundDef2d("gear.wav");
    EXPECT_EQ(&*first, &*again);
    EXPECT_TRUE(asserts.Take().empty());
    // Another kind of the same name is a definition of its own, read for itself.
    defs().LoadSoundDef3d("gear.wav");
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"fp != 0"});

    // Shut-down first, release later: the data is plain memory.
    SoundSystem::Shutdown();
    EXPECT_EQ(first->GetSize(), 11025u * 4u);
}

TEST_F(SoundDefTest, KindsKeepTheirOwnDataWhicheverIsAskedFirst)
{
    RecordedAsserts asserts;
    const std::vector<std::uint8_t> mp3 = item("MUSIC01.MP3");
    ASSERT_FALSE(mp3.empty());

    // Music first keeps the compressed bytes; 2D of the same name then gets PCM.
    const CSoundDefPtr music = defs().LoadSoundDefStream("MUSIC01.MP3");
    EXPECT_EQ(music->GetSize(), mp3.size());
    EXPECT_EQ(std::memcmp(music->GetData(), mp3.data(), mp3.size()), 0);
    EXPECT_EQ(music->GetExt(), ".MP3");
    const CSoundDefPtr pcm = defs().LoadSoundDef2d("MUSIC01.MP3");
    const std::uint64_t frames = 3 * 22050; // 3 s, give or take the coder's padding
    EXPECT_NEAR(static_cast<double>(pcm->GetSize()), frames * 4.0, 0.05 * frames * 4.0);
    EXPECT_EQ(pcm->GetSize() % 4, 0u);
    EXPECT_EQ(pcm->GetChannels(), 2);

    // Stereo 2D first, then 3D: the 3D one is mono.
    const CSoundDefPtr stereo = defs().LoadSoundDef2d("crash.wav");
    const CSoundDefPtr mono = defs().LoadSoundDef3d("crash.wav");
    EXPECT_EQ(stereo->GetChannels(), 2);
    EXPECT_EQ(mono->GetChannels(), 1);
    EXPECT_EQ(mono->GetSize() * 2, stereo->GetSize());
    EXPECT_EQ(defs().Count(), 4);
    EXPECT_TRUE(asserts.Take().empty());
}

TEST_F(SoundDefTest, BrokenNamesAndFilesReportTheirChecks)
{
    struct Case {
        const char* name;
        std::vector<std::string> expressions;
        std::vector<std::string> messages;
        bool loaded; // a handler that lets the code go on sees the file loaded
    };
    const Case cases[] = {
        {"noext", {"pos < m_Name.size()", "!m_Ext.empty()"}, {"Extension not found for noext", ""}, false},
        {"tone.ogg",
         {"(stricmp(m_Ext.c_str(), \".mp3\") == 0) || (stricmp(m_Ext.c_str(), \".wav\") == 0)"},
         {"tone.ogg is neither a .wav nor an .mp3 file"},
         true},
        {"three.wav", {"real_outsize != 0"}, {"Couldn't process file three.wav"}, false},
        {"short.wav", {"real_outsize != 0"}, {"Couldn't process file short.wav"}, false},
        {"slow.wav", {"real_outsize != 0"}, {"Couldn't process file slow.wav"}, false},
        {"bad.mp3",
         {"retval != 0", "real_outsize != 0"},
         {"Couldn't decode file bad.mp3", "Couldn't process file bad.mp3"},
         false},
        {"wave.mp3",
         {"retval != 0", "real_outsize != 0"},
         {"Couldn't decode file wave.mp3", "Couldn't process file wave.mp3"},
         false},
        {"missing.wav", {"fp != 0"}, {""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedAsserts asserts;
        const CSoundDefPtr d = defs().LoadSoundDef2d(c.name);
        EXPECT_EQ(asserts.Take(), c.expressions);
        EXPECT_EQ(asserts.TakeMessages(), c.messages);
        EXPECT_EQ(d->GetSize() != 0, c.loaded);
    }
}

// A voice whose file cannot be played names it: music kept as a broken mp3 when its stream
// starts, a 3D voice of a file that did not convert when it takes a handle.
TEST_F(SoundDefTest, AVoiceOfABrokenFileNamesItWhenItPlays)
{
    VoiceManager& voices = SoundSystem::Instance().GetVoiceManager();
    for (const std::string name : {"bad.mp3", "wave.mp3"}) {
        SCOPED_TRACE(name);
        RecordedAsserts asserts;
        std::unique_ptr<VoiceStream> music(voices.CreateStreamVoice(name, 1));
        EXPECT_TRUE(asserts.Take().empty()) << "a stream keeps the mp3 as it is";
        music->Play(true);
        EXPECT_EQ(asserts.Take(), std::vector<std::string>{"retval != 0"});
        EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"Couldn't play file " + name});
    }
    {
        RecordedAsserts asserts;
        std::unique_ptr<Voice3d> voice(voices.Create3dVoice("three.wav", 1));
        asserts.Take();
        asserts.TakeMessages();
        voice->SetDistances(10.0f, 1000.0f);
        voice->Play(false);
        EXPECT_EQ(asserts.Take(), std::vector<std::string>{"retval != 0"});
        EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"Couldn't play file three.wav"});
    }
}

TEST(SoundDefHeard, DecodedMusicPlaysAtItsTableFrequency)
{
    const auto sound = testsupport::product_dir() / "Game" / "SOUND.IMG";
    ASSERT_TRUE(xvga_init_fileio(nullptr, sound.string().c_str()));
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    plat::remove_sound_recording();
    plat::ManualClock clock(1000);
    plat::set_clock(&clock);
    plat::set_sound_capture_file("music.wav");

    for (const char* name : {"MUSIC01.MP3", "MUSIC02.MP3"}) {
        SCOPED_TRACE(name);
        SoundSystem& system = SoundSystem::Instance();
        ASSERT_TRUE(system.Init(2)); // 44100 Hz
        const CSoundDefPtr def = system.GetSoundDefManager().LoadSoundDef2d(name);
        const plat::SoundHandle s = plat::sound_allocate_sample(system.GetDriver());
        ASSERT_NE(s, 0u);
        plat::sound_init_sample(s);
        plat::sound_set_sample_type(s, plat::kSoundStereo16);
        plat::sound_set_sample_playback_rate(s, def->GetRate());
        plat::sound_set_sample_address(s, def->GetData(), def->GetSize());
        plat::sound_start_sample(s);
        for (int frame = 0; frame < 50; ++frame) {
            clock.advance_ms(20);
            system.Update(frame);
        }
        SoundSystem::Shutdown();

        const auto bytes = plat::read_file("music.wav");
        ASSERT_TRUE(bytes.has_value());
        plat::SoundWavInfo info;
        ASSERT_TRUE(plat::sound_wav_info(bytes->data(), bytes->size(), &info));
        ASSERT_EQ(info.rate, 44100);
        ASSERT_EQ(info.data_len, 44100u * 4u);
        // Upward zero crossings of the left channel from 0.2 s to 0.9 s.
        long first = -1, last = -1, count = 0;
        auto left = [&](std::size_t f) {
            return static_cast<std::int16_t>(info.data[4 * f] | (info.data[4 * f + 1] << 8));
        };
        for (std::size_t f = 8820; f < 39690; ++f) {
            if (left(f - 1) < 0 && left(f) >= 0) {
                first = first < 0 ? static_cast<long>(f) : first;
                last = static_cast<long>(f);
                ++count;
            }
        }
        ASSERT_GT(count, 2);
        const double freq = (count - 1) * 44100.0 / static_cast<double>(last - first);
        EXPECT_NEAR(freq, tone(name).frequency, tone(name).frequency * 0.02);
    }
    plat::set_sound_capture_file("");
    plat::set_clock(nullptr);
    xvga_exit_fileio();
}

TEST(SoundDefHeard, NamedMp3PlaysAtItsOwnRateScaledByAPlaybackRate)
{
    const auto sound = testsupport::product_dir() / "Game" / "SOUND.IMG";
    ASSERT_TRUE(xvga_init_fileio(nullptr, sound.string().c_str()));
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    plat::remove_sound_recording();
    plat::ManualClock clock(1000);
    plat::set_clock(&clock);
    plat::set_sound_capture_file("named.wav");

    // MUSIC02.MP3 is 22050 Hz mono; the output runs at 44100 Hz. Its own rate for the
    // first half second, then a playback rate of twice the output rate.
    SoundSystem& system = SoundSystem::Instance();
    ASSERT_TRUE(system.Init(2));
    const CSoundDefPtr def = system.GetSoundDefManager().LoadSoundDefStream("MUSIC02.MP3");
    const plat::SoundHandle s = plat::sound_allocate_sample(system.GetDriver());
    plat::sound_init_sample(s);
    ASSERT_EQ(plat::sound_set_named_sample_file(s, def->GetExt().c_str(), def->GetData(), def->GetSize()), 1);
    plat::sound_set_sample_loop_count(s, 0);
    plat::sound_start_sample(s);
    for (int frame = 0; frame < 50; ++frame) {
        if (frame == 25)
            plat::sound_set_sample_playback_rate(s, 2 * 44100);
        clock.advance_ms(20);
        system.Update(frame);
    }
    SoundSystem::Shutdown();
    plat::set_sound_capture_file("");
    plat::set_clock(nullptr);
    xvga_exit_fileio();

    const auto bytes = plat::read_file("named.wav");
    ASSERT_TRUE(bytes.has_value());
    plat::SoundWavInfo info;
    ASSERT_TRUE(plat::sound_wav_info(bytes->data(), bytes->size(), &info));
    auto frequency = [&](std::size_t from, std::size_t to) {
        long first = -1, last = -1, count = 0;
        for (std::size_t f = from; f < to; ++f) {
            const auto a = static_cast<std::int16_t>(info.data[4 * (f - 1)] | (info.data[4 * (f - 1) + 1] << 8));
            const auto b = static_cast<std::int16_t>(info.data[4 * f] | (info.data[4 * f + 1] << 8));
            if (a < 0 && b >= 0) {
                first = first < 0 ? static_cast<long>(f) : first;
                last = static_cast<long>(f);
                ++count;
            }
        }
        return count > 2 ? (count - 1) * 44100.0 / static_cast<double>(last - first) : 0.0;
    };
    const double own = tone("MUSIC02.MP3").frequency;
    EXPECT_NEAR(frequency(4410, 22050), own, own * 0.02);
    EXPECT_NEAR(frequency(26460, 44100), 2 * own, 2 * own * 0.02);
}

// The generated music decodes to exactly its tone's length, the tone from the first frame
// to the last: the encoder's delay and padding are trimmed, so the music loops without
// silence at its seam.
TEST(SoundMp3, TheGeneratedMusicDecodesToItsToneAndNothingMore)
{
    const auto sound = testsupport::product_dir() / "Game" / "SOUND.IMG";
    ASSERT_TRUE(xvga_init_fileio(nullptr, sound.string().c_str()));
    for (const char* name : {"MUSIC01.MP3", "MUSIC02.MP3"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> mp3 = item(name);
        ASSERT_FALSE(mp3.empty());
        void* wav = nullptr;
        std::uint32_t bytes = 0;
        ASSERT_EQ(plat::sound_decompress_mp3(mp3.data(), static_cast<std::uint32_t>(mp3.size()), ".mp3", &wav, &bytes),
                  1);
        plat::SoundWavInfo info;
        EXPECT_TRUE(plat::sound_wav_info(wav, bytes, &info));
        const gen::SoundTone& t = tone(name);
        EXPECT_EQ(info.rate, t.rate);
        EXPECT_EQ(info.channels, t.channels);
        const std::uint32_t frames =
            info.block_size > 0 ? info.data_len / static_cast<std::uint32_t>(info.block_size) : 0;
        EXPECT_EQ(frames, static_cast<std::uint32_t>(std::int64_t{t.rate} * t.length_ms / 1000));
        // The loudest sample of the first and of the last millisecond, against the tone's
        // amplitude of 0.25 of full scale.
        const auto peak = [&](std::uint32_t from, std::uint32_t to) {
            int most = 0;
            for (std::uint32_t f = from; f < to && f < frames; ++f) {
                const std::uint8_t* p = info.data + std::size_t{f} * static_cast<std::size_t>(info.block_size);
                most = std::max(most, std::abs(static_cast<int>(static_cast<std::int16_t>(p[0] | (p[1] << 8)))));
            }
            return most;
        };
        const auto ms = static_cast<std::uint32_t>(t.rate / 1000);
        EXPECT_GT(peak(0, ms), 4000) << "silence at the start";
        EXPECT_GT(peak(frames - ms, frames), 4000) << "silence at the end";
        plat::sound_mem_free(wav);
    }
    xvga_exit_fileio();
}

TEST(SoundMp3, DamagedFilesDecodeWhatIsWholeAndNoMore)
{
    const auto sound = testsupport::product_dir() / "Game" / "SOUND.IMG";
    ASSERT_TRUE(xvga_init_fileio(nullptr, sound.string().c_str()));
    const std::vector<std::uint8_t> mp3 = item("MUSIC01.MP3");
    const std::vector<std::uint8_t> noisy = item(kNoisyWave);
    xvga_exit_fileio();
    ASSERT_GT(mp3.size(), 10000u);
    ASSERT_GT(noisy.size(), 44u);

    auto decoded_seconds = [](const std::vector<std::uint8_t>& data) {
        void* wav = nullptr;
        std::uint32_t bytes = 0;
        if (!plat::sound_decompress_mp3(data.data(), static_cast<std::uint32_t>(data.size()), ".mp3", &wav, &bytes))
            return -1.0;
        plat::SoundWavInfo info;
        const bool ok = plat::sound_wav_info(wav, bytes, &info);
        const double seconds = ok ? static_cast<double>(info.data_len) / info.block_size / info.rate : -2.0;
        plat::sound_mem_free(wav);
        return seconds;
    };
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(mp3.begin(), mp3.begin() + n); };
    auto holed = [&] {
        std::vector<std::uint8_t> d = mp3;
        std::fill(d.begin() + d.size() / 2, d.begin() + d.size() / 2 + 2000, std::uint8_t{0});
        return d;
    }();
    auto flipped = [&] {
        std::vector<std::uint8_t> d = mp3;
        for (std::size_t i = 0; i < d.size(); i += 97)
            d[i] ^= 0x5A;
        return d;
    }();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        double low, high; // seconds; -1: refused
    };
    const Case cases[] = {
        {"whole", mp3, 2.9, 3.2},
        {"first half", cut(mp3.size() / 2), 1.3, 1.7},
        {"one frame's header only", cut(4), -1, -1},
        {"empty", {}, -1, -1},
        // At least what comes before the hole: the decoder may resync after it, or a false
        // frame header of another rate in it ends the decoding there.
        {"a hole in the middle", holed, 1.4, 3.2},
        {"bytes flipped all over", flipped, -1, 3.2},
        // Not MPEG audio at its start: refused, though a decoder finds chance frame headers
        // further in.
        {"a WAV", noisy, -1, -1},
        {"PCM bytes before the mp3",
         [&] {
             std::vector<std::uint8_t> d(noisy);
             d.erase(d.begin(), d.begin() + 44);
             d.insert(d.end(), mp3.begin(), mp3.end());
             return d;
         }(),
         -1, -1},
        {"an ID3v2 tag before the mp3",
         [&] {
             std::vector<std::uint8_t> d{'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0};
             d.resize(10 + 128, 0);
             d.insert(d.end(), mp3.begin(), mp3.end());
             return d;
         }(),
         2.9, 3.2},
    };
    for (const Case& c : cases) {
        const double s = decoded_seconds(c.data);
        EXPECT_GE(s, c.low) << c.what;
        EXPECT_LE(s, c.high) << c.what;
    }
}
