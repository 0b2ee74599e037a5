// The race timeline's sample content; see gen/race_hud_timeline.hpp. The HUD container
// (hud_content), ANIMGEN.INI (game_car_kit) and ovl_gen.ini (hud_race_overlays) take their
// parts from here.
#include <cstdio>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/game_palette.hpp"
#include "gen/mesh_faces.hpp"
#include "gen/race_hud_layout.hpp"
#include "gen/race_hud_timeline_kit.hpp"
#include "vezaroz/picfile.hpp"

namespace gen::race_hud_timeline {

namespace {

constexpr int kTexture = 64;
constexpr int kBandRows = 4;
constexpr const char* kTextureName = "HUDTLINE.TGA";

// The bands of the texture, top first: the flags, then the other items.
enum Band : int {
    kPanelBand = kFlagFrames,
    kCheckpointBand,
    kFinishBand,
    kPointerBand,
    kBorderBand,
    kBandCount,
};

std::uint32_t band_colour(int band)
{
    if (band < kFlagFrames)
        return kFlagColours[band];
    switch (band) {
    case kPanelBand:
        return kPanelColour;
    case kCheckpointBand:
        return kCheckpointColour;
    case kFinishBand:
        return kFinishColour;
    case kPointerBand:
        return kPointerColour;
    default:
        return kBorderColour;
    }
}

// The same bands as a PCX for the 8-bit display, in the game palette: each band its
// colour's nearest entry, black below the bands.
std::vector<std::uint8_t> band_pcx()
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kTexture * kTexture), 0);
    for (int y = 0; y < kTexture; ++y) {
        const int band = y / kBandRows;
        const std::uint8_t index = band < kBandCount ? gen::game_palette::nearest(band_colour(band) & 0xFFFFFFu) : 0;
        for (int x = 0; x < kTexture; ++x)
            px[static_cast<std::size_t>(y * kTexture + x)] = index;
    }
    return gen::game_palette::pcx(kTexture, kTexture, px);
}

std::vector<std::uint32_t> band_texture()
{
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kTexture * kTexture), 0xFF000000u);
    for (int y = 0; y < kTexture; ++y) {
        const int band = y / kBandRows;
        const std::uint32_t c = band < kBandCount ? band_colour(band) : 0;
        for (int x = 0; x < kTexture; ++x)
            px[static_cast<std::size_t>(y * kTexture + x)] = 0xFF000000u | c;
    }
    return px;
}

// A pre-lit quad from (x0, y0) to (x1, y1) facing the HUD camera, its texture coordinates
// inside the middle of one band (filtering never reaches the neighbours).
dx3d_files::MeshFile band_quad(float x0, float y0, float x1, float y1, int band)
{
    const float v0 = (static_cast<float>(band * kBandRows) + 1.5f) / kTexture;
    const float v1 = (static_cast<float>(band * kBandRows) + 2.5f) / kTexture;
    return hud_quad(x0, y0, x1, y1, 0.25f, v0, 0.75f, v1);
}

std::string flag_mesh(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "HUDFLAG%d.D3D", frame);
    return name;
}

// The single-frame animations: name, mesh.
struct Single {
    const char* anim;
    const char* mesh;
};
constexpr Single kSingles[] = {
    {"HUD_TIMELINE", "HUDTLPAN.D3D"},     {"HUD_CHECKPOINT", "HUDTLCP.D3D"},    {"HUD_FINISH", "HUDTLFIN.D3D"},
    {"HUD_TL_POINTER_L", "HUDTLPTL.D3D"}, {"HUD_TL_POINTER_R", "HUDTLPTR.D3D"}, {"HUD_PORTRAIT_BORDER", "HUDTLBRD.D3D"},
};

std::string rgba_white()
{
    return "RGBA=255;255;255;255";
}

std::string place(float x, float y)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "Position=%g;%g", static_cast<double>(x), static_cast<double>(y));
    return buf;
}

} // namespace

std::vector<respack::Item> items()
{
    std::vector<respack::Item> out;
    out.push_back({kTextureName, dx3d_files::encode_tga(kTexture, kTexture, band_texture(), false, true)});
    out.push_back({"HUDTLINE.PCX", band_pcx()});
    for (int f = 0; f < kFlagFrames; ++f)
        out.push_back({flag_mesh(f), dx3d_files::encode_mesh(band_quad(-8, -6, 8, 6, f))});
    // The panel behind the strip (about the strip's centre, as the timeline places it) holds
    // the visible range, the portraits on both sides and the opponents' figures; the bars lie
    // across the strip; the pointers sit between a portrait and the strip, the border around
    // the player's flag.
    const float panel = kPanelX - kStripX;
    out.push_back(
        {"HUDTLPAN.D3D", dx3d_files::encode_mesh(band_quad(panel - kPanelHalfWidth, -kPanelHalfHeight,
                                                           panel + kPanelHalfWidth, kPanelHalfHeight, kPanelBand))});
    out.push_back({"HUDTLCP.D3D", dx3d_files::encode_mesh(band_quad(-9, -2, 9, 2, kCheckpointBand))});
    out.push_back({"HUDTLFIN.D3D", dx3d_files::encode_mesh(band_quad(-11, -3, 11, 3, kFinishBand))});
    out.push_back({"HUDTLPTL.D3D", dx3d_files::encode_mesh(band_quad(-3, -2, 3, 2, kPointerBand))});
    out.push_back({"HUDTLPTR.D3D", dx3d_files::encode_mesh(band_quad(-3, -2, 3, 2, kPointerBand))});
    out.push_back({"HUDTLBRD.D3D", dx3d_files::encode_mesh(band_quad(-10, -8, 10, 8, kBorderBand))});
    return out;
}

