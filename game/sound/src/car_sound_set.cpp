// An engine sound set; see car_sound_set.hpp.
#include "game/sound/car_sound_set.hpp"

#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

namespace {

constexpr const char* kEngineSamples = "Engine Samples";
constexpr const char* kCurveKinds[4] = {"VolumeUp", "VolumeDown", "PitchUp", "PitchDown"};
constexpr const char* kCurveValues[4] = {"Time1", "Value1", "Time2", "Value2"};
// The text "%f" makes of a float default of 0.
const std::string kZeroText = "0.000000";

// What a settings object with an empty default holds (a missing key is written so).
std::string car_sound_text(const CQuorSettingsFile& file, const char* section, const char* key)
{
    return file.Read(section, key, std::string());
}

// A sample value names a sound type: the text from its last full stop on is cut off.
std::string sound_type_of(const std::string& sample)
{
    const auto dot = sample.rfind('.');
    return dot == std::string::npos ? sample : sample.substr(0, dot);
}

} // namespace

CarSoundSet read_car_sound_set(const std::string& name)
{
    // Every key read as a settings object with its default reads it, in one file object.
    const CQuorSettingsFile file(name);
    CarSoundSet set;
    const std::string idle = car_sound_text(file, kEngineSamples, "IdleSample");
    if (idle.empty())
        fatal_error(" %s(%d) : No idle sample specified.", __FILE__, __LINE__);
    const std::string shift = car_sound_text(file, kEngineSamples, "ShiftSample");
    if (shift.empty())
        fatal_error(" %s(%d) : No shift sample specified.", __FILE__, __LINE__);
    set.samples[0] = sound_type_of(idle);
    set.samples[1] = sound_type_of(shift);

    set.gears = plat::atoi(car_sound_text(file, "Gearbox", "NrOfGears"));
    // Every sound set needs a first gear to shift into.
    if (set.gears < 1)
        fatal_error(" %s(%d) : No gears specified in %s.", __FILE__, __LINE__, name.c_str());
    if (set.gears > kCarSoundMaxGears) {
        write_debug_log("%s: %d gears, the engine sound uses %d\n", name.c_str(), set.gears, kCarSoundMaxGears);
        set.gears = kCarSoundMaxGears;
    }

    const std::string gear1 = car_sound_text(file, kEngineSamples, "Gear1UpSample1");
    if (gear1.empty())
        fatal_error(" %s(%d) : No gear sample 1 specified.", __FILE__, __LINE__);
    const std::string gear2 = car_sound_text(file, kEngineSamples, "Gear1UpSample2");
    if (gear2.empty())
        fatal_error(" %s(%d) : No gear sample 2 specified.", __FILE__, __LINE__);
    set.samples[2] = sound_type_of(gear1);
    set.samples[3] = sound_type_of(gear2);

    for (int g = 0; g < set.gears; ++g)
        for (int s = 0; s < 2; ++s)
            for (int t = 0; t < 4; ++t)
                for (int v = 0; v < 4; ++v) {
                    const std::string key =
                        FormatString("Gear%d%sSample%d%s", g + 1, kCurveKinds[t], s + 1, kCurveValues[v]);
                    // A settings object's float: "%f" of its default 0 for a missing key.
                    set.curves[static_cast<std::size_t>(t)][static_cast<std::size_t>(g)][static_cast<std::size_t>(s)]
                              [static_cast<std::size_t>(v)] =
                        ParseFloat(file.Read(kEngineSamples, key, kZeroText), nullptr);
                }
    return set;
}
