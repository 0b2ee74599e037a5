// The looks of the sample stage's track objects: the container Game/TOBJ.IMG/.IND/.CHK
// (a box mesh per colour, the colours' picture sheet as TGA and PCX), the stage's 3D animation file
// ANIME00.INI (with the sky, gen/sky_kit.hpp) and the animation types ANMTYPES.INI
// (gen/track_objects.hpp). The records themselves are written with the stage (stage_e00).
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/gen.hpp"
#include "gen/mesh_faces.hpp"
#include "gen/path_movers.hpp"
#include "gen/sky_kit.hpp"
#include "gen/track_objects.hpp"
#include "respack/respack.hpp"

namespace {

using namespace gen::track_objects;

// Looks a shape up by exact name in kMeshes; the first match wins and the returned reference
// points into that table. An unknown name throws, so a misspelt shape stops the step before the
// container is written.
const Mesh& shape_named(const char* name)
{
    for (const Mesh& m : kMeshes)
        if (std::string_view(m.name) == name)
            return m;
    throw std::logic_error(std::string("no shape ") + name);
}

// The sheet's pixels, each cell in its colour.
std::vector<std::uint32_t> sheet_pixels()
{
    // Opaque black is the starting colour, so cells past the last entry of kPictures stay black.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kSheetSize * kSheetSize), 0xFF000000u);
    for (int y = 0; y < kSheetSize; ++y)
        for (int x = 0; x < kSheetSize; ++x) {
            // Cells are numbered row by row from the top left. The division runs before the
            // multiplication and drops the remainder: x = kSheetCell, y = 0 gives cell 1, while x
            // = 0, y = kSheetCell gives cell kSheetColumns.
            const auto cell = static_cast<std::size_t>(y / kSheetCell * kSheetColumns + x / kSheetCell);
            if (cell < std::size(kPictures))
                px[static_cast<std::size_t>(y * kSheetSize + x)] = kPictures[cell].argb;
        }
    return px;
}

// Each line gets a CRLF, the last one too, so an empty string in the list becomes the blank line
// between two sections.
std::string lines_text(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

// Gathers meshes and pictures into one item list, packs it, then writes the two INI files. The
// animation sections refer to meshes and pictures by file name, so a name changed in the first
// half must change in the second half as well.
RUZI_GEN_STEP(stage_objects)
{
    std::vector<respack::Item> items;
    for (const MeshToWrite& w : meshes_to_write()) {
        const Mesh& m = shape_named(w.shape);
        // A shape marked from_origin runs from x = 0 to its width; others are centred on x. A
        // width of 4 gives 0 to 4 or -2 to 2. Depth is centred either way and the base stays at y
        // = 0.
        const float left = m.from_origin ? 0.0f : -m.width / 2;
        dx3d_files::MeshFile mesh = gen::box(left, 0.0f, -m.depth / 2, left + m.width, m.height, m.depth / 2);
        // A negative cell leaves the texture coordinates as gen::box made them.
        if (w.cell >= 0)
            for (dx3d_files::MeshVertex& v : mesh.vertices) {
                // Every vertex gets the same point of the sheet, so the whole box shows that one
                // cell's colour.
                v.u = sheet_u(w.cell);
                v.v = sheet_v(w.cell);
            }
        items.push_back({w.file, dx3d_files::encode_mesh(mesh)});
    }
    for (const Picture& p : kOwnPictures) {
        items.push_back({std::string(p.name) + ".TGA",
                         dx3d_files::encode_tga(64, 64, std::vector<std::uint32_t>(64 * 64, p.argb), false, false)});
        items.push_back({std::string(p.name) + ".PCX", gen::solid_pcx(p.argb)});
    }
    // The path movers, from their own sheet.
    {
        namespace pm = gen::path_movers;
        std::vector<std::uint32_t> px(static_cast<std::size_t>(pm::kSheetSize * pm::kSheetSize), 0xFF000000u);
        for (std::size_t i = 0; i < std::size(pm::kLooks); ++i) {
            const pm::Look& m = pm::kLooks[i];
            dx3d_files::MeshFile mesh = gen::box(m.x0, m.y0, m.z0, m.x1, m.y1, m.z1);
            for (dx3d_files::MeshVertex& v : mesh.vertices) {
                v.u = pm::sheet_u(i);
                v.v = pm::sheet_v(i);
            }
            items.push_back({m.mesh, dx3d_files::encode_mesh(mesh)});
            // Column and row come from the index by remainder and quotient, then scale to pixels:
            // with 4 cells to a row, index 5 lands in column 1, row 1. This layout must agree with
            // pm::sheet_u and pm::sheet_v, which the vertices above use.
            const int cx = static_cast<int>(i) % (pm::kSheetSize / pm::kSheetCell) * pm::kSheetCell;
            const int cy = static_cast<int>(i) / (pm::kSheetSize / pm::kSheetCell) * pm::kSheetCell;
            for (int y = cy; y < cy + pm::kSheetCell; ++y)
                for (int x = cx; x < cx + pm::kSheetCell; ++x)
                    px[static_cast<std::size_t>(y * pm::kSheetSize + x)] = m.argb;
        }
        // The car-framed mover's light glow, in its own cell of the sheet.
        for (std::size_t i = 0; i < std::size(pm::kLooks); ++i) {
            // Only the first look with car set supplies the glow's cell; the break below keeps the
            // glow mesh from being added twice under one name.
            if (!pm::kLooks[i].car)
                continue;
            dx3d_files::MeshFile glow = gen::box(-1.5f, -1.0f, -0.1f, 1.5f, 1.0f, 0.1f);
            for (dx3d_files::MeshVertex& v : glow.vertices) {
                v.u = pm::sheet_u(i);
                v.v = pm::sheet_v(i);
            }
            items.push_back({pm::kGlowMesh, dx3d_files::encode_mesh(glow)});
            break;
        }
        items.push_back({std::string(pm::kSheet) + ".TGA",
                         dx3d_files::encode_tga(pm::kSheetSize, pm::kSheetSize, px, false, false)});
        std::vector<std::uint8_t> indices(px.size());
        // The mask drops the alpha byte before the palette search: 0xFF102030 is looked up as
        // 0x102030.
        for (std::size_t i = 0; i < px.size(); ++i)
            indices[i] = gen::game_palette::nearest(px[i] & 0xFFFFFFu);
        items.push_back(
            {std::string(pm::kSheet) + ".PCX", gen::game_palette::pcx(pm::kSheetSize, pm::kSheetSize, indices)});
    }
    const std::vector<std::uint32_t> sheet = sheet_pixels();
    items.push_back(
        {std::string(kSheet) + ".TGA", dx3d_files::encode_tga(kSheetSize, kSheetSize, sheet, false, false)});
    std::vector<std::uint8_t> indices(sheet.size());
    for (std::size_t i = 0; i < sheet.size(); ++i)
        indices[i] = gen::game_palette::nearest(sheet[i] & 0xFFFFFFu);
    items.push_back({std::string(kSheet) + ".PCX", gen::game_palette::pcx(kSheetSize, kSheetSize, indices)});
    // The stage's sky.
    items.push_back({gen::sky_kit::kMesh, dx3d_files::encode_mesh(gen::sky_kit::mesh())});
    items.push_back({std::string(gen::sky_kit::kPicture) + ".TGA", gen::sky_kit::tga()});
    items.push_back({std::string(gen::sky_kit::kPicture) + ".PCX", gen::sky_kit::pcx()});
    // Packing comes after the last push_back, since the image, index and check data all come from
    // this one list.
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/TOBJ.IMG", c.img);
    ctx.write_bytes("Game/TOBJ.IND", c.ind);
    ctx.write_bytes("Game/TOBJ.CHK", c.chk);

    // The priority list: the stage texture that gets the smallest size the memory allows.
    std::vector<std::string> lines = {
        "[PRIORITY LIST]", "COUNT=1",
        "0=E00_RD3",       "",
        "[CONFIG]",        "COUNT=" + std::to_string(anims().size() + 1 + std::size(gen::path_movers::kLooks))};
    for (std::size_t i = 0; i < anims().size(); ++i)
        lines.push_back(std::to_string(i) + "=" + anims()[i].name);
    // The sky takes the number right after the track objects' animations, and the path movers
    // follow it. With 10 animations and 3 movers the sky is 10, the movers are 11 to 13, and COUNT
    // is 14.
    lines.push_back(std::to_string(anims().size()) + "=" + gen::sky_kit::kAnimation);
    std::size_t next = anims().size() + 1;
    for (const gen::path_movers::Look& m : gen::path_movers::kLooks)
        lines.push_back(std::to_string(next++) + "=" + m.animation);
    for (const Anim& a : anims()) {
        lines.push_back("");
        lines.push_back(std::string("[") + a.name + "]");
        lines.push_back("COUNT=" + std::to_string(a.pictures.size()));
        // Each frame pairs a mesh with a picture, both named from the same entry of a.pictures.
        for (std::size_t f = 0; f < a.pictures.size(); ++f)
            lines.push_back(std::to_string(f) + "=" + mesh_file(a.mesh, a.pictures[f]) + "," +
                            picture_file(a.pictures[f]));
    }
    lines.insert(lines.end(), {"", std::string("[") + gen::sky_kit::kAnimation + "]", "COUNT=1",
                               std::string("0=") + gen::sky_kit::kMesh + "," + gen::sky_kit::kPicture + ".TGA"});
    for (const gen::path_movers::Look& m : gen::path_movers::kLooks) {
        // The leading comma joins this straight onto a mesh name to make the "mesh,texture" value.
        const std::string texture = std::string(",") + gen::path_movers::kSheet + ".TGA";
        if (!m.car) {
            lines.insert(lines.end(),
                         {"", std::string("[") + m.animation + "]", "COUNT=1", std::string("0=") + m.mesh + texture});
            continue;
        }
        // A car look has five frames: 0 to 2 repeat its own mesh, 3 and 4 show the glow. All five
        // use the movers' sheet, so COUNT must change along with the frames listed here.
        lines.insert(lines.end(),
                     {"", std::string("[") + m.animation + "]", "COUNT=5", std::string("0=") + m.mesh + texture,
                      std::string("1=") + m.mesh + texture, std::string("2=") + m.mesh + texture,
                      std::string("3=") + gen::path_movers::kGlowMesh + texture,
                      std::string("4=") + gen::path_movers::kGlowMesh + texture});
    }
    ctx.write_text("Game/Ini/ANIME00.INI", lines_text(lines));

    std::vector<std::string> types = {"[General]", "NrAnims=" + std::to_string(anim_types().size())};
    // Sections are numbered from 0 in table order, so inserting a type in the middle renumbers
    // those after it.
    for (std::size_t t = 0; t < anim_types().size(); ++t) {
        const AnimType& a = anim_types()[t];
        types.push_back("");
        types.push_back("[Type" + std::to_string(t) + "]");
        types.push_back(std::string("AnimNames=") + a.names);
        // NrFrames is taken from the same list that the loop below writes, so the count and the
        // Frame keys, which start at Frame0, stay in step.
        types.push_back("NrFrames=" + std::to_string(a.frames.size()));
        for (std::size_t p = 0; p < a.frames.size(); ++p)
            types.push_back("Frame" + std::to_string(p) + "=" + std::to_string(a.frames[p].first) + "," +
                            std::to_string(a.frames[p].second));
    }
    ctx.write_text("Game/Ini/ANMTYPES.INI", lines_text(types));
}
