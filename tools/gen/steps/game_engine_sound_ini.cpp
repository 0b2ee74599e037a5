// The player's engine sound sets in Game/Ini: Standard.ini (five gears), Sport.ini (six)
// and Atv.ini (four). Each names its idle, shift and two gear loops (sound types of
// SOUND.INI, gen/sounds.hpp) and per gear the volume and pitch curves of both loops while
// the RPM rises (Up) and falls (Down): Time values in thousands of RPM, Values 0-100.
// The pitch curves rise with the RPM; after the start moves each pitch Value1 up by
// (6000 - maximum RPM) / 100 and each Value2 down by 15, they stay within 0-100 for the
// sample cars' 4000 RPM.
#include <cstdio>
#include <string>

#include "gen/gen.hpp"

namespace {

struct EngineSet {
    const char* file;
    const char* set; // of the sound types: ENGINE_STD_IDLE ...
    int gears;
};

constexpr EngineSet kEngineSets[] = {{"Standard.ini", "STD", 5}, {"Sport.ini", "SPT", 6}, {"Atv.ini", "ATV", 4}};

std::string fmt(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

void curve(std::string& out, int gear, const char* kind, int sample, double t1, double v1, double t2, double v2)
{
    const std::string key = "Gear" + std::to_string(gear) + kind + "Sample" + std::to_string(sample);
    out += key + "Time1=" + fmt(t1) + "\r\n" + key + "Value1=" + fmt(v1) + "\r\n";
    out += key + "Time2=" + fmt(t2) + "\r\n" + key + "Value2=" + fmt(v2) + "\r\n";
}

std::string engine_set(const EngineSet& s)
{
    // A sample value names its sound type; the text from the last full stop on is cut off.
    const std::string p = std::string("ENGINE_") + s.set;
    std::string out = "[Engine Samples]\r\n";
    out += "IdleSample=" + p + "_IDLE.wav\r\n";
    out += "ShiftSample=" + p + "_SHIFT.wav\r\n";
    out += "Gear1UpSample1=" + p + "_GEAR1.wav\r\n";
    out += "Gear1UpSample2=" + p + "_GEAR2.wav\r\n";
    for (int g = 1; g <= s.gears; ++g) {
        for (int sample = 1; sample <= 2; ++sample) {
            const double loud = sample == 1 ? 70.0 : 30.0;
            curve(out, g, "VolumeUp", sample, 1.0, loud, 4.0, loud + 25.0);
            curve(out, g, "VolumeDown", sample, 1.0, loud - 10.0, 4.0, loud + 15.0);
            curve(out, g, "PitchUp", sample, 0.8, 2.0 * (g - 1), 4.0, 85.0 - 2.0 * (g - 1));
            curve(out, g, "PitchDown", sample, 0.8, 0.0, 4.0, 80.0 - 2.0 * (g - 1));
        }
    }
    out += "\r\n[Gearbox]\r\nNrOfGears=" + std::to_string(s.gears) + "\r\n";
    return out;
}

} // namespace

RUZI_GEN_STEP(game_engine_sound_ini)
{
    for (const EngineSet& s : kEngineSets)
        ctx.write_text("Game/Ini/" + std::string(s.file), engine_set(s));
}
