// The run script: a file that drives an unattended run of the game (tests, recordings).
//
// RUZI_RUN_SCRIPT names a text file of lines
//     frame_ms N        milliseconds the clock advances at each main-loop pump (default 20)
//     key T K down|up   at clock time T (ms) key K goes down or up; K is a letter, a digit
//                       or a decimal virtual-key code
//     quit N            WM_QUIT is posted before pass N's pump (passes count from 1)
//     drive             the player drives by itself: the game moves the player's car along
//                       the road each frame while driving is enabled (run_script_drive)
//     drive_aside T X   from clock time T (ms) the scripted driver aims X game units to the
//                       right of its lane's waypoint (negative: to the left; 0: back on the
//                       lane), so an unattended run can touch a rail and come back
//     sound_capture F   the sound layer renders its mix into the WAV file F at the script's
//                       clock instead of playing it (run_script_sound_capture)
//     draw_3d on|off    off: the 3D device draws nothing, the recording backend keeping no
//                       calls takes the rendering one's place (run_script_draw_3d), for a run
//                       that looks at no 3D picture, such as a long race whose result is read;
//                       on (the default) renders
//     draw_3d_off A B   from clock time A to clock time B (ms, A < B) the scenes the 3D
//                       device begins draw no primitives (run_script_draws_3d_now): the
//                       game runs as before, only the renderer's work is saved, for the
//                       stretches of a run whose pictures nothing reads; the frame still
//                       goes to the screen with whatever clears and blits put there
// Empty lines and lines starting with '#' or ';' are skipped. When the variable is unset
// nothing changes. A script installs a manual clock at 1000 ms that advances frame_ms at
// each main-loop pump and 1 ms at each key-state poll, so waits that poll without frames
// see time pass; key lines act on the window layer's key state once the clock reaches
// their time. A bad line is fatal with its number.
// While a script is installed, the screenshots the game's tweak mode writes (Backspace) get
// the script's clock as their write time, N ms of the clock standing N ms after the epoch
// (run_script_stamp_file): a test tells the presses that wrote them apart by the clock,
// which a stalled pass on a loaded machine does not move, instead of by real time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct RunScriptKey {
    std::uint64_t time_ms = 0;
    int vk = 0;
    bool down = false;
};

struct RunScriptAside {
    std::uint64_t time_ms = 0;
    float units = 0.0f;
};

struct RunScriptSpeed {
    std::uint64_t time_ms = 0;
    float kmh = 0.0f;
};

struct RunScriptStretch {
    std::uint64_t from_ms = 0, to_ms = 0; // from_ms <= clock < to_ms
};

struct RunScript {
    std::uint32_t frame_ms = 20;
    std::vector<RunScriptKey> keys; // in file order (stable by time when applied)
    std::optional<std::uint64_t> quit_pass;
    bool drive = false;
    std::vector<RunScriptAside> asides;        // by time (file order within one time)
    std::vector<RunScriptSpeed> speeds;        // by time (file order within one time)
    std::string sound_capture;                 // empty: play on the sound device
    bool draw_3d = true;                       // false: the 3D device draws nothing
    std::vector<RunScriptStretch> draw_3d_off; // stretches of the clock drawing no primitives
};

struct RunScriptError {
    int line = 0; // 1-based
    std::string text;
};

// Parses a script; on a bad line returns false and fills the error.
bool parse_run_script(std::string_view text, RunScript& out, RunScriptError& error);

// Installs a parsed script: a manual clock at 1000 ms, the key lines, the quit pass.
void install_run_script(const RunScript& script);
// Reads RUZI_RUN_SCRIPT: unset does nothing; an unreadable file or a bad line ends the
// process with code 1 and "run script <file> line <n>: <what>" on stderr.
void install_run_script_from_environment();
// Removes an installed script and puts the real clock back (tests).
void remove_run_script();
bool run_script_active();

// Hooks: the main loop calls the first before each pump of its messages (advances the
// clock, applies due keys, posts WM_QUIT on the quit pass); the key-state reader calls
// the second at each poll (1 ms, then due keys). Both do nothing without a script.
void run_script_main_loop_pump();
void run_script_key_poll();
// Passes counted so far (0 without a script).
std::uint64_t run_script_pass();
// True while an installed script has a drive line.
bool run_script_drive();
// How far to the right of its lane the scripted driver aims now: the units of the last
// drive_aside line whose time has come, 0 before the first and without a script.
float run_script_drive_aside();
// The km/h the scripted driver keeps to now: the last drive_speed line whose time has come;
// negative before the first and without a script (the driver's own speed).
float run_script_drive_speed();
// The file of an installed script's sound_capture line; empty when there is none.
std::string run_script_sound_capture();
// False while an installed script has a "draw_3d off" line; true otherwise.
bool run_script_draw_3d();
// False while the clock of an installed script stands in a stretch of one of its
// "draw_3d_off" lines; true otherwise (also without a script).
bool run_script_draws_3d_now();
// With a script installed, sets the write time of the file `name` (through the path
// resolver) to the script's clock, N ms of the clock as N ms after the epoch; false without
// a script or when the file's time cannot be set.
bool run_script_stamp_file(std::string_view name);

} // namespace plat
