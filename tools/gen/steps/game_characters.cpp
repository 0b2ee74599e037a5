// The sample stage's animated characters (gen/characters.hpp): Ini\CHRANM00.INI with two
// pedestrian characters sharing one motion list, Ini\ANMOBJ00.INI with the mill, and the
// container Game/CHARS.IMG/.IND/.CHK with every frame mesh and the mill's picture.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/catalogue.hpp"
#include "gen/characters.hpp"
#include "gen/gen.hpp"
#include "gen/mesh_faces.hpp"
#include "respack/respack.hpp"

namespace {

// Game/Ini/<prefix><stage, two digits>.INI.
std::string stage_ini(const char* prefix, std::size_t stage)
{
    char name[64];
    // The width of two is a minimum: CHRANM with stage 0 gives Game/Ini/CHRANM00.INI, while stage
    // 100 would give three digits.
    std::snprintf(name, sizeof name, "Game/Ini/%s%02zu.INI", prefix, stage);
    return name;
}

using namespace gen::characters;

// Frame 7 becomes the prefix followed by 0007.d3d. The INI lines carry just the prefix and the
// frame range, so this is where the number's form is set.
std::string frame_file(const std::string& prefix, int frame)
{
    char number[16];
    std::snprintf(number, sizeof number, "%04d", frame);
    return prefix + number + ".d3d";
}

void append(dx3d_files::MeshFile& to, const dx3d_files::MeshFile& from)
{
    // Taken before the insert, or the shift would count the new vertices too. With 24 vertices
    // already in the mesh, triangle 0, 1, 2 becomes 24, 25, 26. Indices have 16 bits, so the
    // joined mesh must not outgrow them.
    const auto base = static_cast<std::uint16_t>(to.vertices.size());
    to.vertices.insert(to.vertices.end(), from.vertices.begin(), from.vertices.end());
    for (auto t : from.triangles) {
        for (auto& i : t)
            i = static_cast<std::uint16_t>(i + base);
        to.triangles.push_back(t);
    }
}

// A box figure: a body on two legs whose stride changes with the frame.
dx3d_files::MeshFile figure(float height, int frame, int frames)
{
    // One full sine wave over the motion: of 8 frames, frame 0 gives 0, frame 2 gives 1.5 and
    // frame 6 gives -1.5. The frame after the last would equal frame 0, so the walk closes without
    // a doubled pose. The frame count must not be zero.
    const float stride = 1.5f * std::sin(6.2831853f * static_cast<float>(frame) / static_cast<float>(frames));
    const float leg = height * 0.45f;
    dx3d_files::MeshFile m = gen::box(-1.5f, leg, -1.0f, 1.5f, height, 1.0f);
    // The legs take the stride with opposite signs, so one goes forward as the other goes back;
    // the gap in x keeps them apart.
    append(m, gen::box(-1.2f, 0.0f, -0.5f + stride, -0.2f, leg, 0.5f + stride));
    append(m, gen::box(0.2f, 0.0f, -0.5f - stride, 1.2f, leg, 0.5f - stride));
    return m;
}

// The mill: a tower and a blade bar turned by a quarter of a half turn a frame, in front
// of the tower (facing -z), drawn from both sides.
dx3d_files::MeshFile mill(int frame)
{
    dx3d_files::MeshFile m = gen::box(-4.0f, 0.0f, -4.0f, 4.0f, 30.0f, 4.0f);
    // Frame 1 stands at 45 degrees. The bar looks the same after half a turn, so frame 4 repeats
    // the picture of frame 0.
    const float a = 3.14159265f * 0.25f * static_cast<float>(frame);
    const float c = std::cos(a), s = std::sin(a);
    const float hub_y = 26.0f, z = -5.0f, length = 20.0f, width = 2.0f;
    // Turns a point of the bar about the hub. Upright, the bar reaches from 6 to 46 in height,
    // clear of the ground, and its z of -5 lies one unit before the tower's front.
    auto at = [&](float u, float v) { return gen::P3{u * c - v * s, hub_y + u * s + v * c, z}; };
    const gen::P3 p0 = at(-length, -width), p1 = at(length, -width), p2 = at(length, width), p3 = at(-length, width);
    gen::add_face(m, {{p3, p2, p1, p0}}, {0, 0, -1});
    gen::add_face(m, {{p0, p1, p2, p3}}, {0, 0, 1});
    return m;
}

std::string lines_text(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

RUZI_GEN_STEP(game_characters)
{
    std::vector<respack::Item> items;
    std::vector<std::string> chr = {"[CHARACTERS]", "COUNT=" + std::to_string(std::size(kCharacters))};
    for (std::size_t i = 0; i < std::size(kCharacters); ++i)
        chr.push_back(std::to_string(i) + "=" + kCharacters[i].name + ";" + kMotionList);
    chr.push_back("");
    chr.push_back(std::string("[") + kMotionList + "]");
    // The list and the character sections below both run over motions(), so each name listed here
    // has its line in every character's section.
    chr.push_back("COUNT=" + std::to_string(motions().size()));
    for (std::size_t i = 0; i < motions().size(); ++i)
        chr.push_back(std::to_string(i) + "=" + motions()[i].name);
    for (const Character& c : kCharacters) {
        chr.push_back("");
        chr.push_back(std::string("[") + c.name + "]");
        for (const Motion& m : motions()) {
            const std::string prefix = std::string(c.prefix) + m.prefix;
            // The range is inclusive: 8 frames give 0;7, matching the files 0000 to 0007 that the
            // loop below adds.
            chr.push_back(std::string(m.name) + "=" + prefix + ";0;" + std::to_string(m.frames - 1) + ";" +
                          std::to_string(m.fps) + ";" + std::to_string(m.count));
            for (int f = 0; f < m.frames; ++f)
                items.push_back({frame_file(prefix, f), dx3d_files::encode_mesh(figure(c.height, f, m.frames))});
        }
        chr.insert(chr.end(),
                   {"WALK_TO_ALERT_TRIGGER=3.0", "RUN_TO_FROZEN_TRIGGER=1.5", "FROZEN_TO_JUMP_TRIGGER=0.8",
                    "WALK_TO_ALERT_DISTANCE=12.0", "RUN_TO_FROZEN_DISTANCE=7.0", "FROZEN_TO_JUMP_DISTANCE=2.0",
                    "GHOST_DISTANCE=1.0", "SCALE=1.0", "WALK_SPEED=1.5", "RUN_SPEED=4.0", "JUMP_SPEED=6.0"});
    }
    // Every stage of the catalogue is the sample stage with its mill: each has the files.
    const std::size_t stages = gen::sample_tracks().size();
    // The text is the same for each stage; just the number in the file name changes.
    for (std::size_t i = 0; i < stages; ++i)
        ctx.write_text(stage_ini("CHRANM", i), lines_text(chr));

    const std::vector<std::string> obj = {"[OBJECTS]",
                                          "COUNT=1",
                                          std::string("0=") + kMillCharacter,
                                          "",
                                          std::string("[") + kMillCharacter + "]",
                                          "COUNT=1",
                                          std::string("0=DEFAULT;") + kMillPrefix + ";0;" +
                                              std::to_string(kMillFrames - 1) + ";" + std::to_string(kMillFps) + ";-1"};
    for (std::size_t i = 0; i < stages; ++i)
        ctx.write_text(stage_ini("ANMOBJ", i), lines_text(obj));
    // Uses the prefix and frame count of the object line above, so the meshes match the range it
    // names.
    for (int f = 0; f < kMillFrames; ++f)
        items.push_back({frame_file(kMillPrefix, f), dx3d_files::encode_mesh(mill(f))});
    items.push_back(
        {"MILL.TGA", dx3d_files::encode_tga(64, 64, std::vector<std::uint32_t>(64 * 64, 0xFFE0C080u), false, false)});
    items.push_back({"MILL.PCX", gen::solid_pcx(0xFFE0C080u)});
    // Packed once, after the figures, the mill and its pictures are all in the list; the three
    // files written below come from this one result.
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/CHARS.IMG", c.img);
    ctx.write_bytes("Game/CHARS.IND", c.ind);
    ctx.write_bytes("Game/CHARS.CHK", c.chk);
}
