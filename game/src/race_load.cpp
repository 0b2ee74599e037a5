// The race load's own steps.
#include "game/race_load.hpp"

#include <numbers>

#include "dx3d/device.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "game/config_files.hpp"
#include "game/game_display.hpp"
#include "game/race_setup.hpp"
#include "game/race_timers.hpp"
#include "gameini/keys.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr int kStageTimer = 0;
constexpr int kChaseTimer = 18;
constexpr float kRaceFov = 0.375f;
constexpr float kFarPlane = 12500.0f;

} // namespace

// Builds the key from the stage name and difficulty, with a format chosen by game type, and reads
// the time in milliseconds. A value below 1 falls back to kDefaultChaseTimeMs.
int read_chase_time()
{
    // at() throws on a stage index out of range; a negative one becomes huge in the cast and
    // throws too.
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
    // The read below names no file, so the game settings must be selected first.
    select_config_file(kGameSettings);
    const int ms = read_ini_value_setting(gameini::kPlayer, key.c_str());
    return ms < 1 ? kDefaultChaseTimeMs : ms;
}

void init_etappe_timer()
{
    const StageRecord& stage = g_RaceInfo.stages.at(static_cast<std::size_t>(g_RaceInfo.etappe));
    // The stage record holds seconds and the timer takes milliseconds: 90 becomes 90000.
    clock_init_timer(kStageTimer, stage.seconds * 1000, 0);
    clock_init_timer(kChaseTimer, read_chase_time(), 1);
}

void set_game_render_states()
{
    write_debug_log("set_game_render_states\n");
    d3d_device.set_texture_blend(g_HiColourMode ? plat::D3DTBLEND_MODULATE : plat::D3DTBLEND_COPY);
    // Without hi-colour only the blend mode is set; filter and shading keep their earlier values.
    if (!g_HiColourMode)
        return;
    d3d_set_filter_mode(g_RaceInfo.filter == 2 ? 1 : 0);
    d3d_device.set_shade_mode(plat::D3DSHADE_GOURAUD);
}

void set_race_projection()
{
    D3DMATRIX m;
    // Both values derive from kRaceFov: 0.375 gives an angle of 67.5 degrees and a first distance
    // of about 1.33, so a wider angle also shortens that distance.
    d3d_projection_matrix(m, 0.5f / kRaceFov, kFarPlane, kRaceFov * std::numbers::pi_v<float>);
    d3d_device.set_projection_transform(m);
}
