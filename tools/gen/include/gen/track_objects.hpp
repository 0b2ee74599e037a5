#pragma once
// The sample stage's track objects: their looks (the TOBJ container's meshes and pictures,
// the stage animation file's animations, the stage INI's object lines) and their records
// in E00.omp. The steps that write those files and the tests that read them share these
// tables, so they always agree.
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gen/sounds.hpp"
#include "gen/stage_road.hpp"

namespace gen::track_objects {

// A colour of the objects' picture sheet: the track objects are textured from one picture,
// so the 256-colour modes give them one tile of the accumulator (it holds 35). The name
// stands for the colour in the tables below and names the mesh of each object drawn in it.
struct Picture {
    const char* name;
    std::uint32_t argb;
};
inline constexpr Picture kPictures[] = {
    {"PILON", 0xFFFF8000u},
    {"WERKBORD", 0xFFE0E0E0u},
    {"WLAMP0", 0xFF604000u},
    {"WLAMP1", 0xFFFFC000u},
    {"PIJL0", 0xFF2020E0u},
    {"PIJL1", 0xFFFFFFFFu},
    {"TLRED", 0xFFFF0000u},
    {"TLYELLOW", 0xFFFFFF00u},
    {"TLGREEN", 0xFF00FF00u},
    {"LPAAL", 0xFF707070u},
    {"BLOKKADE", 0xFFB00000u},
    {"OBSTAKEL", 0xFFC000C0u},
    {"PROP", 0xFF806040u},
    {"ANIM0", 0xFF00C0C0u},
    {"ANIM1", 0xFF00A0A0u},
    {"ANIM2", 0xFF008080u},
    {"ANIM3", 0xFF006060u},
    {"START0", 0xFFC0C000u},
    {"START1", 0xFFA0A000u},
    {"START2", 0xFF808000u},
    {"SNDBOX", 0xFF303060u},
    {"BONUS", 0xFFFFD700u},
    // The particle, destroyable and scripted objects and the bridge's deck.
    {"TRASH", 0xFF405040u},
    {"MAILBOX", 0xFF2040C0u},
    {"PAPERBOX", 0xFFF0F0D0u},
    {"LEAVES", 0xFFC07020u},
    {"PUDDLE", 0xFF3060A0u},
    {"MUD", 0xFF604020u},
    {"PSYS", 0xFF8080FFu},
    {"CRATE0", 0xFFA07040u},
    {"CRATE1", 0xFF906030u},
    {"CRATE2", 0xFFA07040u},
    {"CRATE3", 0xFF906030u},
    {"CRATE4", 0xFFA07040u},
    {"SCRATE0", 0xFF70A040u},
    {"SCRATE1", 0xFF609030u},
    {"SCRATE2", 0xFF70A040u},
    {"DECK", 0xFF505050u},
    {"PEDAREA", 0xFF80FF80u},
};

// The pictures of their own, NAME.TGA and NAME.PCX, 64 x 64 of one colour: the objects of
// the cached types, each of which brings its own texture to the video texture its
// pipeline shares.
inline constexpr Picture kOwnPictures[] = {
    {"CACHE1A", 0xFF406080u},
    {"CACHE1B", 0xFF4080A0u},
    {"CACHE2A", 0xFF608040u},
    {"CACHE2B", 0xFF80A040u},
};

// The picture sheet, OBJSHEET.TGA and OBJSHEET.PCX in the TOBJ container: 64 x 64, eight rows of
// eight cells of 8 x 8 pixels; cell i (rows from the top, cells from the left) has the
// colour of kPictures[i], the cells after the last colour are black.
inline constexpr const char* kSheet = "OBJSHEET";
inline constexpr int kSheetSize = 64;
inline constexpr int kSheetCell = 8;
inline constexpr int kSheetColumns = kSheetSize / kSheetCell;
static_assert(std::size(kPictures) <= static_cast<std::size_t>(kSheetColumns * kSheetColumns));

// The cell of a colour of the sheet, -1 for a name that is not one of them.
constexpr int sheet_cell(std::string_view colour)
{
    for (std::size_t i = 0; i < std::size(kPictures); ++i)
        if (colour == kPictures[i].name)
            return static_cast<int>(i);
    return -1;
}
// True for a picture of kOwnPictures.
constexpr bool own_picture(std::string_view name)
{
    for (const Picture& p : kOwnPictures)
        if (name == p.name)
            return true;
    return false;
}
// The texture coordinates of the centre of cell i.
constexpr float sheet_u(int cell)
{
    return (static_cast<float>(cell % kSheetColumns * kSheetCell) + kSheetCell / 2.0f) / kSheetSize;
}
constexpr float sheet_v(int cell)
{
    return (static_cast<float>(cell / kSheetColumns * kSheetCell) + kSheetCell / 2.0f) / kSheetSize;
}

// A box shape of the track objects: width (x), height (y) and depth (z), standing on y 0,
// centred on x 0 or, with from_origin, running from x 0 to the width. An object drawn in a
// colour of the sheet gets the mesh file COLOUR.D3D: its shape with every texture
// coordinate at the colour's cell.
struct Mesh {
    const char* name;
    float width, height, depth;
    bool from_origin = false;
};
inline constexpr Mesh kMeshes[] = {
    {"PILON.D3D", 4, 8, 4},
    {"SIGN.D3D", 12, 12, 1},
    {"LAMP.D3D", 3, 10, 3},
    {"LIGHT.D3D", 4, 24, 4},
    {"POST.D3D", 2, 40, 2},
    {"BLOCK.D3D", 30, 8, 3},
    {"PROP.D3D", 10, 10, 10},
    {"CACHE.D3D", 10, 10, 10},
    {"BONUS.D3D", 6, 6, 6},
    {"SNDBOX.D3D", 6, 6, 6},
    {"TRASH.D3D", 6, 10, 6},
    {"MAILBOX.D3D", 4, 8, 4},
    {"PAPERBOX.D3D", 4, 6, 4},
    {"PATCH.D3D", 30, 0.5f, 30},
    {"CRATE.D3D", 8, 8, 8},
    // The bridge's deck: hinged at its origin, on its x 0 edge.
    {"DECK.D3D", 20, 2, 16, true},
    // The pedestrians' area: a flat rectangle over 45 across and four chunks along the road.
    {"PEDAREA.D3D", 45, 0.2f, 480},
};

// The animations of the stage's 3D animation file: name, shape and the frames' colours.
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
        {"CRATES", "CRATE.D3D", {"CRATE0", "CRATE1", "CRATE2", "CRATE3", "CRATE4"}},
        {"SampleCrate", "CRATE.D3D", {"SCRATE0", "SCRATE1", "SCRATE2"}},
        {"PSYS", "SNDBOX.D3D", {"PSYS"}},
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

// The stage INI's object lines: the mesh-based objects' name, shape (or mesh file), colour
// (or picture) and type.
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
    {"CACHE1A", "CACHE.D3D", "CACHE1A", 11},
    {"CACHE1B", "CACHE.D3D", "CACHE1B", 14},
    {"CACHE2A", "CACHE.D3D", "CACHE2A", 16},
    {"CACHE2B", "CACHE.D3D", "CACHE2B", 17},
    {"MILL_ANIM_001", "MILL0000.D3D", "MILL", 30},
    {"TRASHCAN", "TRASH.D3D", "TRASH", 19},
    {"MAILBOX", "MAILBOX.D3D", "MAILBOX", 20},
    {"PAPERBOX", "PAPERBOX.D3D", "PAPERBOX", 22},
    {"LEAVES", "PATCH.D3D", "LEAVES", 24},
    {"PUDDLE", "PATCH.D3D", "PUDDLE", 26},
    {"MUD", "PATCH.D3D", "MUD", 27},
    {"BRIDGE", "DECK.D3D", "DECK", 35},
    // A particle-system object is drawn from its animation; its line names its system of
    // Particles.ini in the mesh field.
    {"PSYS", "Fountain", "PSYS", 33},
    {"PEDAREA", "PEDAREA.D3D", "PEDAREA", 31},
    // The pedestrians stand as the first frame of their walk (gen/characters.hpp).
    {"Woman_PED_0001", "WOMAN_WALK0000.D3D", "MILL", 32},
    {"Man_PED_0001", "MAN_WALK0000.D3D", "MILL", 32},
};
// The particle-system line's type: its mesh field is no file.
inline constexpr int kParticleSystemType = 33;

