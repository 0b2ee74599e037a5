/*
 * Turns the trigger numbers stored in the road's chunks into race events: laps and the finish,
 * speed limits, fog, radio and overlay messages, particles and room sound. init_all_triggers hands
 * the handler table to the road engine, and a handler receives the index of an object in
 * main_objects. The start and finish handlers work together through g_LapState, whose armed flags
 * decide whether a crossing counts. Fog and weather come from the stage's ini file, read on first
 * use and kept, while the fog pulse is a game action that recolours the fog step by step. The
 * start and finish chunks are found by searching the road for their triggers.
 */
#include "game/race/track_triggers.hpp"

#include <algorithm>
#include <string>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_state.hpp"
#include "game/race/ghost_car.hpp"
#include "game/race/overlay_link.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_result.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_in_effects.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/race/stand_in_trackobjects.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

LapState g_LapState;
int g_SpeedLimit = 0;
int g_PlayerTriggerFlag = 0;
FogPulse g_FogPulse;

namespace {

constexpr int kLapTimer = 0;
constexpr int kStartTrigger = 13;
constexpr int kFinishTrigger = 14;
constexpr int kGameStateSeven = 7;
constexpr float kColourScale = 0.00392157f; // 1/255
constexpr D3DCOLOR kResetFogColour = 0xC8C8FF;

// These defaults match the ones fog_values passes to its reads: 200 is 0xC8, so the colour is the
// same grey either way.
struct FogValues {
    int enable = 0;
    float start = 500.0f;
    float end = 1500.0f;
    D3DCOLOR colour = 0xC8C8C8;
};

struct WeatherValues {
    int rain = 0;
    int snow = 0;
    std::string rain_type = "Rain";
    std::string snow_type = "Snow";
};

// Set once the stage file has been read; later calls use the kept values and do not open the file
// again.
bool g_FogRead = false;
FogValues g_Fog;
D3DCOLOR g_FogColour = 0;
bool g_WeatherRead = false;
WeatherValues g_Weather;

std::string stage_file()
{
    // Pads the stage number to two digits: stage 3 reads Etappe03.ini, stage 12 reads
    // Etappe12.ini.
    return FormatString("Etappe%02d.ini", g_RaceInfo.etappe);
}

int read_int(const char* key, const char* section, int def)
{
    CQuorSettings s(key, section, def, stage_file());
    return s.GetInt();
}

float read_float(const char* key, const char* section, float def)
{
    CQuorSettings s(key, section, def, stage_file());
    return s.GetFloat();
}

std::string read_text(const char* key, const char* section, const char* def)
{
    CQuorSettings s(key, section, def, stage_file());
    return s.GetString();
}

const FogValues& fog_values()
{
    if (!g_FogRead) {
        g_Fog.enable = read_int("Enable", "Fog", 0);
        g_Fog.start = read_float("StartDepth", "Fog", 500.0f);
        g_Fog.end = read_float("EndDepth", "Fog", 1500.0f);
        const int red = read_int("Red", "Fog", 200), green = read_int("Green", "Fog", 200),
                  blue = read_int("Blue", "Fog", 200);
        // Packs the parts as 0xRRGGBB. Each must lie within 0 to 255, since a larger one carries
        // into its neighbour: a green of 256 would add one to red.
        g_Fog.colour = static_cast<D3DCOLOR>(red * 65536 + green * 256 + blue);
        g_FogRead = true;
    }
    return g_Fog;
}

// The background material takes the colour as its ambient and diffuse colour.
void set_background_material_colour(D3DCOLOR colour)
{
    c_material* bg = d3d_background_material();
    if (!bg)
        return;
    // Each byte is shifted down and scaled to the material's 0 to 1 range: 0xC8 is 200 and becomes
    // about 0.784.
    const float red = static_cast<float>((colour >> 16) & 0xFF) * kColourScale;
    const float green = static_cast<float>((colour >> 8) & 0xFF) * kColourScale;
    const float blue = static_cast<float>(colour & 0xFF) * kColourScale;
    bg->material.ambient.r = bg->material.diffuse.r = red;
    bg->material.ambient.g = bg->material.diffuse.g = green;
    bg->material.ambient.b = bg->material.diffuse.b = blue;
    bg->changed = 1;
    bg->Commit();
}

// The current viewport's background becomes the background material.
void set_viewport_background()
{
    c_material* bg = d3d_background_material();
    c_viewport* vp = d3d_get_viewport(d3d_current_viewport);
    // Without a background material or a current viewport nothing is changed, so callers need not
    // test for either.
    if (bg && vp)
        vp->set_background(bg->handle);
}

// Fog enable as given, the other fog states with the device's fog values, the background.
void send_fog_states(int enable)
{
    d3d_device.set_fog_enable(enable);
    d3d_device.set_fog_color(d3d_device.fog_color);
    d3d_device.set_fog_density(d3d_device.fog_density);
    d3d_device.set_fog_start(d3d_device.fog_start);
    d3d_device.set_fog_end(d3d_device.fog_end);
    d3d_device.set_fog_mode(d3d_device.fog_mode);
    set_viewport_background();
}

// Fog, background material and viewport change together, so that the fogged distance and the
// background behind it keep one colour.
void apply_fog_colour(D3DCOLOR colour)
{
    g_FogColour = colour;
    d3d_device.set_fog_color(colour);
    set_background_material_colour(colour);
    set_viewport_background();
}

bool is_player(int index)
{
    // The first test matters while there is no player: a g_player_object of -1 would otherwise
    // match an index of -1.
    return index >= 0 && index == g_player_object;
}

// The state in which the finish counts: racing, 7 or 8.
bool finish_counts_in_state()
{
    return g_GameState == GS_RACING || g_GameState == kGameStateSeven || g_GameState == GS_REFUSED;
}

void no_action(int)
{
}

// The limit is a template argument because a handler receives only an object index; each limit
// thus gets a function of its own that fits the table. The index is ignored, so the limit changes
// whichever object set the trigger off.
template <int Limit>
void speed_zone(int)
{
    g_SpeedLimit = Limit;
}

void toggle_trigger_action(int)
{
    // One trigger both starts and ends the action. While it is active a further crossing only
    // raises the done flag, leaving the action itself to finish, so it is not added twice.
    if (g_TriggerActionActive == 0)
        add_game_action(9, trigger_action_start, trigger_action_command, trigger_action_end);
    else
        g_TriggerActionDone = 1;
}

void player_flag(int index)
{
    if (is_player(index))
        g_PlayerTriggerFlag = 1;
}

void start_line(int)
{
    // Works once per arming: the flag is cleared below, so crossing the line again on later laps
    // does not restart the track time. The lap timer is restarted by finish_line instead.
    if (g_LapState.start_armed == 0)
        return;
    clock_start_timer(kLapTimer);
    clock_start_timer(kChaseTimer);
    start_player_track_time();
    seam_start_racer_timers();
    g_LapState.start_armed = 0;
}

void player_finished(int index)
{
    RaceResult& r = g_RaceResult;
    write_debug_log("car is finished\n");
    // The time must be stopped and stored first, since the record test below compares it; a time
    // equal to the record leaves the record alone.
    r.track_time = stop_player_track_time();
    if (g_RaceInfo.ghost_car)
        ghost_car_finish();
    if (r.track_time < r.race_record)
        r.race_record = r.track_time;
    set_game_state(GS_PLAYER_FINISHED);
    main_objects[index].m_drawn = 1;
    g_PlayerFinished = 1;
    // Places count from 0, so the last place equals the number of opponents: with 5 opponents the
    // position is held to 5 at most.
    r.position = std::min(r.position, get_nr_opponents());
}

void finish_line(int index)
{
    // Crossings outside these states, or before arm_finish has run, are ignored without touching
    // the lap count or the timer.
    if (!finish_counts_in_state() || g_LapState.finish_armed == 0)
        return;
    if (!crossed_forward(index)) {
        write_debug_log("car is trying to finish illegal\n");
        // After a backward crossing the line stays dead until the arming trigger is passed again,
        // so driving back and forth over it gains no laps. A forward crossing leaves the flag set.
        g_LapState.finish_armed = 0;
        return;
    }
    RaceResult& r = g_RaceResult;
    const int laps = g_RaceInfo.nr_laps;
    // Read before the timer is restarted below; afterwards the lap's time would be gone.
    g_LapState.last_lap_time = clock_get_timer(kLapTimer);
    // Tests the count as it was before this lap is added. A lap past kMaxLapTimes still counts
    // towards the finish but its time is not listed.
    if (g_PlayerLapCount >= 0 && g_PlayerLapCount < kMaxLapTimes)
        r.lap_times.push_back(g_LapState.last_lap_time);
    g_PlayerLapCount = std::clamp(g_PlayerLapCount + 1, 0, laps);
    // A lap record takes precedence over the other text. In a race of 3 laps text 40 is set when
    // the count reaches 2, unless that lap was also a record.
    if (g_LapState.last_lap_time < r.lap_record) {
        r.lap_record = g_LapState.last_lap_time;
        g_PendingOverlayText = 4;
    } else if (g_PlayerLapCount == laps - 1) {
        g_PendingOverlayText = 40;
    }
    clock_start_timer(kLapTimer);
    // The player's place is the race positions' (0 without opponents).
    r.position = player_info.race_position;
    // In sudden death one more place is lost with each lap. With 5 opponents, after lap 1 the
    // limit is 5 - 1 = 4, so place 5 is out and place 4 drives on; after lap 2 the limit is 3. The
    // lap count must already include the lap just ended.
    const bool out =
        g_RaceInfo.race_mode == gameini::QR_SUDDENDEATH && r.position > get_nr_opponents() - g_PlayerLapCount;
    if (g_PlayerLapCount < laps && !out)
        return;
    player_finished(index);
}

void arm_finish(int)
{
    g_LapState.finish_armed = 1;
}

void fog_pulse_setup(int index)
{
    if (!is_player(index))
        return;
    // Starts from pure blue; fog_pulse_step moves the colour on from here. An interval of 1 lets
    // each of its counted steps change the colour.
    g_FogPulse.red = 0;
    g_FogPulse.green = 0;
    g_FogPulse.blue = 255;
    d3d_device.set_fog_start(1000.0f);
    d3d_device.set_fog_end(3000.0f);
    g_FogPulse.interval = 1;
    g_FogPulse.counter = 0;
}

void fog_reset(int index)
{
    if (!is_player(index))
        return;
    // This sends the device's present colour and range again, so it has to come before the reset
    // values below, which would otherwise be overwritten in the device's states by nothing newer.
    send_fog_states(0);
    apply_fog_colour(kResetFogColour);
    d3d_device.set_fog_start(3.5f);
    d3d_device.set_fog_end(1000.0f);
    // Stops fog_pulse_step, which would otherwise recolour the fog that has just been reset.
    g_FogPulse.active = 0;
}

template <int Location>
void cop_radio(int)
{
    seam_cop_radio_set_location(Location);
}

template <int Message>
void arrow_message(int)
{
    race_overlay_send_message(Message);
}

void particles_on(int index)
{
    if (is_player(index))
        seam_particle_manager_switch(true);
}

void particles_off(int index)
{
    if (is_player(index))
        seam_particle_manager_switch(false);
}

void bridge(int index)
{
    seam_bridge_trigger(index);
}

template <int Room>
void reverb_zone(int index)
{
    // Rooms follow the player's car alone; other objects passing the trigger leave the sound as it
    // is.
    if (is_player(index) && seam_sound_3d_running())
        seam_set_room_type(Room);
}

// The handler of every trigger number; null where a chunk's trigger does nothing.
const track_trigger_handler kHandlers[kTriggerCount] = {
    nullptr,          nullptr,          nullptr,          no_action,             // 0-3
    speed_zone<50>,   speed_zone<70>,   speed_zone<100>,  toggle_trigger_action, // 4-7
    speed_zone<120>,  player_flag,      nullptr,          nullptr,               // 8-11
    nullptr,          start_line,       finish_line,      arm_finish,            // 12-15
    fog_pulse_setup,  fog_reset,        nullptr,          nullptr,               // 16-19
    nullptr,          nullptr,          nullptr,          nullptr,               // 20-23
    nullptr,          nullptr,          nullptr,          nullptr,               // 24-27
    nullptr,          nullptr,          nullptr,          nullptr,               // 28-31
    nullptr,          nullptr,          nullptr,          nullptr,               // 32-35
    nullptr,          nullptr,          nullptr,          nullptr,               // 36-39
    nullptr,          nullptr,          nullptr,          nullptr,               // 40-43
    nullptr,          nullptr,          nullptr,          nullptr,               // 44-47
    cop_radio<48>,    cop_radio<49>,    cop_radio<50>,    cop_radio<51>,         // 48-51
    cop_radio<52>,    cop_radio<53>,    cop_radio<54>,    cop_radio<55>,         // 52-55
    cop_radio<56>,    cop_radio<57>,    arrow_message<0>, arrow_message<1>,      // 56-59
    arrow_message<2>, arrow_message<3>, nullptr,          nullptr,               // 60-63
    nullptr,          nullptr,          nullptr,          nullptr,               // 64-67
    nullptr,          particles_on,     particles_off,    bridge,                // 68-71
    reverb_zone<0>,   reverb_zone<8>,   reverb_zone<10>,  reverb_zone<9>,        // 72-75
    reverb_zone<5>,   reverb_zone<4>,   reverb_zone<7>,                          // 76-78
};

// The first chunk in road order carrying the trigger, or -1.
int first_chunk_with(int trigger)
{
    const int n = g_road.chunk_count();
    for (int c = 0; c < n; ++c) {
        const c_chunk& chunk = g_road.chunk(c);
        // A chunk carries up to two triggers, and either slot may hold the number; where several
        // chunks carry it, the lowest chunk number wins.
        if (chunk.m_triggers[0] == trigger || chunk.m_triggers[1] == trigger)
            return c;
    }
    return -1;
}

} // namespace

