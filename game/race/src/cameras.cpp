// The game camera set, the player's views, the per-frame camera step and the free
// developer camera.
#include "game/race/cameras.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/moving_sky.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_load.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_in_effects.hpp"
#include "plat/window.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

// Maps game camera numbers to engine camera slots and selects, moves and aims the active one.
// init_game_cameras has to run first: it fills the slots, reads the view lines and leaves camera 0
// active. The player's views share camera 0 and differ in offsets and field of view, while other
// numbers serve the finish, the game over and the free camera. handle_game_cameras does the
// frame's work in order: input, free movement, road chunk, camera update, view matrix, sky. The
// functions share the active number, followed object and view kind as globals.
int g_game_cameras[kGameCameras] = {};
int g_camera_chunks[kGameCameras] = {};
int g_active_camera = 0;
int g_active_chunk = 0;
// In order: the distance of one offset key step, the fraction of one zoom step, and the free
// camera's move step and turn step. In tweak mode the ini replaces these values.
float g_camera_tweak[4] = {0.5f, 0.1f, 0.5f, 0.1f};

CameraView g_camera_views[kGameCameras];
// The last number is the kind given to set_player_camera_kind; 16 selects view 0. The hold flags
// start at 0 and are copied from the view lines once those are read.
CameraAction g_camera_actions[kGameCameras] = {
    {0, "Camera1", 16}, {0, "Camera2", 5},  {0, "Camera3", 6},  {0, "Camera4", 7},  {0, "Camera5", 8},
    {0, "Camera6", 9},  {0, "Camera7", 10}, {0, "Camera8", 11}, {0, "Camera9", 12}, {0, "Camera10", 15},
};

int g_camera_object = -1;
int g_camera_kind = -1;
int g_camera_kind_before_hold = 0;
float g_player_camera_dampening[3] = {0.245f, 0.95f, 0.7f};
float g_FovTarget = 0.45375f;
// Divides the step in update_camera_fov, so a larger value makes the change slower; it must not be
// 0.
float g_FovRate = 1.0f;

int g_free_camera_attached = 1;
// Relative to g_free_camera_object while attached, a world position while detached. Switching the
// flag means converting this value too.
D3DVECTOR g_free_camera_offset{0.0f, 0.0f, 0.0f};
int g_free_camera_object = 0;