std::vector<std::string> animation_names()
{
    std::vector<std::string> names = {"HUD_FLAG"};
    for (const Single& s : kSingles)
        names.emplace_back(s.anim);
    return names;
}

std::vector<std::string> animation_lines()
{
    std::vector<std::string> l = {"", "[HUD_FLAG]", "COUNT=" + std::to_string(kFlagFrames)};
    for (int f = 0; f < kFlagFrames; ++f)
        l.push_back(std::to_string(f) + "=" + flag_mesh(f) + "," + kTextureName);
    for (const Single& s : kSingles)
        l.insert(l.end(),
                 {"", std::string("[") + s.anim + "]", "COUNT=1", std::string("0=") + s.mesh + "," + kTextureName});
    return l;
}

OverlayPart overlay_part()
{
    OverlayPart p;
    auto composite = [&p](const std::string& name, const std::string& parent, float x, float y, bool visible) {
        p.composites.push_back(name);
        p.sections.insert(p.sections.end(), {"[" + name + "]", "Parent=" + parent, place(x, y),
                                             visible ? "Visible=true" : "Visible=false", rgba_white(), ""});
    };
    auto element = [&p](const std::string& name, const std::string& parent, const std::string& anim, float x, float y,
                        bool visible) {
        p.elements.push_back(name);
        p.sections.insert(p.sections.end(), {"[" + name + "]", "Parent=" + parent, "Anim=" + anim, place(x, y),
                                             visible ? "Visible=true" : "Visible=false", rgba_white(), ""});
    };
    // The timeline (hidden until the race shows it) and, first among its children, the
    // panel's own composite, so that the panel is drawn before the portraits; the panel's
    // element waits for the timeline to show it.
    composite("Timeline", "Screen", kStripX, kStripY, false);
    composite("TIMELINE_PANEL", "Timeline", 0, 0, true);
    element("OVL_TIMELINE", "TIMELINE_PANEL", "HUD_TIMELINE", 0, 0, false);

    // The portraits: opponents, cops and the ghost right of the strip pointing left, the
    // player left of it pointing right, with a border under its flag.
    struct Portrait {
        std::string name;
        std::string position; // the race position's string, "" for none
    };
    std::vector<Portrait> portraits;
    for (int i = 0; i < 4; ++i)
        portraits.push_back({"OVL_RACER_" + std::to_string(i), "STRING_POSITION_" + std::to_string(i + 1)});
    for (int i = 0; i < 19; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "OVL_COP_%02d", i);
        portraits.push_back({name, ""});
    }
    portraits.push_back({"OVL_GHOST", ""});
    portraits.push_back({"OVL_PLAYER", "STRING_POSITION_5"});
    for (const Portrait& q : portraits) {
        const bool player = q.name == "OVL_PLAYER";
        const float side = player ? -1.0f : 1.0f;
        composite(q.name, "Timeline", side * kPortraitOffsetX, 0, false);
        if (player)
            element(q.name + "_BORDER", q.name, "HUD_PORTRAIT_BORDER", 0, 0, false);
        element(q.name + "_FLAG", q.name, "HUD_FLAG", 0, 0, false);
        element(q.name + "_ARROW", q.name, player ? "HUD_TL_POINTER_R" : "HUD_TL_POINTER_L", -side * 13, 0, false);
        if (!q.position.empty()) {
            // An opponent's figure right of its flag; the player's under its border (left
            // of it, at twice its size, it ran into the time trial's lap labels).
            p.strings.push_back(q.position);
            p.sections.insert(p.sections.end(), {"[" + q.position + "]", "Parent=" + q.name, "Length=2", "Type=Fixed",
                                                 "MaxCharWidth=" + std::to_string(gen::race_hud::kSmallNarrowWidth),
                                                 "Font=SMALLFONT", player ? "Alignment=CENTER" : "Alignment=LEFT",
                                                 player ? place(kPlayerFigureX, kPlayerFigureY) : place(12, 4),
                                                 rgba_white(), "Visible=false", "Text=", ""});
        }
    }
    // The finish marker's two bars across the strip, drawn over the panel.
    element("OVL_CHECKPOINT", "Timeline", "HUD_CHECKPOINT", 0, 0, false);
    element("OVL_FINISH", "Timeline", "HUD_FINISH", 0, 0, false);
    return p;
}

} // namespace gen::race_hud_timeline