track_trigger_handler get_trigger_handler(int trigger)
{
    // Gives null both for a number outside the table and for one without a handler, so the caller
    // must test the result before calling it.
    if (trigger < 0 || trigger >= kTriggerCount)
        return nullptr;
    return kHandlers[trigger];
}

void init_all_triggers()
{
    // Null entries are handed over as well, so that each number in the table's range gets this
    // table's setting.
    for (int t = 0; t < kTriggerCount; ++t)
        rceng_set_trigger_handler(t, kHandlers[t]);
    add_game_action(5, nullptr, fog_pulse_step, nullptr);
    add_game_action(13, nullptr, never_ending_action, nullptr);
    // The limit that holds until the first speed zone is passed.
    g_SpeedLimit = 70;
}

int trigger_find_finish_position()
{
    const int c = first_chunk_with(kFinishTrigger);
    if (c < 0)
        fatal_error("(trigger_find_start_position) unable to find finish trigger in map");
    return c;
}

int trigger_find_start_position()
{
    const int c = first_chunk_with(kStartTrigger);
    if (c < 0)
        fatal_error("(trigger_find_start_position) unable to find start trigger in map");
    // The start lies one chunk before the trigger, so that a car setting off still crosses the
    // start line. The wrap covers a trigger in chunk 0, whose predecessor is the road's last
    // chunk.
    return rceng_wrap_chunk(c - 1);
}