// The mesh file and the picture file of a frame or an object line: a colour of the sheet
// draws its own mesh (COLOUR.D3D) from the sheet; anything else names its files itself.
inline std::string mesh_file(const char* shape, const char* picture)
{
    return sheet_cell(picture) >= 0 ? std::string(picture) + ".D3D" : std::string(shape);
}
inline std::string picture_file(const char* picture)
{
    return (sheet_cell(picture) >= 0 ? std::string(kSheet) : std::string(picture)) + ".TGA";
}
inline std::string line_mesh(const Look& l)
{
    return l.type == kParticleSystemType ? std::string(l.mesh) : mesh_file(l.mesh, l.picture);
}

// The meshes to write: each colour's file with its shape and cell, and the shapes drawn
// with a picture of their own (cell -1, texture coordinates over the whole picture). Two
// meshes of one file name would overwrite each other, which the tables must not ask for.
struct MeshToWrite {
    std::string file;
    const char* shape;
    int cell;
};
inline std::vector<MeshToWrite> meshes_to_write()
{
    std::vector<MeshToWrite> out;
    const auto add = [&](const char* shape, const char* picture) {
        const MeshToWrite m{mesh_file(shape, picture), shape, sheet_cell(picture)};
        for (const MeshToWrite& o : out) {
            if (o.file != m.file)
                continue;
            if (std::string_view(o.shape) != shape || o.cell != m.cell)
                throw std::logic_error("two meshes named " + m.file);
            return;
        }
        out.push_back(m);
    };
    for (const Anim& a : anims())
        for (const char* p : a.pictures)
            add(a.mesh, p);
    for (const Look& l : kLooks)
        if (l.type != kParticleSystemType && (sheet_cell(l.picture) >= 0 || own_picture(l.picture)))
            add(l.mesh, l.picture);
    return out;
}

