/*
 * Checks the memory, joystick and sound sections against made-up device facts, down to the exact
 * rich text lines. A test fills the fixture's facts, lets a section gather with no service item,
 * then compares both its fields and the text built from them. Device counts and device details are
 * set apart from each other, so a device can be counted and still not answer, and the three kinds
 * of section treat that differently. The facts stay as they are until changed, so a loop or a
 * second gathering has to replace what the previous one used.
 */
#include "service/infomemory.hpp"
#include "service/infomm.hpp"
#include "support.hpp"

using namespace svc;
using techtest::joined;
using techtest::TechInfoTest;

namespace {

// The 64-bit type keeps products such as 5 * 1024 * kMB from overflowing.
constexpr std::uint64_t kMB = 1024 * 1024;

TEST_F(TechInfoTest, TheMemorySectionShowsEightLinesInKilobytes)
{
    // 32 MB of memory; a 100 MB page file with 33.3 MB free is 66% in use (truncated).
    facts.memory = TMemoryFacts{45,
                                33554432,
                                16 * kMB,
                                100 * kMB,
                                static_cast<std::uint64_t>(33.3 * static_cast<double>(kMB)),
                                5ull * 1024 * kMB,
                                1536 * kMB};
    TMemoryInfo info;
    info.CollectInfo(nullptr);
    // The facts are in bytes and the lines in units of 1024 bytes: 33554432 becomes 32768,00 and
    // 33.3 MB becomes 34099,20. The percentage is worked out from the page file figures, not
    // supplied with the facts.
    EXPECT_EQ(info.GetInfoText(), (std::vector<std::string>{
                                      "\\par Geheugen in gebruik:\\tab 45%",
                                      "\\par Totale fysieke geheugen:\\tab 32768,00  Kb",
                                      "\\par Beschikbaar fysiek geheugen:\\tab 16384,00  Kb",
                                      "\\par Totale wissel-bestand:\\tab 102400,00  Kb",
                                      "\\par Beschikbare wissel-bestand:\\tab 34099,20  Kb",
                                      "\\par Wissel-bestand in gebruik:\\tab 66%",
                                      "\\par Totale virtueel geheugen:\\tab 5242880,00  Kb",
                                      "\\par Beschikbaar virtueel geheugen:\\tab 1572864,00  Kb",
                                  }));
    // Sizes past 4 GB keep their value.
    EXPECT_DOUBLE_EQ(info.TotalVirtual, 5.0 * 1024 * 1024);

    // A machine without a page file: none of it in use, the virtual figures still read.
    facts.memory = TMemoryFacts{10, 64 * kMB, 32 * kMB, 0, 0, 32 * kMB, 8 * kMB};
    // The same object gathers again, so the new figures must replace the old ones.
    info.CollectInfo(nullptr);
    // A total of zero cannot serve as a divisor for the percentage, so this case has to be
    // answered with 0 separately.
    EXPECT_EQ(info.PageFileInUse, 0);
    EXPECT_DOUBLE_EQ(info.TotalVirtual, 32768.0);
    EXPECT_DOUBLE_EQ(info.AvailVirtual, 8192.0);
    // Still eight lines: the second gathering may not add its text to that of the first.
    EXPECT_EQ(info.GetInfoText().size(), 8u);
}

TEST_F(TechInfoTest, TheJoystickWalkStopsAtTheFirstUnreadableId)
{
    struct Case {
        int ids;
        std::vector<int> readable;
        int shown;
    };
    // With two ids of which just id 1 answers, nothing is shown, because the walk ends at id 0. In
    // the last row id 1 would answer but lies beyond the single supported id, so one joystick
    // remains.
    const Case cases[] = {{16, {}, 0}, {2, {0}, 1}, {2, {1}, 0}, {1, {0, 1}, 1}};
    for (const Case& c : cases) {
        facts.joystickIds = c.ids;
        // The facts outlive the pass, so joysticks of the previous row have to be removed or they
        // would answer here too.
        facts.joysticks.clear();
        for (int id : c.readable)
            facts.joysticks[id] = TJoystickFacts{"Pad " + std::to_string(id), "SDL2", 4, 0, true};
        TJoystickInfo info;
        info.CollectInfo(nullptr);
        const auto& lines = info.GetInfoText();
        EXPECT_EQ(info.Count(), c.shown);
        // Three lines open the text, and a joystick adds eleven values and an empty line. This is
        // an ASSERT because the indexing below needs those first three lines.
        ASSERT_EQ(lines.size(), 3u + 12u * static_cast<std::size_t>(c.shown));
        EXPECT_EQ(lines[0], "\\par Aantal joysticks ondersteund:\\tab " + std::to_string(c.ids));
        EXPECT_EQ(lines[1], "\\par Aantal joysticks aangesloten:\\tab " + std::to_string(c.shown));
        EXPECT_EQ(lines[2], "\\par");
    }
}

TEST_F(TechInfoTest, AJoystickGroupShowsItsAxesPointOfViewAndState)
{
    facts.joystickIds = 1;
    // The fields are the name, the OEM driver, the number of buttons, the capability flags and
    // whether it is connected. U, V and continuous bearings are left out of the flags, so those
    // lines must read Nee.
    facts.joysticks[0] =
        TJoystickFacts{"Wheel", "SDL2", 12, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASPOV | JOYCAPS_POV4DIR, false};
    TJoystickInfo info;
    info.CollectInfo(nullptr);
    // The count goes by the ids that answer, not by the connected flag, so this joystick counts as
    // 1 while its state reads Not Connected.
    EXPECT_EQ(joined(info.GetInfoText()), "\\par Aantal joysticks ondersteund:\\tab 1\n"
                                          "\\par Aantal joysticks aangesloten:\\tab 1\n"
                                          "\\par\n"
                                          "\\par Joystick driver:\\tab Wheel\n"
                                          "\\par Joystick OEM driver:\\tab SDL2\n"
                                          "\\par Aantal knoppen:\\tab 12\n"
                                          "\\par Heeft Z-Coordinaat:\\tab Ja\n"
                                          "\\par Heeft Rudder:\\tab Ja\n"
                                          "\\par Heeft U-Coordinaat:\\tab Nee\n"
                                          "\\par Heeft V-Coordinaat:\\tab Nee\n"
                                          "\\par Heeft Point-of-view:\\tab Ja\n"
                                          "\\par Discrete Values Point-of-view:\\tab Ja\n"
                                          "\\par Continuous degree Bearings:\\tab Nee\n"
                                          "\\par Huidige status:\\tab Not Connected\n"
                                          "\\par\n");
}

TEST(SoundFormats, TheFormatMaskGivesTheHighestRateAndTheSampleSize)
{
    // In the flag names the first digit stands for the rate (1, 2 and 4 for 11.025, 22.05 and 44.1
    // kHz), M or S for mono or stereo, and the last two digits for the sample size. Rate and size
    // are looked up separately: in the third row 22.05 kHz comes from the 8-bit flag and 16-bit
    // from the 11.025 kHz one. An empty mask falls back to the lowest of both.
    const struct {
        std::uint32_t mask;
        const char *bits, *rate;
    } cases[] = {
        {WAVE_FORMAT_1M08, "8-bit", "11.025 kHz"},
        {WAVE_FORMAT_4S16, "16-bit", "44.1 kHz"},
        {WAVE_FORMAT_2M08 | WAVE_FORMAT_1S16, "16-bit", "22.05 kHz"},
        {WAVE_FORMAT_4M08 | WAVE_FORMAT_2S08, "8-bit", "44.1 kHz"},
        {0, "8-bit", "11.025 kHz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SamplingBitsText(c.mask), c.bits) << c.mask;
        EXPECT_EQ(MaxSamplingRateText(c.mask), c.rate) << c.mask;
    }
}

TEST_F(TechInfoTest, TheSoundSectionCountsMappersSkipsUnreadableDevicesAndKeepsEmptyMixers)
{
    using K = TSoundKind;
    // These counts leave out the mapper: wave out is set to 1 here, yet two devices are expected
    // because the mapper answers as well.
    facts.soundCounts = {{K::WaveIn, 2}, {K::WaveOut, 1}, {K::MidiIn, 0}, {K::MidiOut, 2}, {K::Mixer, 2}, {K::Aux, 0}};
    TSoundDeviceFacts lowOut;
    lowOut.name = "Low";
    // The high byte is the major version and the low byte the minor, shown in two digits, so
    // 0x0403 reads 4.03.
    lowOut.driverVersion = 0x0403;
    lowOut.channels = 1;
    lowOut.formats = WAVE_FORMAT_1M08;
    // Copied from the other device, so the version stays 4.03 and just the name, channels and
    // formats set below differ.
    TSoundDeviceFacts mapper = lowOut;
    mapper.name = "Mapper";
    mapper.channels = 2;
    mapper.formats = WAVE_FORMAT_4S16;
    // The mapper has an id of its own outside the numbered range and is expected ahead of device
    // 0.
    facts.sound[K::WaveOut] = {{kSoundMapper, mapper}, {0, lowOut}};
    // Two ids are counted but one answers; the unreadable one is skipped, so the section reports a
    // single device, which becomes index 0.
    facts.sound[K::WaveIn] = {{1, lowOut}}; // id 0 and the mapper do not answer
    TSoundDeviceFacts wavetable;
    wavetable.name = "Wavetable";
    wavetable.technology = 6;
    wavetable.channelMask = 0xFFFF;
    wavetable.voices = 32;
    wavetable.notes = 64;
    // Bit 1 is volume control and 4 is patch caching. The second synthesizer takes 2 and 8,
    // balance and direct stream, so between them the four bits are each seen both on and off.
    wavetable.support = 1 | 4;
    TSoundDeviceFacts soft = wavetable;
    soft.name = "Soft synth";
    soft.technology = 7;
    soft.channelMask = 0x00F0;
    soft.support = 2 | 8;
    facts.sound[K::MidiOut] = {{0, wavetable}, {1, soft}};
    TSoundDeviceFacts mixer;
    mixer.name = "Mixer 1";
    mixer.driverVersion = 0x0100;
    // Mixer 0 is counted but gives no details. Unlike a wave device it keeps its place, with an
    // empty name and version, so Mixer 1 stays at index 1.
    facts.sound[K::Mixer] = {{1, mixer}};

    TSoundCardInfo info;
    info.CollectInfo(nullptr);
    // ASSERT stops the test when the count is wrong, before the pointers for these indexes are
    // followed.
    ASSERT_EQ(info.WaveOutCount(), 2);
    EXPECT_EQ(info.WaveOut(0)->Name, "Mapper");
    EXPECT_EQ(info.WaveIn(0)->Name, "Low");
    ASSERT_EQ(info.MixerCount(), 2);
    EXPECT_EQ(info.Mixer(0)->Name, "");
    EXPECT_EQ(info.Mixer(0)->Version, "");

    // A device closes with an empty line and its group with another, hence the pairs; a group
    // without devices has just its own, and the last group has none. The channel mask is four
    // hexadecimal digits with leading zeros, so 0x00F0 reads 00F0h. The synthesizers were given no
    // driver version, which reads 0.00.
    EXPECT_EQ(joined(info.GetInfoText()), "\\par Aantal wave in apparaten:\\tab 1\n"
                                          "\\par Driver:\\tab Low\n"
                                          "\\par Versie:\\tab 4.03\n"
                                          "\\par Kanalen:\\tab 1\n"
                                          "\\par Max sampling rate:\\tab 11.025 kHz\n"
                                          "\\par Max sampling bits:\\tab 8-bit\n"
                                          "\\par\n"
                                          "\\par\n"
                                          "\\par Aantal wave out apparaten:\\tab 2\n"
                                          "\\par Driver:\\tab Mapper\n"
                                          "\\par Versie:\\tab 4.03\n"
                                          "\\par Kanalen:\\tab 2\n"
                                          "\\par Max sampling rate:\\tab 44.1 kHz\n"
                                          "\\par Max sampling bits:\\tab 16-bit\n"
                                          "\\par\n"
                                          "\\par Driver:\\tab Low\n"
                                          "\\par Versie:\\tab 4.03\n"
                                          "\\par Kanalen:\\tab 1\n"
                                          "\\par Max sampling rate:\\tab 11.025 kHz\n"
                                          "\\par Max sampling bits:\\tab 8-bit\n"
                                          "\\par\n"
                                          "\\par\n"
                                          "\\par Aantal midi in apparaten:\\tab 0\n"
                                          "\\par\n"
                                          "\\par Aantal midi out apparaten:\\tab 2\n"
                                          "\\par Driver:\\tab Wavetable\n"
                                          "\\par Versie:\\tab 0.00\n"
                                          "\\par Apparaat type:\\tab Onbekend\n"
                                          "\\par Channel mask:\\tab FFFFh\n"
                                          "\\par Aantal stemmen:\\tab 32\n"
                                          "\\par Aantal noten:\\tab 64\n"
                                          "\\par Patch caching:\\tab Ja\n"
                                          "\\par Balans:\\tab Nee\n"
                                          "\\par Direct stream:\\tab Nee\n"
                                          "\\par Volume controle:\\tab Ja\n"
                                          "\\par\n"
                                          "\\par Driver:\\tab Soft synth\n"
                                          "\\par Versie:\\tab 0.00\n"
                                          "\\par Apparaat type:\\tab Onbekend\n"
                                          "\\par Channel mask:\\tab 00F0h\n"
                                          "\\par Aantal stemmen:\\tab 32\n"
                                          "\\par Aantal noten:\\tab 64\n"
                                          "\\par Patch caching:\\tab Nee\n"
                                          "\\par Balans:\\tab Ja\n"
                                          "\\par Direct stream:\\tab Ja\n"
                                          "\\par Volume controle:\\tab Nee\n"
                                          "\\par\n"
                                          "\\par\n"
                                          "\\par Aantal mixer apparaten:\\tab 2\n"
                                          "\\par Driver:\\tab \n"
                                          "\\par Versie:\\tab \n"
                                          "\\par\n"
                                          "\\par Driver:\\tab Mixer 1\n"
                                          "\\par Versie:\\tab 1.00\n"
                                          "\\par\n"
                                          "\\par\n"
                                          "\\par Aantal aux apparaten:\\tab 0\n");

    // A second gathering starts afresh.
    facts.soundCounts.clear();
    // Both the counts and the details go, so whatever the section still holds afterwards could
    // only come from its first gathering.
    facts.sound.clear();
    // The same section object is used again on purpose; a new one would start empty and prove
    // nothing.
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.WaveOutCount() + info.MidiOutCount() + info.MixerCount(), 0);
}

TEST_F(TechInfoTest, MidiTypesAndAuxiliaryDevicesReadTheirTechnology)
{
    using K = TSoundKind;
    // Technologies 1 to 5 have a name. Zero and the numbers above 5 in this table give Onbekend
    // and are no error.
    const struct {
        int technology;
        const char* text;
    } midi[] = {{1, "MIDI hardware port"},
                {2, "Synthesizer"},
                {3, "Square wave synthesizer"},
                {4, "FM synthesizer"},
                {5, "Microsoft MIDI mapper"},
                {6, "Onbekend"},
                {7, "Onbekend"},
                {0, "Onbekend"}};
    for (const auto& c : midi) {
        // Both maps of this pass are overwritten with one device per kind, so nothing has to be
        // cleared between rows.
        facts.soundCounts = {{K::MidiOut, 1}, {K::Aux, 1}};
        TSoundDeviceFacts d;
        d.technology = c.technology;
        facts.sound[K::MidiOut] = {{0, d}};
        // The midi device above holds its own copy of the facts, so this object can be reused for
        // the auxiliary one. There 1 reads as CD Audio and 2 as Line-in, and the row with midi
        // technology 2 is the one that tests the latter.
        d.technology = c.technology == 2 ? 2 : 1;
        // 3 is bits 1 and 2 together, volume control and balance, which are both checked below.
        d.support = 3;
        facts.sound[K::Aux] = {{0, d}};
        TSoundCardInfo info;
        info.CollectInfo(nullptr);
        // No mapper was supplied, so index 0 is the numbered device itself.
        EXPECT_EQ(info.MidiOut(0)->DeviceType, c.text);
        EXPECT_EQ(info.Aux(0)->DeviceType, c.technology == 2 ? "Line-in" : "CD Audio");
        EXPECT_TRUE(info.Aux(0)->Balance && info.Aux(0)->VolumeControl);
        // The auxiliary group is the last and has no closing empty line.
        EXPECT_EQ(info.GetInfoText().back(), "\\par");
        // The last line is the empty one that closes the device, so its final value stands one
        // place before it. A closing line for the group would push both of these checks off by
        // one.
        EXPECT_EQ(info.GetInfoText()[info.GetInfoText().size() - 2], "\\par Volume controle:\\tab Ja");
    }
}

} // namespace
