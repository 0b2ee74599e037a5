// The race load's own steps.
#include "game/race/race_load.hpp"

#include <numbers>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/damage.hpp"
#include "game/race/anim_system.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/skelet2d.hpp"
#include "gameini/keys.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

c_animsys g_AnimSys;

namespace {

constexpr int kStageTimer = 0;
constexpr float kRaceFov = 0.375f;
constexpr float kFarPlane = 12500.0f;

} // namespace

int read_chase_time()
{
    const std::string& stage = g_RaceInfo.stages.at(static_cast<std::size_t>(g_RaceInfo.etappe)).name;
    const int level = g_RaceInfo.difficulty;
    std::string key;
    switch (g_RaceInfo.game_type) {
    case 0:
        key = FormatString(gameini::kChaseTimeQuickraceFormat, stage.c_str(), level);
        break;
    case 1:
        key = FormatString(gameini::kChaseTimeChampionshipFormat, stage.c_str(), level);
        break;
    case 2:
        key = FormatString(gameini::kChaseTimeAdventureFormat, stage.c_str(), level);
        break;
    default:
        fatal_error("%s(%d) : No valid gametype set!", __FILE__, __LINE__);
    }
    select_config_file(kGameSettings);
    const int ms = read_ini_value_setting(gameini::kPlayer, key.c_str());
    return ms < 1 ? kDefaultChaseTimeMs : ms;
}

void init_etappe_timer()
{
    const StageRecord& stage = g_RaceInfo.stages.at(static_cast<std::size_t>(g_RaceInfo.etappe));
    clock_init_timer(kStageTimer, stage.seconds * 1000, 0);
    clock_init_timer(kChaseTimer, read_chase_time(), 1);
}

void set_game_render_states()
{
    write_debug_log("set_game_render_states\n");
    d3d_device.set_texture_blend(g_HiColourMode ? plat::D3DTBLEND_MODULATE : plat::D3DTBLEND_COPY);
    if (!g_HiColourMode)
        return;
    d3d_set_filter_mode(g_RaceInfo.filter == 2 ? 1 : 0);
    d3d_device.set_shade_mode(plat::D3DSHADE_GOURAUD);
}

void set_fov_projection(float factor)
{
    D3DMATRIX m;
    d3d_projection_matrix(m, 0.5f / factor, kFarPlane, factor * std::numbers::pi_v<float>);
    d3d_device.set_projection_transform(m);
}

void set_race_projection()
{
    set_fov_projection(kRaceFov);
}

// ---- the 3D library's start for the race ----

std::uint32_t g_SrcBlendCaps = 0;
std::uint32_t g_DestBlendCaps = 0;

bool check_alpha_caps()
{
    if (!g_HiColourMode)
        return false;
    write_debug_log("Checking alpha blending capabalities...\n");
    plat::D3DDEVICEDESC hw;
    plat::D3DDEVICEDESC sw;
    if (d3d_device.get_caps(hw, sw) != plat::D3D_OK) {
        write_debug_log("Can't get alpha caps: alpha blending disabled.\n");
        return false;
    }
    const std::uint32_t src = hw.tri_caps.src_blend_caps;
    const std::uint32_t dest = hw.tri_caps.dest_blend_caps;
    if (src == 0 && dest == 0) {
        write_debug_log("No source or destination alpha blending supported.\n");
        return false;
    }
    g_SrcBlendCaps = src;
    g_DestBlendCaps = dest;
    write_debug_log("Alpha blending supported.\n");
    return true;
}

void log_blend_caps()
{
    if (get_helpdesk_debug() == 0)
        return;
    struct Cap {
        const char* name;
        std::uint32_t bit;
    };
    static constexpr Cap kCaps[] = {
        {"BOTHINVSRCALPHA", plat::D3DPBLENDCAPS_BOTHINVSRCALPHA},
        {"BOTHSRCALPHA", plat::D3DPBLENDCAPS_BOTHSRCALPHA},
        {"DESTALPHA", plat::D3DPBLENDCAPS_DESTALPHA},
        {"DESTCOLOR", plat::D3DPBLENDCAPS_DESTCOLOR},
        {"INVDESTALPHA", plat::D3DPBLENDCAPS_INVDESTALPHA},
        {"INVDESTCOLOR", plat::D3DPBLENDCAPS_INVDESTCOLOR},
        {"INVSRCALPHA", plat::D3DPBLENDCAPS_INVSRCALPHA},
        {"INVSRCCOLOR", plat::D3DPBLENDCAPS_INVSRCCOLOR},
        {"SRCALPHA", plat::D3DPBLENDCAPS_SRCALPHA},
        {"SRCALPHASAT", plat::D3DPBLENDCAPS_SRCALPHASAT},
        {"SRCCOLOR", plat::D3DPBLENDCAPS_SRCCOLOR},
        {"ZERO", plat::D3DPBLENDCAPS_ZERO},
        {"ONE", plat::D3DPBLENDCAPS_ONE},
    };
    for (const Cap& c : kCaps) {
        write_debug_log((g_SrcBlendCaps & c.bit) != 0 ? "%s source blend mode supported.\n"
                                                      : "%s source blend mode not supported.\n",
                        c.name);
        write_debug_log((g_DestBlendCaps & c.bit) != 0 ? "%s destination blend mode supported.\n"
                                                       : "%s destination blend mode not supported.\n",
                        c.name);
    }
}

void init_3d_library()
{
    d3d_set_object_mode(0);
    d3d_init_meshes(kRaceMeshes);
    init_damage_objects(kRaceDamageObjects);
    write_debug_log("Initing textures %d\n", kRaceTextures);
    if (g_PaletteMode) {
        d3d_set_texture_partition(6.0f);
        g_AnimSys.set_flag(1);
        // A cell of the page holds 85 of a 128-texel sheet's texels, two of every three, and
        // the palette modes' screens (320 x 200 and 640 x 480) draw the HUD's texts a screen
        // pixel per texel of the font sheets: squeezed, a stroke, gap or backing of two texels
        // would come out one or three pixels wide (the colon's dots run together and, closed
        // round by the backing, read as an "A"; the D and K fill in). The font sheets are
        // therefore textures of their own, whole.
        g_AnimSys.keep_whole({"FONT.PCX", "HUDSHEET.PCX"});
    }
    d3d_init_textures(kRaceTextures);
    write_debug_log("loading background pic\n");
    if (g_PaletteMode) {
        // The accumulator picture carries the race's palette: every picture of the palette
        // modes is drawn in it, so it fills the palette table and the screen's palette
        // before the first texture takes that palette.
        if (load_pcx_palette("init.pcx"))
            set_palette_entries(xvga_palette_table(), 0, 256);
        d3d_add_accumulator_texture("init.pcx");
    } else {
        if (g_GfxOptions.gamma != 0) {
            set_color_squaring(0);
            set_color_squaring(1);
        }
        d3d_set_texture_source(1);
        set_color_key_rgb(0x7F00FF);
    }
    write_debug_log("Initing objects %d\n", kRaceObjects);
    d3d_init_objects(kRaceObjects);
    if (g_HiColourMode && check_alpha_caps())
        log_blend_caps();
    else
        g_GfxOptions.alpha_blending = 0;
}