// A record of E00.omp: chunk, type, offset across the road from the centre line (the
// driver's right positive), name and parameter. Lanes: 20 and 60 either side; the
// shoulders from 80 to the barriers at 110, the land beyond them (gen/stage_road.hpp).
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
// The street furniture's line on the land, 20 beyond each barrier.
inline constexpr float kLandRight = stage_road::kRail + 20.0f;
inline constexpr float kLandLeft = -kLandRight;
inline constexpr float kPlayerLane0 = 20.0f;   // lane 0 of the player's side (the right)
inline constexpr float kLane1 = 60.0f;         // lane 1 of the right side
inline constexpr int kPlayerConeChunk = 8;     // eight chunks after the start line on chunk 0
inline constexpr int kBridgeChunk = 34;        // the bridge's deck, on the land on the right
inline constexpr int kBridgeTriggerChunk = 30; // trigger 71, a few chunks before it
// The pedestrians' area: its record's chunk (the middle of its four chunks), its centre's
// offset and its extent across the road (40 to 85: lane 1 and the inner part of the
// shoulder, within 50 of the right barrier at 110).
struct AreaPlacement {
    int chunk;
    float offset;
    float inner, outer;
    int first_chunk, end_chunk;
};
inline constexpr AreaPlacement kPedestrianArea = {7, 62.5f, 40.0f, 85.0f, 5, 9};
// The police: a 120 km/h zone from chunk 66 (trigger 6) to chunk 80 (trigger 8), and police
// cars parked on the right side's shoulder facing the driving direction (the car spans 87 to
// 103: clear of lane 1, which ends at 80, and of the barrier at 110), on straights; the one
// on chunk 70 watches chunk 68, inside the zone. Type 9 local, type 36 European. A parked
// police car is on no waypoint's list of obstacles (only a cop that chases is); parked off
// the lanes, it stands in no racer's way.
inline constexpr int kSpeedZoneChunk = 66;
inline constexpr int kSpeedZoneEndChunk = 80;
inline constexpr int kZoneCopChunk = 70;
inline constexpr int kLocalCopChunks[] = {12, kZoneCopChunk, 110};
inline constexpr float kParkedCopOffset = 95.0f;
inline constexpr int kEuroCopChunk = 117;
inline constexpr int kSuperCopChunk = 100;
inline constexpr Record kRecords[] = {
    {2, 0, kLandLeft, "PROP", 0},
    {2, 1, kLandRight, "SNDBOX", sound_box_type()},
    {kPlayerConeChunk, 2, kPlayerLane0, "PILON", 0},
    // The street furniture stands on the land beyond the barriers: in lane 1, 50 units from
    // the barrier, a car's avoidance would pass it on the outside (always in a left bend,
    // where it lies inside the car's heading) and take the car against the barrier. The cone
    // on chunk 45 stands on the left, clear of the civilian path car's way in through the
    // opening on 44.
    {20, 2, kLandRight, "PILON", 0},
    {45, 2, kLandLeft, "PILON", 0},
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
    {24, 19, kLandRight, "TRASHCAN", 0},
    {26, 20, kLandRight, "MAILBOX", 0},
    {28, 22, kLandRight, "PAPERBOX", 0},
    {16, 24, kPlayerLane0, "LEAVES", 0},
    {18, 26, kPlayerLane0, "PUDDLE", 0},
    {22, 27, kPlayerLane0, "MUD", 0},
    {15, 33, kLandLeft, "PSYS", 0},
    {17, 34, kLandRight + 10.0f, "CRATES", 0},
    {19, 29, kLandLeft - 10.0f, "SampleCrate", 0},
    {kBridgeChunk, 35, kLandRight + 40.0f, "BRIDGE", 0},
    // The pedestrians' area over lane 1 and the shoulder from chunk 5 to chunk 9, and the
    // two pedestrians in it (kPedestrianArea).
    {kPedestrianArea.chunk, 31, kPedestrianArea.offset, "PEDAREA", 0},
    {6, 32, 50.0f, "Woman_PED_0001", 0},
    {7, 32, 55.0f, "Man_PED_0001", 0},
    {kLocalCopChunks[0], 9, kParkedCopOffset, "LOCALCOP", 0},
    {kLocalCopChunks[1], 9, kParkedCopOffset, "LOCALCOP", 0},
    {kLocalCopChunks[2], 9, kParkedCopOffset, "LOCALCOP", 0},
    {kEuroCopChunk, 36, kParkedCopOffset, "EUROCOP", 0},
    // The super cop on the right side's outer lane; a car only with GAME.INI SuperCops=1.
    {kSuperCopChunk, 28, kLane1, "SUPERCOP", 0},
};

} // namespace gen::track_objects