void find_start_chunk()
{
    // A start chunk of 0 means none has been chosen; another value is kept and the road is not
    // searched.
    if (g_RaceInfo.start_chunk == 0)
        g_RaceInfo.start_chunk = trigger_find_start_position();
}

bool crossed_forward(int index)
{
    const c_obj_main& o = main_objects[index];
    // The road is a ring, so the step is wrapped and one of up to half the ring counts as forward.
    // With 400 chunks, going from 398 to 2 gives -396, wrapped to 4: forward. Going from 2 to 398
    // gives 396, more than 200: backward. An unchanged chunk gives 0 and is not a crossing.
    const int step = rceng_wrap_chunk(o.m_chunk - o.m_prev_chunk);
    return step >= 1 && step <= g_road.chunk_count() / 2;
}

void set_fog()
{
    const FogValues& f = fog_values();
    g_FogColour = f.colour;
    set_background_material_colour(g_FogColour);
    d3d_device.set_fog_enable(1);
    d3d_device.set_fog_color(g_FogColour);
    // Density and mode have no key in the stage file, so the device's own values are sent again.
    d3d_device.set_fog_density(d3d_device.fog_density);
    d3d_device.set_fog_start(f.start);
    d3d_device.set_fog_end(f.end);
    d3d_device.set_fog_mode(d3d_device.fog_mode);
    set_viewport_background();
}

