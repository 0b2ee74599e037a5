#pragma once
// The sample stage's track objects: their looks (the TOBJ container's meshes and pictures,
// the stage animation file's animations, the stage INI's object lines) and their records
// in E00.omp. The steps that write those files and the tests that read them share these
// tables, so they always agree.
#include <cstdint>
#include <string_view>
#include <vector>

#include "gen/sounds.hpp"

namespace gen::track_objects {

// A picture of the TOBJ container, written as NAME.TGA and NAME.PCX, 64 x 64 of one colour.
struct Picture {
    const char* name;
    std::uint32_t argb;
};
inline constexpr Picture kPictures[] = {
    {"PILON", 0xFFFF8000u},   {"WERKBORD", 0xFFE0E0E0u}, {"WLAMP0", 0xFF604000u},   {"WLAMP1", 0xFFFFC000u},
    {"PIJL0", 0xFF2020E0u},   {"PIJL1", 0xFFFFFFFFu},    {"TLRED", 0xFFFF0000u},    {"TLYELLOW", 0xFFFFFF00u},
    {"TLGREEN", 0xFF00FF00u}, {"LPAAL", 0xFF707070u},    {"BLOKKADE", 0xFFB00000u}, {"OBSTAKEL", 0xFFC000C0u},
    {"PROP", 0xFF806040u},    {"CACHE1A", 0xFF406080u},  {"CACHE1B", 0xFF4080A0u},  {"CACHE2A", 0xFF608040u},
    {"CACHE2B", 0xFF80A040u}, {"ANIM0", 0xFF00C0C0u},    {"ANIM1", 0xFF00A0A0u},    {"ANIM2", 0xFF008080u},
    {"ANIM3", 0xFF006060u},   {"START0", 0xFFC0C000u},   {"START1", 0xFFA0A000u},   {"START2", 0xFF808000u},
    {"SNDBOX", 0xFF303060u},  {"BONUS", 0xFFFFD700u},    {"PEDAREA", 0xFF80FF80u},
};

// A box mesh of the TOBJ container: width (x), height (y) and depth (z), standing on y 0.
struct Mesh {
    const char* name;
    float width, height, depth;
};
inline constexpr Mesh kMeshes[] = {
    {"PILON.D3D", 4, 8, 4},
    {"SIGN.D3D", 12, 12, 1},
    {"LAMP.D3D", 3, 10, 3},
    {"LIGHT.D3D", 4, 24, 4},
    {"POST.D3D", 2, 40, 2},
    {"BLOCK.D3D", 30, 8, 3},
    {"PROP.D3D", 10, 10, 10},
    {"BONUS.D3D", 6, 6, 6},
    {"SNDBOX.D3D", 6, 6, 6},
    // The pedestrians' area: a flat rectangle over 45 across and four chunks along the road.
    {"PEDAREA.D3D", 45, 0.2f, 480},
};

// The animations of the stage's 3D animation file: name, mesh and the frames' pictures.
struct Anim {
    const char* name;
    const char* mesh;
    std::vector<const char*> pictures;
};
inline const std::vector<Anim>& anims()
{
    static const std::vector<Anim> list = {
        {"WERKBORD", "SIGN.D3D", {"WERKBORD"}},
        {"WERKLAMP", "LAMP.D3D", {"WLAMP0", "WLAMP1"}},
        {"PIJLBORD", "SIGN.D3D", {"PIJL0", "PIJL1"}},
        {"VERKEERSLICHT", "LIGHT.D3D", {"TLRED", "TLYELLOW", "TLGREEN"}},
        {"LANTAARN", "POST.D3D", {"LPAAL"}},
        {"BLOKKADE", "BLOCK.D3D", {"BLOKKADE"}},
        {"OBSTAKEL", "PROP.D3D", {"OBSTAKEL"}},
        {"ANIMPROP", "PROP.D3D", {"ANIM0", "ANIM1", "ANIM2", "ANIM3"}},
        {"STARTPROP", "PROP.D3D", {"START0", "START1", "START2"}},
        {"pw_1pts_ANIM", "BONUS.D3D", {"BONUS"}},
    };
    return list;
}

// The animation types of ANMTYPES.INI: the animations each drives and its (frame, ms) steps.
struct AnimType {
    const char* names;
    std::vector<std::pair<int, int>> frames;
};
inline const std::vector<AnimType>& anim_types()
{
    static const std::vector<AnimType> list = {
        {"ANIMPROP", {{0, 250}, {1, 250}, {2, 250}, {3, 250}}},
        {"STARTPROP", {{0, 300}, {1, 300}, {2, 300}}},
    };
    return list;
}

// The stage INI's object lines: the mesh-based objects' name, mesh, picture and type.
struct Look {
    const char* name;
    const char* mesh;
    const char* picture;
    int type;
};
inline constexpr Look kLooks[] = {
    {"PILON", "PILON.D3D", "PILON", 2},
    {"PROP", "PROP.D3D", "PROP", 0},
    {"SNDBOX", "SNDBOX.D3D", "SNDBOX", 1},
    {"CACHE1A", "PROP.D3D", "CACHE1A", 11},
    {"CACHE1B", "PROP.D3D", "CACHE1B", 14},
    {"CACHE2A", "PROP.D3D", "CACHE2A", 16},
    {"CACHE2B", "PROP.D3D", "CACHE2B", 17},
    {"MILL_ANIM_001", "MILL0000.D3D", "MILL", 30},
    {"PEDAREA", "PEDAREA.D3D", "PEDAREA", 31},
    // The pedestrians stand as the first frame of their walk (gen/characters.hpp).
    {"Woman_PED_0001", "WOMAN_WALK0000.D3D", "MILL", 32},
    {"Man_PED_0001", "MAN_WALK0000.D3D", "MILL", 32},
};

// A record of E00.omp: chunk, type, offset across the road from the centre line (the
// driver's right positive), name and parameter. Lanes: 20 and 60 either side; the land
// starts beyond the rails at 90.
struct Record {
    int chunk;
    int type;
    float offset;
    const char* name;
    int parameter;
};
// The sound box's parameter: the index of its looping type in SOUND.INI.
inline constexpr int sound_box_type()
{
    int i = 0;
    for (const SoundTypeRow& t : kSoundTypes) {
        if (std::string_view(t.name) == "SOUNDBOX")
            return i;
        ++i;
    }
    return -1;
}
inline constexpr float kLandRight = 100.0f;
inline constexpr float kLandLeft = -100.0f;
inline constexpr float kPlayerLane0 = 20.0f; // lane 0 of the player's side (the right)
inline constexpr float kLane1 = 60.0f;       // lane 1 of the right side
inline constexpr int kPlayerConeChunk = 8;   // eight chunks after the start line on chunk 0
// The pedestrians' area: its record's chunk (the middle of its four chunks), its centre's
// offset and its extent across the road (40 to 85: within 50 of the right barrier at 90).
struct AreaPlacement {
    int chunk;
    float offset;
    float inner, outer;
    int first_chunk, end_chunk;
};
inline constexpr AreaPlacement kPedestrianArea = {7, 62.5f, 40.0f, 85.0f, 5, 9};
inline constexpr Record kRecords[] = {
    {2, 0, kLandLeft, "PROP", 0},
    {2, 1, kLandRight, "SNDBOX", sound_box_type()},
    {kPlayerConeChunk, 2, kPlayerLane0, "PILON", 0},
    {20, 2, kLane1, "PILON", 0},
    {45, 2, kLane1, "PILON", 0},
    {3, 3, kLandRight, "WERKBORD", 0},
    {4, 4, kLandRight, "VERKEERSLICHT", 0},
    {4, 4, kLandLeft, "VERKEERSLICHT", 0},
    {5, 4, kLandRight + 15.0f, "VERKEERSLICHT", 0},
    {3, 5, kLandLeft, "PROP", 0},
    {5, 6, kLandLeft, "WERKLAMP", 0},
    {6, 7, kLandLeft, "PROP", 0},
    {6, 8, kLandRight, "PIJLBORD", 0},
    {7, 10, kLandLeft, "BLOKKADE", 0},
    {9, 11, kLandRight, "CACHE1A", 0},
    {9, 12, kLandLeft, "ANIMPROP", 0},
    {10, 13, kLandRight, "STARTPROP", 0},
    {10, 14, kLandLeft, "CACHE1B", 0},
    {11, 15, kLandRight, "ANIMPROP", 0},
    {11, 16, kLandLeft, "CACHE2A", 0},
    {13, 17, kLandRight, "CACHE2B", 0},
    {13, 18, kLandLeft, "LANTAARN", 0},
    {14, 21, kLandRight, "OBSTAKEL", 0},
    {90, 25, kLane1, "pw_1pts_ANIM", 0},
    {1, 30, kLandLeft - 20.0f, "MILL_ANIM_001", 0}, // a simple animated object (gen/characters.hpp)
    // The pedestrians' area over lane 1 and the shoulder from chunk 5 to chunk 9, and the
    // two pedestrians in it (kPedestrianArea).
    {kPedestrianArea.chunk, 31, kPedestrianArea.offset, "PEDAREA", 0},
    {6, 32, 50.0f, "Woman_PED_0001", 0},
    {7, 32, 55.0f, "Man_PED_0001", 0},
};

} // namespace gen::track_objects
