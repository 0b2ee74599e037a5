#pragma once
// The player car's engine sound: an idle loop, two engine loops whose volume and pitch
// follow the RPM along per-gear curves, and a shift sound at every gear change, on four 2D
// sources of the sound engine. The sound set comes from the engine class (the player
// vehicle's car type mod 4, the sign kept): 1 Sport.ini, 3 Atv.ini, else Standard.ini.
#include <array>
#include <string>

#include "game/sound/car_sound_set.hpp"

inline constexpr int GEAR_NEUTRAL = -1;
inline constexpr int GEAR_UP = 0;
inline constexpr int GEAR_DOWN = 1;

class CCarSound {
public:
    // Load then PrepareSources; the description is not used.
    void Init(int engineClass, const std::string& description);
    // Reads the sound set (read_car_sound_set); an empty sample name or fewer than one gear
    // is fatal.
    void Load(int engineClass);
    void PrepareSources();
    // Idle loop on; the pitch curves adapt once to the maximum RPM.
    void Start(float maxRpm);
    void Stop();
    // Once a frame: the physics gear, the RPM and the speed (not used).
    void Update(int gear, int rpm, int speed);

    // The sound-set file of an engine class.
    static const char* SoundSetFile(int engineClass);
    // The curve value at x thousands of RPM: V1 up to T1, V2 from T2, exponential between.
    static float CurveValue(float t1, float v1, float t2, float v2, float x);

    int GetCurrentGear() const { return m_CurrentGear; }
    int GetNrOfGears() const { return m_NrOfGears; }
    bool IsPlaying() const { return m_Playing; }
    float GetMaxRpm() const { return m_MaxRpm; }
    // Table 0 VolumeUp, 1 VolumeDown, 2 PitchUp, 3 PitchDown; value 0 Time1, 1 Value1,
    // 2 Time2, 3 Value2.
    float Curve(int table, int gear, int sample, int value) const
    {
        return m_Curves[static_cast<std::size_t>(table)][static_cast<std::size_t>(gear)]
                       [static_cast<std::size_t>(sample)][static_cast<std::size_t>(value)];
    }
    // The 2D source indexes: idle, shift, gear 1, gear 2.
    const std::array<int, 4>& Sources() const { return m_Sources; }
    const std::string& SampleName(int n) const { return m_Samples[static_cast<std::size_t>(n)]; }

    // Tests: back to program start (also the last physics gear).
    void ResetForTests();

private:
    void Shift(int direction);
    void UpdateSamples(int direction);

    std::array<int, 4> m_Sources{-1, -1, -1, -1};
    std::array<std::string, 4> m_Samples; // idle, shift, gear 1, gear 2
    int m_NrOfGears = 5;
    std::array<std::array<std::array<std::array<float, 4>, 2>, kCarSoundMaxGears>, 4> m_Curves{};
    int m_CurrentGear = GEAR_NEUTRAL;
    bool m_Playing = false;
    float m_PreviousRpm = 0.0f;
    float m_MaxRpm = 5000.0f;
};

extern CCarSound g_CarSound;

// The race's calls: load for the player's car, start at the race start (maximum RPM of
// its dynamics record at its upgrade level), stop at the race end, and the hook that the
// player's car drives once a frame.
void init_player_car_sound(const std::string& description);
void start_player_engine_sound();
void stop_player_engine_sound();
void install_car_sound_hooks();