void fog_off()
{
    // Only the enable changes; colour and range stay in the device, ready for fog to be turned on
    // again.
    send_fog_states(0);
}

void set_weather()
{
    if (!g_WeatherRead) {
        g_Weather.rain = read_int("EnableRain", "Weather", 0);
        g_Weather.snow = read_int("EnableSnow", "Weather", 0);
        g_Weather.rain_type = read_text("RainType", "Weather", "Rain");
        g_Weather.snow_type = read_text("SnowType", "Weather", "Snow");
        g_WeatherRead = true;
    }
    const D3DVECTOR offset{0.0f, 40.0f, 100.0f};
    if (g_Weather.rain != 0) {
        const int system = seam_create_weather_system(g_Weather.rain_type, 150, offset);
        // The system is created in either case, but joins the manager only while particles are
        // switched on.
        if (seam_particle_manager_particles_on())
            seam_particle_manager_add(system);
    }
    if (g_Weather.snow != 0) {
        const int system = seam_create_weather_system(g_Weather.snow_type, 200, offset);
        if (seam_particle_manager_particles_on())
            seam_particle_manager_add(system);
    }
}

int fog_pulse_step()
{
    const int p = g_player_object;
    if (g_FogPulse.active == 0 || p < 0 || !main_objects.get_used(p))
        return 0;
    const c_obj_main& o = main_objects[p];
    // Only progress along the road moves the colour. The chunk numbers are compared without
    // wrapping, so the passage from the last chunk to chunk 0 brings no step.
    if (o.m_chunk <= o.m_prev_chunk)
        return 0;
    if (++g_FogPulse.counter < g_FogPulse.interval)
        return 0;
    g_FogPulse.counter = 0;
    g_FogPulse.red += 5;
    g_FogPulse.green += 2;
    g_FogPulse.blue -= 5;
    // The parts run on past a byte and are cut only here. Blue falls from 255 to 0 in 51 steps;
    // the 52nd makes it -5, which the mask turns into 251, while red goes from 255 to 260 and
    // shows as 4.
    apply_fog_colour(static_cast<D3DCOLOR>(((g_FogPulse.red & 0xFF) << 16) | ((g_FogPulse.green & 0xFF) << 8) |
                                           (g_FogPulse.blue & 0xFF)));
    return 0;
}

void reset_track_triggers_for_tests()
{
    g_LapState = LapState();
    g_SpeedLimit = 0;
    g_PlayerTriggerFlag = 0;
    g_FogPulse = FogPulse();
    // Clearing this flag and the weather's makes the next use read the stage file again, so a test
    // can supply new values.
    g_FogRead = false;
    g_Fog = FogValues();
    g_FogColour = 0;
    g_WeatherRead = false;
    g_Weather = WeatherValues();
}
