#pragma once
// The ghost car: the player's drive is recorded into "record.gho" in the current folder,
// and the stage's best earlier drive ("<stage>.gho") plays back as a car that drives
// along without taking part. When the player finishes faster than the stored ghost (or
// the stage has no playable one), the recording becomes the stage's ghost file.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ghostfile/ghost_file.hpp"
#include "plat/d3dtypes.hpp"

inline constexpr int kGhostRecordInterval = 55; // ms between records
inline constexpr const char* kGhostRecordFile = "record.gho";

class CGhostCar {
public:
    enum class Mode { Record, Play };
    ~CGhostCar();
    CGhostCar(const CGhostCar&) = delete;
    CGhostCar& operator=(const CGhostCar&) = delete;

    // Creates the file and writes its header (stage name field, the player's car type and
    // current chunk); without a file the recorder records nothing.
    static std::unique_ptr<CGhostCar> Record(const std::string& file);
    // Loads a playable ghost file (see ghost_file_playable); null when the file cannot be
    // read or cannot play.
    static std::unique_ptr<CGhostCar> Play(const std::string& file);
    // Adds the ghost's car (the main object of its car type) 5 units above the start
    // chunk's lane-0 waypoint on side 1, always handled and drawn see-through.
    void AddCar();

    // One frame at race timer 3: records the player's matrix and chunk once the interval
    // has passed, or moves the ghost along its records.
    void Update();
    // Closes the file; a recorder's total time becomes its elapsed time.
    void Close();

    Mode GetMode() const { return m_Mode; }
    bool Wrote() const { return m_Wrote; }
    int GetCarType() const { return m_CarType; }
    int GetChunk() const { return m_Chunk; }
    D3DVECTOR GetPosition() const;
    const D3DMATRIX& GetMatrix() const { return m_Matrix; }
    int GetInterval() const { return m_Interval; }
    int GetTotalTime() const { return m_TotalTime; }
    int GetObject() const { return m_Object; }

private:
    CGhostCar() = default;
    void UpdateRecord(int t);
    void UpdatePlay();

    Mode m_Mode = Mode::Record;
    std::FILE* m_File = nullptr;
    bool m_Wrote = false; // a recorder that created its file
    int m_CarType = 0;
    int m_StartChunk = 0;
    int m_Interval = kGhostRecordInterval;
    bool m_HasLast = false;
    int m_LastRecordTime = 0;
    bool m_HasBase = false;
    int m_TimeBase = 0;
    int m_Elapsed = 0;
    int m_TotalTime = 0;
    std::vector<ghostfile::Record> m_Records;
    std::size_t m_Next = 0;
    int m_Object = -1;
    int m_Chunk = -1;
    D3DMATRIX m_Matrix;
};

// The stage's 14-byte name field as the ghost file stores it, and its file name.
std::string ghost_stage_name();
std::string ghost_stage_file();
// Whether a read ghost file can play on this stage: its name matches (case ignored), its
// car type is one of the car list, it holds two records or more and the last one's time
// is above 0.
bool ghost_file_playable(const ghostfile::GhostFile& f);

void init_ghost_car();
void ghost_car_update();
void ghost_car_finish();
bool ghost_car_playing();
// Asserts "g_GhostCarPlay != 0".
CGhostCar* get_ghost_car_play();
// The playing ghost for a reader that outlives a frame (the race timeline): the reference
// expires when the ghost stops playing, as the finish deletes it; empty without a ghost.
std::weak_ptr<const CGhostCar> ghost_car_play_ref();
// The car type of the stage's playable ghost file, else the player's car type.
int get_ghost_car_type();
// Drops both ghosts and the stage flag without touching any file (tests).
void reset_ghost_car_for_tests();
// Tests: the ghost that plays (null: none), without adding its car.
void set_ghost_car_play_for_tests(std::unique_ptr<CGhostCar> ghost);