namespace {

constexpr int kMaxCameraIndex = 10;
// An engine slot number, not a game camera number. Game camera 7 is the eighth one added in
// init_game_cameras, which is slot 7 when slots count from zero, so the order of the additions
// there matters.
constexpr int kFreeEngineCamera = 7;
// Eight values: hold flag, position offset x, y, z, target offset x, y, z, and field of view. This
// default sits 28 above and 46.4 behind the car, looks at a point 10 above it and does not hold.
constexpr const char* kDefaultViewLine = "0,0,28,-46.4,0,10,0,0.375";

// Developer keys (virtual-key codes of the letters and the cursor block).
constexpr int kKeyA = 'A', kKeyI = 'I', kKeyJ = 'J', kKeyK = 'K', kKeyL = 'L', kKeyR = 'R', kKeyT = 'T', kKeyU = 'U',
              kKeyZ = 'Z';

int object3d_of(int main_object)
{
    return main_objects[main_object].m_object3d;
}

// An object not on the road (no car placed yet) counts as chunk 0.
int chunk_of(int main_object)
{
    const int chunk = main_objects[main_object].m_chunk;
    return chunk < 0 ? 0 : chunk;
}

bool key(int vk)
{
    return get_key_state(vk) != 0;
}

// No object (-1, no car placed yet): the world's origin.
D3DVECTOR object_position(int object3d)
{
    if (object3d < 0)
        return {0.0f, 0.0f, 0.0f};
    return d3d_get_object(object3d).position;
}

D3DVECTOR add(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

D3DVECTOR sub(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DVECTOR step(const D3DVECTOR& from, const D3DVECTOR& axis, float s)
{
    return {from.x + axis.x * s, from.y + axis.y * s, from.z + axis.z * s};
}

void set_projection()
{
    set_fov_projection(g_FovFactor);
}

void check_camera_index(const char* function, int n)
{
    // The limit is inclusive: 10 passes, and change_active_camera then turns it into camera 0.
    if (n < 0 || n > kMaxCameraIndex)
        fatal_error("(%s) illegal camera index(%d) max. (%d)\n", function, n, kMaxCameraIndex);
}

// Reads [CAMS] `key` of "Game Settings" and splits it; exactly `count` values or fatal.
void read_cams_line(const char* cams_key, int count)
{
    set_ini_filename(config_files().GetFileName("Game Settings").c_str());
    char text[200] = {};
    read_ini_string_setting("CAMS", cams_key, text, 200);
    if (text[0] == '\0')
        fatal_error(" %s(%d) : No (valid) ini settings for Cameras ", __FILE__, __LINE__);
    // The split values stay with the ini reader, and callers fetch them by position with
    // read_ini_float. They have to do so before the next line is read.
    if (get_ini_arguments_online(text, nullptr) != count)
        fatal_error("%s(%d) : Not the right number of args for cameras", __FILE__, __LINE__);
}

void read_tweak_values()
{
    const char* keys[] = {"0", "1", "2", "3"};
    for (int i = 0; i < 4; ++i) {
        read_cams_line(keys[i], 1);
        read_ini_float(0, &g_camera_tweak[i]);
    }
}

// The tweak keys move the active camera's position-lock offset. A camera without a
// position lock (the flight and game-over camera after the start flight) has no offset to
// move, so it is left alone.
void handle_offset_keys(c_camera& cam)
{
    if (cam.m_position_lock == 0)
        return;
    const float t = g_timer.get_frame_time();
    const D3DVECTOR mouse = seam_mouse_move();
    // Mouse travel becomes an angle in table units, and the mask wraps a negative or large one
    // into the sine and cosine tables.
    const int a = static_cast<int>(mouse.x * t * 3000.0f) & d3d_angle_mask;
    const D3DVECTOR o = cam.get_position_lock_offset();
    D3DVECTOR p;
    // Swings the offset around the vertical axis. Both results are computed from o, so the new x
    // does not leak into z.
    p.x = o.x * cos_table[a] - o.z * sin_table[a];
    p.z = o.x * sin_table[a] + o.z * cos_table[a];
    p.y = o.y + mouse.y * t * 1400.0f;
    if (key(kKeyI))
        p = {p.x * (1.0f + g_camera_tweak[1]), p.y * (1.0f + g_camera_tweak[1]), p.z * (1.0f + g_camera_tweak[1])};
    if (key(kKeyK))
        p = {p.x * (1.0f - g_camera_tweak[1]), p.y * (1.0f - g_camera_tweak[1]), p.z * (1.0f - g_camera_tweak[1])};
    if (key(kKeyJ))
        p.x -= g_camera_tweak[0];
    if (key(kKeyL))
        p.x += g_camera_tweak[0];
    if (key(kKeyA))
        p.y += g_camera_tweak[0];
    if (key(kKeyZ))
        p.y -= g_camera_tweak[0];
    // Comes after the move keys, so the loaded offset replaces their changes, and before T, so
    // that a save writes the offset now in effect.
    if (key(kKeyR))
        p = read_camera_tweak_offset();
    if (key(kKeyT)) {
        char text[200];
        std::snprintf(text, sizeof text, "%f,%f,%f", p.x, p.y, p.z);
        set_ini_filename(config_files().GetFileName("Game Settings").c_str());
        write_ini_string_setting("CAMS", "4", text);
    }
    cam.set_position_lock_offset(p.x, p.y, p.z);
}

void handle_view_actions()
{
    for (const CameraAction& action : g_camera_actions) {
        const bool active = seam_is_action_active(action.name);
        if (action.hold != 0) {
            // A hold view lasts as long as its action. The kind check makes the previous kind be
            // saved once, at the press; without it the next frame would save the held kind itself
            // and the release would have nothing to return to.
            if (active && g_camera_kind != action.kind) {
                g_camera_kind_before_hold = g_camera_kind;
                set_player_camera_kind(action.kind);
            } else if (!active && g_camera_kind == action.kind) {
                set_player_camera_kind(g_camera_kind_before_hold);
            }
        } else if (active) {
            // Repeats in each frame in which the action is active. If several actions are, the
            // later table entry decides.
            set_player_camera_kind(action.kind);
        }
    }
}

} // namespace

c_camera& game_camera(int n)
{
    return cameras[g_game_cameras[n]];
}

c_camera& active_camera()
{
    return game_camera(g_active_camera);
}

// ---- the game camera set ----

void init_game_cameras()
{
    // Done before the cameras are made, and in tweak mode alone, so a normal race does not need
    // these ini lines.
    if (g_RaceInfo.tweak_mode != 0)
        read_tweak_values();
    // Slot 0 is a placeholder until a camera is added. Number 2 gets no camera of its own, and
    // change_active_camera sends it to 0.
    for (int i = 0; i < kGameCameras; ++i) {
        g_game_cameras[i] = 0;
        g_camera_chunks[i] = 1;
    }
    write_debug_log("Calling 'init_cameras'\n");
    init_cameras(kGameCameras);
    write_debug_log("Calling 'init_player_camera'\n");
    init_player_camera();
    // Has to follow init_player_camera, which reads the view lines that hold comes from.
    for (int i = 0; i < kGameCameras; ++i)
        g_camera_actions[i].hold = g_camera_views[i].hold;
    write_debug_log("Calling 'init_start_camera'\n");
    g_game_cameras[1] = add_camera();
    write_debug_log("Calling 'init_temp_camera'\n");
    init_temp_camera(8);
    write_debug_log("Calling 'init_ai_cockpit_camera'\n");
    g_game_cameras[9] = add_camera();
    game_camera(9).set_position_lock(object3d_of(0), 0.0f, 13.5f, 0.0f);
    write_debug_log("Calling 'init_topview_camera'\n");
    init_topview_camera(3);
    write_debug_log("Calling 'init_tankstation_camera'\n");
    g_game_cameras[4] = add_camera();
    write_debug_log("Calling 'init_any_camera'\n");
    g_game_cameras[6] = add_camera();
    g_game_cameras[7] = add_camera();
    write_debug_log("Calling 'add_camera'\n");
    g_game_cameras[5] = add_camera();
    write_debug_log("Calling 'change_active_camera'\n");
    // Needs g_camera_object, which init_player_camera has set, to find the starting chunk.
    change_active_camera(0);
    write_debug_log("Exiting 'init_game_cameras'\n");
}

void change_active_camera(int n)
{
    check_camera_index("change_active_camera", n);
    // Both numbers mean the player camera. This path returns early and leaves the chunk values as
    // they are.
    if (n == 2 || n == kMaxCameraIndex) {
        g_active_camera = 0;
        return;
    }
    g_active_camera = n;
    // Starts the camera on the followed object's chunk; handle_game_cameras hands this value to
    // find_chunk and then stores the result in its place.
    const int chunk = chunk_of(g_camera_object);
    g_active_chunk = chunk;
    g_camera_chunks[n] = chunk;
    if (n == 5)
        game_camera(5).m_use_orientation_up = 0;
}

void init_temp_camera(int n)
{
    check_camera_index("init_temp_camera", n);
    g_game_cameras[n] = add_camera();
    const int o = object3d_of(0);
    c_camera& cam = game_camera(n);
    cam.set_position_lock(o, 0.0f, 30.0f, -90.0f);
    cam.set_target_lock(o, 0.0f, 0.0f, 0.0f);
}

void init_topview_camera(int n)
{
    check_camera_index("init_topview_camera", n);
    g_game_cameras[n] = add_camera();
    const int o = object3d_of(player_info.object);
    const D3DVECTOR p = object_position(o);
    c_camera& cam = game_camera(n);
    cam.set_position(p.x, p.y + 15.0f, p.z);
    cam.set_position_lock(o, 100.0f, 15.0f, 0.0f);
    cam.set_target_lock(o, 0.0f, 15.0f, 0.0f);
}

// ---- the player's views ----

void parse_camera_values(const std::string& text, int count, float* values)
{
    std::vector<std::string> tokens;
    CString::Tokenize(text, ",;", tokens);
    // On a wrong count the values are left untouched if the handler returns, so callers should
    // fill them beforehand. init_player_camera passes zeros, which makes such a line a view of
    // zeros.
    if (static_cast<int>(tokens.size()) != count) {
        GetAssertHandler()("tokens.Count() == a_Number", __FILE__, __LINE__, std::string());
        return;
    }
    for (int i = 0; i < count; ++i)
        values[i] = StringToFloat(tokens[static_cast<std::size_t>(i)]);
}

void init_player_camera()
{
    g_game_cameras[0] = add_camera();
    // Set before the view is selected below, because set_player_camera_view indexes main_objects
    // with it.
    g_camera_object = player_info.object;
    const int o = object3d_of(g_camera_object);
    c_camera& cam = game_camera(0);
    const D3DVECTOR p = object_position(o);
    cam.set_position(p.x, p.y + 15.0f, p.z);
    cam.set_position_lock(o, 0.0f, 20.0f, -150.0f);
    cam.set_target_lock(o, 0.0f, 10.0f, 0.0f);
    cam.update();
    cam.set_dampening(g_player_camera_dampening[0], g_player_camera_dampening[1], g_player_camera_dampening[2]);
    cam.m_use_orientation_up = 0;

    for (int n = 0; n < kGameCameras; ++n) {
        std::string line;
        {
            // The key is the view number, and the default line stands in for a missing one, so
            // views need not all be listed in the ini.
            CQuorSettings setting(std::to_string(n), "CAMERAS", kDefaultViewLine, "game.ini");
            line = setting.GetString();
        }
        float v[8] = {};
        parse_camera_values(line, 8, v);
        CameraView& view = g_camera_views[n];
        view.hold = v[0] != 0.0f ? 1 : 0;
        view.position_offset = {v[1], v[2], v[3]};
        view.target_offset = {v[4], v[5], v[6]};
        view.fov = v[7];
    }
    g_camera_kind = 16;
    set_player_camera_kind(16);
}

// Kinds 5 to 12 show views 1 to 8, so kind 7 shows view 3; 15 shows view 9, 16 view 0, and 14
// starts the free camera. Another number is remembered but leaves the picture as it is.
void set_player_camera_kind(int kind)
{
    g_camera_kind = kind;
    if (kind >= 5 && kind <= 12) {
        set_player_camera_view(kind - 4);
    } else if (kind == 15) {
        set_player_camera_view(9);
    } else if (kind == 16) {
        set_player_camera_view(0);
    } else if (kind == 14) {
        g_FovFactor = 0.375f;
        start_free_camera();
    }
}

int get_player_camera_kind()
{
    return g_camera_kind;
}

void set_player_camera_view(int n)
{
    const CameraView& view = g_camera_views[n];
    const int o = object3d_of(g_camera_object);
    // Factor and target are set together, so the new field of view applies at once;
    // update_camera_fov then finds them equal and has nothing to do.
    g_FovFactor = view.fov;
    g_FovTarget = view.fov;
    change_active_camera(0);
    c_camera& cam = game_camera(0);
    cam.m_use_orientation_up = 0;
    cam.set_target_lock(o, 0.0f, 10.0f, 0.0f);
    main_objects[g_camera_object].m_drawn = 1;
    seam_set_damaged_parts_active(g_camera_object, 1);
    cam.set_dampening(g_player_camera_dampening[0], g_player_camera_dampening[1], g_player_camera_dampening[2]);
    // These replace the general lock offsets with the view's own values.
    cam.set_position_lock_offset(view.position_offset.x, view.position_offset.y, view.position_offset.z);
    cam.set_target_lock_offset(view.target_offset.x, view.target_offset.y, view.target_offset.z);
    set_projection();
}

void set_player_camera_object(int n)
{
    g_camera_object = n;
    c_camera& cam = game_camera(0);
    // The locks still refer to the previous object, so they are dropped before the camera is
    // placed and locked to the new one.
    cam.clear_position_lock();
    cam.clear_target_lock();
    const int o = object3d_of(n);
    const D3DVECTOR p = object_position(o);
    cam.set_position(p.x, p.y + 15.0f, p.z);
    cam.set_position_lock(o, 0.0f, 20.0f, -150.0f);
    cam.set_target_lock(o, 0.0f, 10.0f, 0.0f);
    g_active_chunk = chunk_of(n);
    g_camera_chunks[0] = g_active_chunk;
    // Selects the current kind again, so a view's own offsets replace the general ones set above.
    set_player_camera_kind(g_camera_kind);
}

float get_player_camera_fov()
{
    // Mirrors the mapping in set_player_camera_kind, and the two must change together. Other
    // kinds, the free camera's 14 among them, report view 0.
    if (g_camera_kind >= 5 && g_camera_kind <= 12)
        return g_camera_views[g_camera_kind - 4].fov;
    if (g_camera_kind == 15)
        return g_camera_views[9].fov;
    return g_camera_views[0].fov;
}

void set_camera_fov_target(float factor)
{
    g_FovTarget = factor;
}

void update_camera_fov()
{
    if (g_FovTarget == g_FovFactor)
        return;
    // Covers a share of the remaining gap: with rate 1 and a frame of 0.02 s, going from 0.375 to
    // 0.45375 starts with a step of 0.001575, and the steps shrink as the gap does.
    g_FovFactor += g_timer.get_frame_time() * (g_FovTarget - g_FovFactor) / g_FovRate;
    set_projection();
}

void handle_game_cameras()
{
    // Outside the race the keys are ignored, but the active camera is still updated and shown
    // below.
    if (g_GameState == GS_RACING) {
        handle_view_actions();
        if (g_RaceInfo.tweak_mode != 0) {
            // Starting the free camera makes it active at once, so update_free_camera runs in this
            // same frame. If it still sees U down, it toggles the attachment and replaces the zero
            // offset that start_free_camera left.
            if (key(kKeyU))
                set_player_camera_kind(14);
            if (g_game_cameras[g_active_camera] != kFreeEngineCamera)
                handle_offset_keys(active_camera());
        }
    }
    // Runs before the chunk search and cam.update, so both already see the free camera's new
    // position.
    if (g_game_cameras[g_active_camera] == kFreeEngineCamera)
        update_free_camera();

    c_camera& cam = active_camera();
    // The search begins at the camera's last known chunk, which is kept per camera so that
    // switching back does not start from another camera's place.
    const int chunk =
        g_road.find_chunk(g_camera_chunks[g_active_camera], cam.m_position.x, cam.m_position.y, cam.m_position.z);
    g_active_chunk = chunk;
    g_camera_chunks[g_active_camera] = chunk;

    cam.update();

    D3DMATRIX view;
    // Has to follow cam.update, so the matrix shows this frame's position and target.
    d3d_look_at_matrix(view, cam.m_position, cam.m_look_at, cam.m_up, 0.0f);
    d3d_device.set_view_transform(view);

    const float dx = cam.m_look_at.x - cam.m_position.x;
    const float dz = cam.m_look_at.z - cam.m_position.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    float angle = 0.0f;
    // A camera looking straight up or down has no horizontal direction; the check avoids dividing
    // by zero and keeps the angle at 0.
    if (length > 0.0f)
        angle = std::atan2(dz / length, dx / length);
    // Shifts the angle so that looking along +z gives 0. Looking along +x gives minus a quarter
    // turn, which the mask below wraps to three quarters of the table.
    angle -= std::numbers::pi_v<float> / 2.0f;
    const int units = static_cast<int>(angle * d3d_table_size_f / (2.0f * std::numbers::pi_v<float>));
    update_moving_sky_position(cos_table[units & d3d_angle_mask]);
}

// ---- the race's finish and game-over cameras ----

bool game_cameras_made()
{
    // The object is -1 until init_player_camera runs, so this also tells whether the player camera
    // was set up.
    return cameras.status() != 0 && g_camera_object >= 0;
}

void aim_finish_camera()
{
    const int player = player_info.object;
    const int o = object3d_of(player);
    // The camera stands 40 above the road point of the player's current chunk and does not move
    // along; the target lock alone follows the car.
    const D3DVECTOR p = g_road.chunk(chunk_of(player)).m_point;
    c_camera& cam = game_camera(5);
    cam.set_target_lock(o, 0.0f, 20.0f, 0.0f);
    cam.set_position(p.x, p.y + 40.0f, p.z);
    cam.update();
    change_active_camera(5);
}

D3DVECTOR aim_game_over_camera()
{
    const int o = object3d_of(player_info.object);
    // Takes over the offsets of the player's current view, so the game-over shot begins from that
    // same relative position and aim.
    const D3DVECTOR position = game_camera(0).get_position_lock_offset();
    const D3DVECTOR target = game_camera(0).get_target_lock_offset();
    c_camera& cam = game_camera(6);
    cam.set_position_lock(o, position.x, position.y, position.z);
    cam.set_target_lock(o, target.x, target.y, target.z);
    cam.update();
    change_active_camera(6);
    // Returned as the starting value for a caller that moves the camera through
    // set_game_over_camera_offset.
    return cam.get_position_lock_offset();
}

void set_game_over_camera_offset(const D3DVECTOR& offset)
{
    game_camera(6).set_position_lock_offset(offset.x, offset.y, offset.z);
}

// ---- the free developer camera ----

void start_free_camera()
{
    const c_camera& from = active_camera();
    // Copied by value, because the active camera may already be camera 7, which is cleared and
    // changed below.
    const D3DMATRIX orientation = from.m_orientation;
    const D3DVECTOR position = from.m_position;
    // A camera without such a lock, for instance the free camera itself, leaves the remembered
    // object in place.
    if (from.m_position_lock_object > 0)
        g_free_camera_object = from.m_position_lock_object;
    g_free_camera_offset = {0.0f, 0.0f, 0.0f};
    c_camera& cam = game_camera(7);
    cam.clear_position_lock();
    cam.clear_target_lock();
    cam.set_orientation(orientation);
    cam.set_position(position.x, position.y, position.z);
    cam.m_use_orientation_up = 1;
    cam.update();
    change_active_camera(7);
}

void update_free_camera()
{
    c_camera& cam = active_camera();
    const float s = g_camera_tweak[2];
    // Cut to whole table units, so a turn step below 1 does not rotate.
    const int r = static_cast<int>(g_camera_tweak[3]);

    if (key(kKeyU)) {
        // The release arrives through the window's messages.
        while (key(kKeyU))
            seam_pump_window_messages();
        // The offset is converted along with the flag so that the camera stays where it is. With
        // the object at x 100 and the camera at x 130, it is 30 attached and 130 detached.
        g_free_camera_attached = g_free_camera_attached ? 0 : 1;
        if (g_free_camera_attached == 0)
            g_free_camera_offset = cam.m_position;
        else
            g_free_camera_offset = sub(cam.m_position, object_position(g_free_camera_object));
    }

    // The rows of the orientation are the camera's own axes, so the keys move it relative to where
    // it looks, not along the world's axes.
    D3DVECTOR right, up, forward;
    d3d_matrix_get_row0(right, cam.m_orientation);
    d3d_matrix_get_row1(up, cam.m_orientation);
    d3d_matrix_get_row2(forward, cam.m_orientation);
    D3DVECTOR offset = g_free_camera_offset;
    if (key(kKeyI))
        offset = step(g_free_camera_offset, forward, s);
    if (key(kKeyJ))
        offset = step(g_free_camera_offset, right, -s);
    if (key(kKeyK))
        offset = step(g_free_camera_offset, forward, -s);
    if (key(kKeyL))
        offset = step(g_free_camera_offset, right, s);
    if (key(kKeyA))
        offset = step(g_free_camera_offset, up, s);
    if (key(kKeyZ))
        offset = step(g_free_camera_offset, up, -s);

    // The turns below start from this orientation, so they replace one another: the last held key
    // in the table counts, and mouse movement overrides the keys.
    const D3DMATRIX taken = cam.m_orientation;
    struct Turn {
        int vk;
        void (*rotate)(D3DMATRIX&, int);
        int sign;
    };
    const Turn turns[] = {
        {plat::VK_PRIOR, d3d_matrix_rotate_x_units, 1},  {plat::VK_NEXT, d3d_matrix_rotate_x_units, -1},
        {plat::VK_HOME, d3d_matrix_rotate_y_units, 1},   {plat::VK_END, d3d_matrix_rotate_y_units, -1},
        {plat::VK_INSERT, d3d_matrix_rotate_z_units, 1}, {plat::VK_DELETE, d3d_matrix_rotate_z_units, -1},
    };
    for (const Turn& turn : turns) {
        if (!key(turn.vk))
            continue;
        D3DMATRIX rot, turned;
        turn.rotate(rot, turn.sign * r);
        d3d_matrix_multiply(turned, taken, rot);
        cam.set_orientation(turned);
    }
    const float t = g_timer.get_frame_time();
    const D3DVECTOR mouse = seam_mouse_move();
    const float yaw = mouse.x * t * 3000.0f;
    const float pitch = mouse.y * t * 1400.0f;
    if (yaw != 0.0f || pitch != 0.0f) {
        D3DMATRIX rx, ry, pitched, turned;
        // Pitch and yaw are cut to whole table units, so a movement smaller than one unit does not
        // turn the camera. Pitch is applied first, then yaw.
        d3d_matrix_rotate_x_units(rx, static_cast<int>(pitch));
        d3d_matrix_rotate_y_units(ry, -static_cast<int>(yaw));
        d3d_matrix_multiply(pitched, taken, rx);
        d3d_matrix_multiply(turned, pitched, ry);
        cam.set_orientation(turned);
    }

    g_free_camera_offset = offset;
    // While attached, the object's current position is added in each frame, which is what carries
    // the camera along with it.
    const D3DVECTOR at = g_free_camera_attached ? add(offset, object_position(g_free_camera_object)) : offset;
    cam.set_position(at.x, at.y, at.z);

    if (key(kKeyR)) {
        D3DMATRIX m = read_free_camera_pose();
        // The fourth row of the stored pose holds a world position. It is taken out so that the
        // orientation is a pure rotation, and turned into an offset when attached so that the next
        // frame keeps the camera there.
        const D3DVECTOR p{m._41, m._42, m._43};
        m._41 = m._42 = m._43 = 0.0f;
        g_free_camera_offset = g_free_camera_attached ? sub(p, object_position(g_free_camera_object)) : p;
        cam.set_orientation(m);
        cam.set_position(p.x, p.y, p.z);
    }
    if (key(kKeyT)) {
        D3DMATRIX m = cam.m_orientation;
        // Packs the position into the fourth row, the layout that the R key unpacks.
        m._41 = cam.m_position.x;
        m._42 = cam.m_position.y;
        m._43 = cam.m_position.z;
        write_free_camera_pose(m);
    }
}

D3DVECTOR read_camera_tweak_offset()
{
    // Key 4 is the line that the T key writes in handle_offset_keys, as three values.
    read_cams_line("4", 3);
    D3DVECTOR p;
    read_ini_float(0, &p.x);
    read_ini_float(1, &p.y);
    read_ini_float(2, &p.z);
    return p;
}

// Every row of the pose needs its four values: a short row would leave entries unset.
D3DMATRIX read_free_camera_pose()
{
    D3DMATRIX m;
    const char* keys[] = {"5", "6", "7", "8"};
    for (int row = 0; row < 4; ++row) {
        read_cams_line(keys[row], 4);
        for (int col = 0; col < 4; ++col)
            read_ini_float(col, &m.m(row, col));
    }
    return m;
}

void write_free_camera_pose(const D3DMATRIX& m)
{
    set_ini_filename(config_files().GetFileName("Game Settings").c_str());
    const char* keys[] = {"5", "6", "7", "8"};
    D3DMATRIX copy = m;
    for (int row = 0; row < 4; ++row) {
        char text[200];
        // Writes the four comma-separated values per row that read_cams_line insists on. %f keeps
        // six decimals, so a reloaded pose can differ slightly from the saved one.
        std::snprintf(text, sizeof text, "%f,%f,%f,%f", copy.m(row, 0), copy.m(row, 1), copy.m(row, 2), copy.m(row, 3));
        write_ini_string_setting("CAMS", keys[row], text);
    }
}

// Puts this module's globals back to their starting values, together with the start flight's state
// and the field of view factor. The engine's cameras and the dampening values are not touched, so
// init_game_cameras has to run again before a camera is used.
void reset_cameras_for_tests()
{
    for (int i = 0; i < kGameCameras; ++i) {
        g_game_cameras[i] = 0;
        g_camera_chunks[i] = 0;
        g_camera_views[i] = CameraView();
        g_camera_actions[i].hold = 0;
    }
    g_active_camera = 0;
    g_active_chunk = 0;
    g_camera_tweak[0] = 0.5f;
    g_camera_tweak[1] = 0.1f;
    g_camera_tweak[2] = 0.5f;
    g_camera_tweak[3] = 0.1f;
    g_camera_object = -1;
    g_camera_kind = -1;
    g_camera_kind_before_hold = 0;
    g_FovFactor = 0.375f;
    g_FovTarget = 0.45375f;
    g_FovRate = 1.0f;
    g_free_camera_attached = 1;
    g_free_camera_offset = {0.0f, 0.0f, 0.0f};
    g_free_camera_object = 0;
    g_path_camera_state = 0;
    g_path_camera_start_tick = 0;
}
