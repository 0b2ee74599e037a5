#pragma once
// The sample stage's animated characters: the two pedestrian characters of CHRANM00.INI,
// the mill of ANMOBJ00.INI and their frame meshes in the CHARS container. The step that
// writes them and the tests that read them share these tables.
#include <string>
#include <vector>

namespace gen::characters {

// A motion of the shared motion list: its name, the mesh prefix part, its frames (0..n-1),
// frames a second and play count.
struct Motion {
    const char* name;
    const char* prefix;
    int frames;
    int fps;
    int count;
};
inline const std::vector<Motion>& motions()
{
    static const std::vector<Motion> list = {
        {"WALK", "WALK", 4, 8, -1},          {"RUN", "RUN", 4, 12, -1},       {"JUMP_BEGIN", "JUMPB", 3, 10, 1},
        {"JUMP_MIDDLE", "JUMPM", 3, 10, -1}, {"JUMP_END", "JUMPE", 3, 10, 1}, {"FREEZE_WALL", "FRZW", 3, 6, -2},
        {"FREEZE_CAR", "FRZC", 3, 6, -2},
    };
    return list;
}
inline constexpr const char* kMotionList = "PEDESTRIAN";
// The pedestrian characters and the mesh prefix of each.
struct Character {
    const char* name;
    const char* prefix;
    float height;
};
inline constexpr Character kCharacters[] = {{"Woman", "WOMAN_", 9.0f}, {"Man", "MAN_", 10.0f}};

// The mill: a simple animated character whose DEFAULT motion loops over four frames.
inline constexpr const char* kMillCharacter = "MILL";
inline constexpr const char* kMillPrefix = "MILL";
inline constexpr int kMillFrames = 4;
inline constexpr int kMillFps = 4;
// The type-30 track object beside the road at the start: 13 characters, "MILL" and 9 more.
inline constexpr const char* kMillObject = "MILL_ANIM_001";

} // namespace gen::characters
