#pragma once
// An engine sound set (Standard.ini, Sport.ini, Atv.ini) read apart from the sound engine
// (the settings objects only), so its fuzz target reads it without the game.
#include <array>
#include <string>

inline constexpr int kCarSoundMaxGears = 6;

struct CarSoundSet {
    std::array<std::string, 4> samples; // the sound types of idle, shift, gear 1, gear 2
    int gears = 0;                      // 1 .. kCarSoundMaxGears
    // [table: VolumeUp, VolumeDown, PitchUp, PitchDown][gear][sample][Time1, Value1, Time2,
    // Value2]; the gears past `gears` are 0.
    std::array<std::array<std::array<std::array<float, 4>, 2>, kCarSoundMaxGears>, 4> curves{};
};

// Reads the set from the file: [Engine Samples] IdleSample, ShiftSample, Gear1UpSample1 and
// Gear1UpSample2 (a sample's sound type is its name up to its last full stop), [Gearbox]
// NrOfGears (more than kCarSoundMaxGears is cut to it, with a line in the debug log) and
// each gear's curve keys, as settings objects with defaults read them (a missing key is written
// with its default). An empty sample name or fewer than one gear is fatal.
CarSoundSet read_car_sound_set(const std::string& file);
