// The vehicle tweak menus: widgets, the main, selection and tweak menus and their editing
// menus.
#include "game/cars/tweak_menus.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/obj_main.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/player_info.hpp"
#include "physics/vehicle.hpp"
#include "plat/bytes.hpp"
#include "plat/path.hpp"
#include "plat/window.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// Draws text menus over the running game and lets the user edit the vehicle dynamics records in
// place. The main menu leads to a selection menu, which picks the vehicle and copies records, and
// to a tweak menu, whose editing menus are lists of rows pointing straight into the current
// record. Every menu loops by itself: it pumps window messages, polls keys, changes a value and
// prints it again. The shared state in g_Tweak carries the chosen vehicle and a quit flag that
// makes all nested loops unwind. Edits stay in memory until saved, and reach the player's physics
// object only on leaving the main menu.
constexpr int kVkSpace = 0x20;
constexpr int kVkEscape = 0x1B;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
// Add and Subtract are the numeric keypad keys, not the plus and minus of the main keyboard.
constexpr int kVkAdd = 0x6B;
constexpr int kVkSubtract = 0x6D;

constexpr int kCursorX = 0;
constexpr int kLabelX = 10;
constexpr int kValueX = 250;
constexpr int kFirstRowY = 40;
constexpr int kRowHeight = 20;
// The bottom text line, the same height as row 17 (40 + 20 * 17 = 380). It holds the restart note,
// so menu rows and their notes have to stay above it.
constexpr int kLastTextY = 380;
constexpr const char* kBlankLine = "                                                                                ";

// State shared by all menus. The selection menu's rows point at the five integers here, so an edit
// there takes effect at once. The default value is a usable start: vehicle 0, level 0, no quit and
// no custom pump.
struct TweakState {
    int vehicle = 0;
    int source_vehicle = 0;
    int target_vehicle = 0;
    int source_level = 0;
    int target_level = 0;
    // Once set, it stays set until open_tweak_main_menu clears it; meanwhile no key is reported
    // and every menu loop ends.
    bool quit = false;
    // Replaces the normal message handling when not null; it returns true to ask the menus to
    // close.
    TweakMenuPump pump = nullptr;
};
TweakState g_Tweak;

bool default_tweak_pump()
{
    return handle_win_messages() != 0;
}

// One turn of a waiting loop: the window's messages. A WM_QUIT seen here closes the menus;
// it is posted again so that the main loop ends the program as it would have.
void pump()
{
    // Returning early keeps the quit message from being posted again by each nested loop that is
    // still unwinding.
    if (g_Tweak.quit)
        return;
    g_Tweak.quit = g_Tweak.pump != nullptr ? g_Tweak.pump() : default_tweak_pump();
    if (g_Tweak.quit)
        plat::post_quit_message(0);
}

bool key_down(int vk)
{
    return get_key_state(vk) != 0;
}

// True once per press: when the key is down, waits until it is released.
bool pressed(int vk)
{
    // After a quit no key counts as pressed, so the menus see no further input while they close.
    if (g_Tweak.quit || !key_down(vk))
        return false;
    // Waiting for the release gives one action per press, with no auto-repeat, and the action
    // follows when the key comes up. Messages must be pumped here, or the key state might never
    // change and the loop would not end. A quit during the wait ends it too, and the press is
    // still reported.
    while (!g_Tweak.quit && key_down(vk))
        pump();
    return true;
}

void say(int x, int y, const std::string& text)
{
    // The text goes through "%s" so that a percent sign in a label is printed and not read as a
    // format.
    print_text(0, x, y, "%s", text.c_str());
}

int row_y(int row)
{
    // Row 0 is at y 40 and row 3 at 40 + 20 * 3 = 100; the title stands above the rows at y 0.
    return kFirstRowY + kRowHeight * row;
}

void clear_row(int y)
{
    // Old text is removed by printing spaces over it from the left edge, which takes the cursor
    // column with it.
    say(0, y, kBlankLine);
}

void clear_text_area()
{
    // Steps from 0 to 380 by 20, which covers the title line, all rows and the note line. The note
    // is printed afterwards because its own line has just been blanked.
    for (int y = 0; y <= kLastTextY; y += kRowHeight)
        clear_row(y);
    say(kLabelX, kLastTextY, "Menu items signed with a * need a restart after change");
}

int player_level()
{
    // The result indexes the per-level arrays of a record, so a level outside the range is pulled
    // to the nearest valid one instead of reading past the array.
    return std::clamp(get_car_upgrade_level(player_info.car_type), 0, kUpgradeLevels - 1);
}

// Gives the record itself and not a copy: the editing menus keep pointers into it, and writing
// through them changes the data that is saved.
vehicle_dynamics_data& current_record()
{
    return get_vehicle_dynamics(g_Tweak.vehicle);
}

// Every record's maximum speed and maximum RPM usable again after edits.
void correct_all_records()
{
    for (int n = 0; n < kVehicleDynamicsCount; ++n)
        correct_levels(g_VehicleDynamics[static_cast<std::size_t>(n)], FormatString("VDYNS\\VDYNS%d.DAT", n));
}

// ---- Widgets ---------------------------------------------------------------------------

// Blocking selection over n rows at y 40 + 20 i: the row picked with Space, -1 on Escape.
int menu_selection(int n)
{
    int row = 0;
    for (;;) {
        say(kCursorX, row_y(row), ">");
        // The cursor is drawn before the messages are handled, so it is visible from the first
        // turn. The quit test follows directly, so that a closing window gives the same -1 as
        // Escape.
        pump();
        if (g_Tweak.quit)
            return -1;
        if (pressed(kVkUp)) {
            say(kCursorX, row_y(row), " ");
            // Adding n before the modulo keeps the value from going negative: with 6 rows, Up on
            // row 0 gives (0 + 5) % 6 = 5, the last row. Down on row 5 gives 6 % 6 = 0. n must be
            // above 0.
            row = (row + n - 1) % n;
        } else if (pressed(kVkDown)) {
            say(kCursorX, row_y(row), " ");
            row = (row + 1) % n;
        } else if (pressed(kVkSpace)) {
            return row;
        } else if (pressed(kVkEscape)) {
            return -1;
        }
    }
}

// One step of an editing menu: the cursor drawn at its row and moved by Up and Down; -1 on
// Escape, else the current row.
int menu_step(int& row, int n)
{
    // Unlike menu_selection this does not pump messages or block between keys, so the caller must
    // call pump() before each step and then handle the keys of the returned row itself.
    say(kCursorX, row_y(row), ">");
    if (g_Tweak.quit)
        return -1;
    if (pressed(kVkUp)) {
        say(kCursorX, row_y(row), " ");
        // The row is changed through the reference as well, so the caller already works on the new
        // row in this same turn.
        row = (row + n - 1) % n;
        say(kCursorX, row_y(row), ">");
    } else if (pressed(kVkDown)) {
        say(kCursorX, row_y(row), " ");
        row = (row + 1) % n;
        say(kCursorX, row_y(row), ">");
    } else if (pressed(kVkEscape)) {
        return -1;
    }
    return row;
}

// The key pressed on a value row: a step up or down, small or large, or R (reset).
struct EditKeys {
    bool acted = false;
    bool reset = false;
    // The code sets only -1, 0 or 1 here; the size of a large step is left to the caller, which
    // looks at the flag below.
    int steps = 0; // small steps (+1, -1) or large steps (+10, -10 as ten small ones)
    // Set by Left and Right. Integer edits then multiply by ten, while float edits use the row's
    // own large step.
    bool large = false;
};

// Reads at most one key per call, the first one found down in the order tested. Each test consumes
// its press by waiting for the release, so calling this twice in a turn would not see the same key
// again.
EditKeys edit_keys()
{
    EditKeys k;
    if (pressed(kVkAdd)) {
        k.acted = true;
        k.steps = 1;
    } else if (pressed(kVkSubtract)) {
        k.acted = true;
        k.steps = -1;
    } else if (pressed(kVkLeft)) {
        k.acted = true;
        k.steps = -1;
        k.large = true;
    } else if (pressed(kVkRight)) {
        k.acted = true;
        k.steps = 1;
        k.large = true;
    } else if (pressed('R')) {
        // For letters the virtual-key code equals the capital's character code, so no constant is
        // needed.
        k.acted = true;
        k.reset = true;
    }
    return k;
}

// Float edit: small and large steps, R to 0. True when the value changed.
bool float_edit(float& value, float small, float large)
{
    const EditKeys k = edit_keys();
    // Any edit key counts as a change, so R on a value that is already 0 also returns true. There
    // is no limit on the result: it may go negative or grow freely.
    if (!k.acted)
        return false;
    if (k.reset)
        value = 0.0f;
    else
        value += static_cast<float>(k.steps) * (k.large ? large : small);
    return true;
}

// Int edit: step and ten steps, R to 0, then limited to min..max in every call. True when
// the value changed.
bool int_edit(int& value, int step, int min, int max)
{
    // Kept so that the return value covers a correction by the clamp as well as a key press.
    const int before = value;
    const EditKeys k = edit_keys();
    if (k.reset)
        value = 0;
    else if (k.acted)
        value += k.steps * step * (k.large ? 10 : 1);
    // Runs without a key too, so a value that was out of range is corrected as soon as the cursor
    // stands on its row. A reset to 0 ends at min when min is above 0.
    value = std::clamp(value, min, max);
    return value != before;
}

// The player's upgrade package, stepped within 0..4; the dynamics are not re-applied.
bool level_edit()
{
    const EditKeys k = edit_keys();
    // The key has been consumed by now, so with no upgrades loaded the press is dropped without
    // effect.
    if (!k.acted || upgrade_manager.Count() == 0)
        return false;
    // The reset asks for a drop far larger than the number of levels, leaving
    // change_upgrade_package to stop at the lowest one.
    const int delta = k.reset ? -1000 : k.steps * (k.large ? 10 : 1);
    return change_upgrade_package(get_upgrade_package(player_info.car_type), kUpgradeLevels, false, delta);
}

// ---- Editing menus ---------------------------------------------------------------------

enum class RowKind { Float, Steer, Int, Level, Action, WheelSet, SpringAll };

// One line of an editing menu. It owns only its label; the pointers refer to values in a record or
// in g_Tweak, which must outlive the row. Only the fields its kind uses are filled in, the rest
// stay null or zero.
struct EditRow {
    std::string label;
    RowKind kind = RowKind::Float;
    float* value = nullptr;
    float small = 0.0f;
    float large = 0.0f;
    float* mirror = nullptr; // SpringAll: the rear value that follows the front one
    int* ivalue = nullptr;
    int min = 0;
    int max = 0;
    void (*action)() = nullptr;
    float* grip[4] = {}; // WheelSet: ParA..ParD of the axle's level
    // Index into kWheelSets, or -1 when the axle's four values match no preset. It lives in the
    // row and is not part of the record.
    int wheel_set = -1;
};

// The grip presets: ParA, ParB, ParC, ParD.
constexpr std::array<std::array<float, 4>, 10> kWheelSets{{
    {0.01f, 0.18f, 0.8f, 0.5f},
    {0.0f, 0.0f, 0.0f, 0.5f},
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.01f, 0.18f, 0.8f, 0.0f},
    {0.11f, 0.18f, 0.8f, 0.5f},
    {0.01f, 1.0f, 0.8f, 0.5f},
    {0.01f, -0.18f, 0.6f, 1.0f},
    {0.11f, 0.28f, 0.8f, 0.5f},
    {0.11f, 0.28f, 1.5f, 0.5f},
    {0.04f, 0.18f, 0.6f, 0.5f},
}};

// Compares exactly, which works for values written from the same table. One differing parameter is
// enough to reject a preset, and values that fit none give -1.
int matching_wheel_set(float* const (&grip)[4])
{
    for (std::size_t s = 0; s < kWheelSets.size(); ++s) {
        bool same = true;
        for (std::size_t p = 0; p < 4; ++p)
            same = same && *grip[p] == kWheelSets[s][p];
        if (same)
            return static_cast<int>(s);
    }
    return -1;
}

std::string value_text(const EditRow& r)
{
    switch (r.kind) {
    case RowKind::Float:
    case RowKind::SpringAll:
        // The spaces at the end wipe the digits left over when a shorter number replaces a longer
        // one, for example 99.5 after 100.5. The other kinds are padded for the same reason.
        return FormatString("%f      ", static_cast<double>(*r.value));
    case RowKind::Steer: {
        const float v = *r.value;
        // The shown angle grows by 0.3 degrees per unit and stops at 30: a value of 50 shows 15
        // degrees, while 100 and 140 both show 30. Only the display is limited; the stored value
        // is not.
        const float degrees = v >= 100.0f ? 30.0f : 0.3f * v;
        return FormatString("%f (%f deg)      ", static_cast<double>(v), static_cast<double>(degrees));
    }
    case RowKind::Int:
        return FormatString("%d   ", *r.ivalue);
    case RowKind::Level:
        return FormatString("%d   ", get_car_upgrade_level(player_info.car_type));
    case RowKind::WheelSet:
        return FormatString("%d   ", r.wheel_set);
    case RowKind::Action:
        // An action has no value to show, so the result is an empty text.
        break;
    }
    return {};
}

void draw_rows(const std::vector<EditRow>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = row_y(static_cast<int>(i));
        say(kLabelX, y, rows[i].label);
        // Labels are printed for all rows, but actions leave the value column alone, since a long
        // action label may run into it.
        if (rows[i].kind != RowKind::Action)
            say(kValueX, y, value_text(rows[i]));
    }
}

// The keys of the row under the cursor; true when a value changed.
bool handle_row(EditRow& r)
{
    switch (r.kind) {
    case RowKind::Float:
    case RowKind::Steer:
        return float_edit(*r.value, r.small, r.large);
    case RowKind::SpringAll: {
        // The front value takes the keys; the rear one is then set equal to it on every turn the
        // cursor stands here, whether or not a key was pressed.
        const bool changed = float_edit(*r.value, r.small, r.large);
        *r.mirror = *r.value;
        return changed;
    }
    case RowKind::Int:
        return int_edit(*r.ivalue, 1, r.min, r.max);
    case RowKind::Level:
        return level_edit();
    case RowKind::Action:
        // The press is tested first, so Space is consumed even when the row has no action. Running
        // an action counts as a change, which makes the caller print again.
        if (pressed(kVkSpace) && r.action != nullptr) {
            r.action();
            return true;
        }
        return false;
    case RowKind::WheelSet: {
        // Ten presets, so the limits are 0 and 9 and must follow the size of kWheelSets. The clamp
        // also turns -1 into 0, which makes the index used below valid.
        const bool changed = int_edit(r.wheel_set, 1, 0, 9);
        // All four parameters are written on every turn the cursor stands here, so the axle takes
        // the values of the preset shown in the row.
        for (std::size_t p = 0; p < 4; ++p)
            *r.grip[p] = kWheelSets[static_cast<std::size_t>(r.wheel_set)][p];
        return changed;
    }
    }
    return false;
}

// The kind stays Float, the default; callers that want Steer or SpringAll change it afterwards and
// reuse the pointer and steps set here. The value is held by address, so it must not be a
// temporary.
EditRow float_row(std::string label, float& value, float small, float large)
{
    EditRow r;
    r.label = std::move(label);
    r.value = &value;
    r.small = small;
    r.large = large;
    return r;
}

// The limits are inclusive and are applied on each turn the cursor is on the row, not just after a
// key.
EditRow int_row(std::string label, int& value, int min, int max)
{
    EditRow r;
    r.label = std::move(label);
    r.kind = RowKind::Int;
    r.ivalue = &value;
    r.min = min;
    r.max = max;
    return r;
}

EditRow action_row(std::string label, void (*action)())
{
    EditRow r;
    r.label = std::move(label);
    r.kind = RowKind::Action;
    r.action = action;
    return r;
}

// Does no range check; callers pass the result of player_level(), which is already limited.
float& at(vdyns::PerLevel& values, int level)
{
    return values[static_cast<std::size_t>(level)];
}

std::string sub_title(const char* name)
{
    // The vehicle and level are read once, when the menu opens. Neither can change while an
    // editing menu runs, because both are edited in the selection menu.
    return FormatString("%s - Current Vehicle : %i - Upgrade : %i", name, g_Tweak.vehicle, player_level());
}

// Runs an editing menu over its rows until Escape. `extra` draws what stands below the
// rows; `rebuild` (when given) makes the rows again after a change (the gearbox).
void run_edit_menu(const std::string& title, std::vector<EditRow> rows, void (*extra)() = nullptr,
                   std::vector<EditRow> (*rebuild)() = nullptr)
{
    // The area is cleared first because the previous menu's text would otherwise show between and
    // behind the new rows.
    clear_text_area();
    say(kLabelX, 0, title);
    draw_rows(rows);
    // Drawn once, on opening. What it prints is not refreshed when a value changes.
    if (extra != nullptr)
        extra();
    int row = 0;
    for (;;) {
        pump();
        // Escape and quit both end here. Escape undoes nothing: the edits were made directly in
        // the record.
        if (menu_step(row, static_cast<int>(rows.size())) < 0)
            break;
        EditRow& r = rows[static_cast<std::size_t>(row)];
        const bool changed = handle_row(r);
        // Integer and preset rows are printed on every turn, because handling them can alter the
        // value without a key. Float rows need it only after a change.
        if (r.kind == RowKind::Int || r.kind == RowKind::WheelSet || changed)
            say(kValueX, row_y(row), value_text(r));
        if (changed && rebuild != nullptr) {
            // This replaces the vector, so r refers to a destroyed row from here on and must not
            // be used again in this turn; that is why its value is printed before.
            rows = rebuild();
            draw_rows(rows);
            // Blanks rows that no longer exist. With 4 gears there are 5 rows, so the lines at y
            // 140, 160 and 180 are cleared. The limit suits the gearbox, whose longest list of 7
            // rows ends at y 160.
            for (int y = row_y(static_cast<int>(rows.size())); y <= 180; y += kRowHeight)
                clear_row(y);
            // Keeps the cursor on an existing row if the list became shorter.
            row = std::min(row, static_cast<int>(rows.size()) - 1);
        } else if (changed) {
            // All rows are drawn again, since several can show the same value: changing
            // "Stabilizer All" also alters the front and rear stabilizer rows.
            draw_rows(rows);
        }
    }
    // Done after the loop and not after each key, so that a value may pass through an unusable
    // state while it is being stepped.
    correct_all_records();
}

void general_menu()
{
    vehicle_dynamics_data& d = current_record();
    const int L = player_level();
    std::vector<EditRow> rows{
        float_row("Vehicle Mass *", d.mass, 50.0f, 500.0f),
        float_row("Center Of Mass:x *", d.center_of_mass[0], 0.05f, 0.5f),
        float_row("Center Of Mass:y *", d.center_of_mass[1], 0.05f, 0.5f),
        float_row("Center Of Mass:z *", d.center_of_mass[2], 0.05f, 0.5f),
        float_row("Max Steering Angle LO", d.max_steer_angle_low, 1.0f, 10.0f),
        float_row("Max Steering Angle HI", d.max_steer_angle_high, 1.0f, 10.0f),
        float_row("Body Extra Gravity *", d.body_extra_gravity, 0.1f, 1.0f),
        float_row("Front Brake Power", at(d.front_brake_power, L), 0.1f, 1.0f),
        float_row("Rear Brake Power", at(d.rear_brake_power, L), 0.1f, 1.0f),
        float_row("Handbrake Power", d.handbrake_power, 0.1f, 1.0f),
        float_row("Down Force Alpha Value", d.down_force_alpha, 0.1f, 1.0f),
        float_row("Down Force Beta Value", d.down_force_beta, 0.1f, 1.0f),
        float_row("Down Force Offset*", d.down_force_offset, 0.1f, 1.0f),
        float_row("Min wheel deviation :", at(d.min_wheel_deviation, L), 0.1f, 1.0f),
        float_row("Max wheel deviation :", at(d.max_wheel_deviation, L), 0.1f, 1.0f),
        float_row("Graphical wheel offset :", d.graphical_wheel_offset, 0.1f, 1.0f),
    };
    // These indices pick the two steering rows by their position in the list above, so inserting a
    // row before them means changing both numbers.
    rows[4].kind = RowKind::Steer;
    rows[5].kind = RowKind::Steer;
    run_edit_menu(sub_title("General Vehicle Data"), std::move(rows));
}

void engine_notes()
{
    float accepted = 0.0f;
    // The tests run from left to right and must stay in this order: the index is checked against
    // both ends before the object is fetched. With no object, or one whose physics is not a
    // VehicleObject, the speed shown is 0.
    if (player_info.object >= 0 && main_objects.status() == 1 && player_info.object < main_objects.size())
        if (const auto* v = dynamic_cast<const VehicleObject*>(main_objects[player_info.object].m_physics))
            accepted = v->GetAbsoluteMaxSpeed();
    // The nine engine rows use 0 to 8, so the notes start at row 10 and leave one line free.
    say(kLabelX, row_y(10), "NOTE: 0 < DHSR < DLSR < 1");
    say(kLabelX, row_y(11), "NOTE: 0 < SStartCR < SEndCR < 1");
    say(kLabelX, row_y(12), FormatString("Absolute maximum speed : %f", static_cast<double>(accepted)));
}

void engine_menu()
{
    vehicle_dynamics_data& d = current_record();
    const int L = player_level();
    run_edit_menu(sub_title("Vehicle Engine Data"),
                  {
                      float_row("Engine Horsepowers", at(d.engine_hp, L), 5.0f, 50.0f),
                      float_row("Maximum RPM", at(d.max_rpm, L), 50.0f, 500.0f),
                      float_row("Minimum RPM", at(d.min_rpm, L), 50.0f, 500.0f),
                      float_row("Maximum Speed *", at(d.max_speed, L), 5.0f, 50.0f),
                      float_row("Axle Ratio", at(d.axle_ratio, L), 0.1f, 1.0f),
                      float_row("Drive Low Speed Ratio ", d.drive_low_speed_ratio, 0.01f, 0.1f),
                      float_row("Drive High Speed Ratio ", d.drive_high_speed_ratio, 0.01f, 0.1f),
                      float_row("Speed Start Change Ratio ", d.speed_start_change_ratio, 0.01f, 0.1f),
                      float_row("Speed End Change Ratio ", d.speed_end_change_ratio, 0.01f, 0.1f),
                  },
                  &engine_notes);
}

// Serves both as the first list and as the rebuild step, since the number of ratio rows depends on
// the gear count being edited. The ratios of gears beyond the count are hidden, not erased, and
// return when the count is raised.
std::vector<EditRow> gearbox_rows()
{
    vehicle_dynamics_data& d = current_record();
    const int L = player_level();
    int& gears = d.number_of_gears[static_cast<std::size_t>(L)];
    std::vector<EditRow> rows{int_row("Number Of Gears", gears, 0, vdyns::kGearsPerLevel)};
    // The stored count may be out of range before the row's own clamp has run, and it must not
    // lead past the ratio array.
    const int shown = std::clamp(gears, 0, vdyns::kGearsPerLevel);
    for (int g = 0; g < shown; ++g)
        rows.push_back(float_row(FormatString("Gear Ratio %d", g + 1),
                                 d.gear_ratio[static_cast<std::size_t>(L)][static_cast<std::size_t>(g)], 0.1f, 1.0f));
    return rows;
}

void gearbox_menu()
{
    run_edit_menu(sub_title("Vehicle Gearbox Data"), gearbox_rows(), nullptr, &gearbox_rows);
}

EditRow wheel_set_row(std::string label, float& a, float& b, float& c, float& d)
{
    EditRow r;
    r.label = std::move(label);
    r.kind = RowKind::WheelSet;
    r.grip[0] = &a;
    r.grip[1] = &b;
    r.grip[2] = &c;
    r.grip[3] = &d;
    // Must come after the four pointers are set, because the search reads the record through them.
    r.wheel_set = matching_wheel_set(r.grip);
    return r;
}

void wheel_menu()
{
    vehicle_dynamics_data& d = current_record();
    const int L = player_level();
    run_edit_menu(sub_title("Vehicle Wheel Data"),
                  {
                      wheel_set_row("Front Wheel Set", at(d.front_par_a, L), at(d.front_par_b, L), at(d.front_par_c, L),
                                    at(d.front_par_d, L)),
                      float_row("Front Wheel Factor", at(d.front_factor, L), 0.01f, 0.1f),
                      wheel_set_row("Rear Wheel Set", at(d.rear_par_a, L), at(d.rear_par_b, L), at(d.rear_par_c, L),
                                    at(d.rear_par_d, L)),
                      float_row("Rear Wheel Factor", at(d.rear_factor, L), 0.01f, 0.1f),
                      float_row("Wheel Radius", d.wheel_radius, 0.1f, 1.0f),
                  });
}

EditRow spring_all_row(std::string label, float& front, float& rear)
{
    // Built as a float row on the front value, so the number shown is the front one even when the
    // rear differs.
    EditRow r = float_row(std::move(label), front, 500.0f, 5000.0f);
    r.kind = RowKind::SpringAll;
    r.mirror = &rear;
    return r;
}

void suspension_menu()
{
    vehicle_dynamics_data& d = current_record();
    const int L = player_level();
    run_edit_menu(sub_title("Vehicle Suspension Data"),
                  {
                      float_row("Wheelspring Constant Front", at(d.front_spring, L), 500.0f, 5000.0f),
                      float_row("Wheelspring Dampening Front", at(d.front_dampening, L), 500.0f, 5000.0f),
                      float_row("Stabilizer Front", at(d.front_stabilizer, L), 500.0f, 5000.0f),
                      float_row("Wheelspring Constant Rear", at(d.rear_spring, L), 500.0f, 5000.0f),
                      float_row("Wheelspring Dampening Rear", at(d.rear_dampening, L), 500.0f, 5000.0f),
                      float_row("Stabilizer Rear", at(d.rear_stabilizer, L), 500.0f, 5000.0f),
                      spring_all_row("Wheelspring Constant All", at(d.front_spring, L), at(d.rear_spring, L)),
                      spring_all_row("Wheelspring Dampening All", at(d.front_dampening, L), at(d.rear_dampening, L)),
                      spring_all_row("Stabilizer All", at(d.front_stabilizer, L), at(d.rear_stabilizer, L)),
                  });
}

void clip_notes()
{
    // The clip menu has 16 rows, 0 to 15, so this is the first free line, at y 360 and just above
    // the restart note.
    say(kLabelX, row_y(16), "NB: Rot intertia is same for all upgrades");
}

void clip_menu()
{
    vehicle_dynamics_data& d = current_record();
    const int L = player_level();
    vdyns::ClipLimits& rc = d.rotation_clip[static_cast<std::size_t>(L)];
    vdyns::ClipLimits& tc = d.translation_clip[static_cast<std::size_t>(L)];
    // Entry 0 is edited whatever the player's upgrade level is, unlike the clip limits above,
    // which belong to that level.
    std::array<float, 3>& inertia = d.rotational_inertia[0];
    run_edit_menu(sub_title("Clip Data"),
                  {
                      float_row("Rotational speed clip X :", rc.speed[0], 0.1f, 1.0f),
                      float_row("Rotational speed clip Y :", rc.speed[1], 0.1f, 1.0f),
                      float_row("Rotational speed clip Z : ", rc.speed[2], 0.1f, 1.0f),
                      float_row("Rotational acceleration clip X :", rc.accel[0], 0.0005f, 0.005f),
                      float_row("Rotational acceleration clip Y :", rc.accel[1], 0.0005f, 0.005f),
                      float_row("Rotational acceleration clip Z :", rc.accel[2], 0.0005f, 0.005f),
                      float_row("Translational speed clip X :", tc.speed[0], 0.5f, 5.0f),
                      float_row("Translational speed clip Y :", tc.speed[1], 0.5f, 5.0f),
                      float_row("Translational speed clip Z :", tc.speed[2], 0.5f, 5.0f),
                      float_row("Translational acceleration clip X :", tc.accel[0], 0.1f, 1.0f),
                      float_row("Translational acceleration clip Y :", tc.accel[1], 0.1f, 1.0f),
                      float_row("Translational acceleration clip Z :", tc.accel[2], 0.1f, 1.0f),
                      float_row("Rotational Inertia X:", inertia[0], 10.0f, 100.0f),
                      float_row("Rotational Inertia Y:", inertia[1], 10.0f, 100.0f),
                      float_row("Rotational Inertia Z:", inertia[2], 10.0f, 100.0f),
                      float_row("Wheel Stable Position (0.0 = reset):", d.stable_wheel_position, 0.1f, 1.0f),
                  },
                  &clip_notes);
}

// ---- Selection menu actions ------------------------------------------------------------

void copy_to_single_vehicle()
{
    // Copies the whole record with all its levels. With the same source and target it changes
    // nothing.
    get_vehicle_dynamics(g_Tweak.target_vehicle) = get_vehicle_dynamics(g_Tweak.source_vehicle);
}

void copy_to_all()
{
    // A copy by value, so that the source is not a reference into the array that fill overwrites.
    const vehicle_dynamics_data source = get_vehicle_dynamics(g_Tweak.source_vehicle);
    g_VehicleDynamics.fill(source);
}

// Works inside the current vehicle's record; the source and target vehicle rows play no part.
// Values without a level, such as mass, are left alone.
void copy_level_to_level()
{
    vehicle_dynamics_data& d = current_record();
    const auto s = static_cast<std::size_t>(std::clamp(g_Tweak.source_level, 0, kUpgradeLevels - 1));
    const auto t = static_cast<std::size_t>(std::clamp(g_Tweak.target_level, 0, kUpgradeLevels - 1));
    d.rotation_clip[t] = d.rotation_clip[s];
    d.translation_clip[t] = d.translation_clip[s];
    d.number_of_gears[t] = d.number_of_gears[s];
    d.gear_ratio[t] = d.gear_ratio[s];
    // The per-level values are listed by hand, so a new PerLevel field has to be added here or it
    // will be left out of the copy.
    for (vdyns::PerLevel* v :
         {&d.front_brake_power,  &d.rear_brake_power,  &d.engine_hp,      &d.max_rpm,         &d.min_rpm,
          &d.max_speed,          &d.front_drive_share, &d.axle_ratio,     &d.front_par_a,     &d.front_par_b,
          &d.front_par_c,        &d.front_par_d,       &d.front_factor,   &d.rear_par_a,      &d.rear_par_b,
          &d.rear_par_c,         &d.rear_par_d,        &d.rear_factor,    &d.front_spring,    &d.front_dampening,
          &d.front_stabilizer,   &d.rear_spring,       &d.rear_dampening, &d.rear_stabilizer, &d.min_wheel_deviation,
          &d.max_wheel_deviation})
        (*v)[t] = (*v)[s];
}

// ---- The main menu's items -------------------------------------------------------------

int player_dynamics_type()
{
    return player_info.controls.m_DynamicsType;
}

void copy_to_player_vehicle(int type)
{
    const int o = player_info.object;
    // Without a live player object there is nothing to update, and the call quietly does nothing.
    // The range test comes before get_used, which takes the index.
    if (o < 0 || main_objects.status() != 1 || o >= main_objects.size() || !main_objects.get_used(o))
        return;
    // The player's type may be passed unlimited, so it is checked here and an invalid one is
    // ignored.
    if (type >= 0 && type < kVehicleDynamicsCount)
        copy_vehicle_dynamics_to_physics(o, type);
}

void leave_tweak_menu()
{
    // Applies the record only when the selected vehicle is the type the player drives. With
    // vehicle 3 selected and a player of type 5, the edits stay in the table and the player's car
    // is not touched.
    if (g_Tweak.vehicle == player_dynamics_type())
        copy_to_player_vehicle(g_Tweak.vehicle);
}

} // namespace

int get_tweak_vehicle()
{
    return g_Tweak.vehicle;
}

void set_tweak_vehicle(int vehicle)
{
    // Out-of-range requests are moved to the nearest record, because the number is later used to
    // pick one.
    g_Tweak.vehicle = std::clamp(vehicle, 0, kVehicleDynamicsCount - 1);
}

void set_tweak_menu_pump(TweakMenuPump pump)
{
    // Passing null restores the default handling of window messages.
    g_Tweak.pump = pump;
}

void reset_tweak_menus_for_tests()
{
    const TweakMenuPump pump = g_Tweak.pump;
    // The assignment resets every field including the pump, so the pump is saved before and put
    // back after.
    g_Tweak = TweakState{};
    g_Tweak.pump = pump;
}

void tweak_vehicle_select_menu()
{
    // Has its own loop instead of using run_edit_menu, since the title shows the vehicle number
    // that row 0 edits. The integer rows point into g_Tweak, so the copy actions find the chosen
    // numbers there.
    std::vector<EditRow> rows{
        int_row("Vehicle Index", g_Tweak.vehicle, 0, kVehicleDynamicsCount - 1),
        EditRow{},
        int_row("Source Vehicle", g_Tweak.source_vehicle, 0, kVehicleDynamicsCount - 1),
        int_row("Target Vehicle", g_Tweak.target_vehicle, 0, kVehicleDynamicsCount - 1),
        action_row("Copy To Single Vehicle", &copy_to_single_vehicle),
        action_row("Copy To All", &copy_to_all),
        int_row("Source Upgrade level", g_Tweak.source_level, 0, kUpgradeLevels - 1),
        int_row("Target Upgrade level", g_Tweak.target_level, 0, kUpgradeLevels - 1),
        action_row("Copy source upgrade level to target upgrade level", &copy_level_to_level),
    };
    // The empty row placed above is completed here. It must get its kind before the first draw: as
    // a Float row it would be read through a null pointer.
    rows[1].label = "Upgrade Level";
    rows[1].kind = RowKind::Level;
    // A function and not a fixed text, so that each call picks up the vehicle number of that
    // moment.
    const auto title = [] { return FormatString("Vehicle Selection Menu - Current Vehicle : %i", g_Tweak.vehicle); };
    clear_text_area();
    say(kLabelX, 0, title());
    draw_rows(rows);
    int row = 0;
    for (;;) {
        pump();
        if (menu_step(row, static_cast<int>(rows.size())) < 0)
            break;
        EditRow& r = rows[static_cast<std::size_t>(row)];
        const bool changed = handle_row(r);
        if (r.kind == RowKind::Int || changed)
            say(kValueX, row_y(row), value_text(r));
        if (changed && row == 0)
            say(kLabelX, 0, title() + "   ");
    }
    correct_all_records();
}

int tweak_vehicle_menu()
{
    // The order here, the count of 6 used below and the cases of the switch belong together.
    static const char* const kItems[] = {"General Vehicle Data", "Engine Data",     "Gearbox Data",
                                         "Wheel Data",           "Suspension Data", "IPion Data"};
    for (;;) {
        // Title and items are drawn again on each round, because the editing menu just left has
        // overwritten them.
        clear_text_area();
        say(kLabelX, 0, FormatString("Vehicle Tweak Menu - Current Vehicle : %i", g_Tweak.vehicle));
        for (int i = 0; i < 6; ++i)
            say(kLabelX, row_y(i), kItems[i]);
        const int item = menu_selection(6);
        switch (item) {
        case 0:
            general_menu();
            break;
        case 1:
            engine_menu();
            break;
        case 2:
            gearbox_menu();
            break;
        case 3:
            wheel_menu();
            break;
        case 4:
            suspension_menu();
            break;
        case 5:
            clip_menu();
            break;
        default:
            // Reached on Escape and on quit; the main menu ignores the value and draws itself
            // again.
            return -1;
        }
    }
}

void open_tweak_main_menu()
{
    // Must come first: a quit left from an earlier visit would end the menus at once and keep
    // pump() from doing anything.
    g_Tweak.quit = false;
    // If the menu was opened with Space still held, that press would otherwise pick the first
    // item.
    while (!g_Tweak.quit && key_down(kVkSpace))
        pump();
    // Every visit starts on the vehicle type the player drives, limited to an existing record.
    g_Tweak.vehicle = std::clamp(player_dynamics_type(), 0, kVehicleDynamicsCount - 1);
    static const char* const kItems[] = {"Cartype Selection",
                                         "Edit Vehicle Data",
                                         "Save and Leave",
                                         "Reload from disk and Leave",
                                         "Leave",
                                         "Save Current Vehicle Dynamics to txt file",
                                         "Save All vehicle Dynamics to txt files"};
    for (;;) {
        clear_text_area();
        say(kLabelX, 0, FormatString("Tweak Main Menu - Current Vehicle : %i", g_Tweak.vehicle));
        for (int i = 0; i < 7; ++i)
            say(kLabelX, row_y(i), kItems[i]);
        // Leave is item 4 and has no case of its own; it goes to the default together with the -1
        // of Escape and quit.
        switch (menu_selection(7)) {
        case 0:
            tweak_vehicle_select_menu();
            break;
        case 1:
            tweak_vehicle_menu();
            break;
        case 2:
            // The data is written before it is applied to the player's car. The result is not used
            // here: the menu closes even if a file could not be written.
            save_vehicle_dynamics_data();
            leave_tweak_menu();
            return;
        case 3:
            // Loading comes first, so that the player's car gets the values from disk and not the
            // edited ones. It is updated whichever vehicle was selected.
            LoadVehicleDynamicsData();
            g_Tweak.vehicle = std::clamp(player_dynamics_type(), 0, kVehicleDynamicsCount - 1);
            copy_to_player_vehicle(player_dynamics_type());
            return;
        case 5:
            dump_vehicle_data_text(g_Tweak.vehicle);
            break;
        case 6:
            for (int n = 0; n < kVehicleDynamicsCount; ++n)
                dump_vehicle_data_text(n);
            break;
        default: // Leave, Escape
            leave_tweak_menu();
            return;
        }
    }
}

bool save_vehicle_dynamics_data()
{
    for (int n = 0; n < kVehicleDynamicsCount; ++n) {
        // A new writer for each record, so each file holds exactly one.
        plat::ByteWriter w;
        vdyns::write_vehicle_dynamics(w, g_VehicleDynamics[static_cast<std::size_t>(n)]);
        const std::string name = FormatString("VDYNS\\VDYNS%d.DAT", n);
        // Stops at the first failure: files already written keep their new contents, and later
        // records are not attempted.
        if (plat::write_file_atomic(name, w.data()))
            continue;
        LogDebug("%s could not be written", name.c_str());
        // At y 200 the message stands below the main menu's seven items, the last of which is at y
        // 160.
        say(kLabelX, 200, "!!! Could not save file !!!");
        // Waits for Space to go down and then up again, so the user sees the message and the key
        // press does not reach whatever reads the keys next. A quit ends both waits.
        while (!g_Tweak.quit && !key_down(kVkSpace))
            pump();
        while (!g_Tweak.quit && key_down(kVkSpace))
            pump();
        clear_row(200);
        return false;
    }
    return true;
}

void dump_vehicle_data_text(int vehicle)
{
    if (vehicle < 0 || vehicle >= kVehicleDynamicsCount)
        return;
    // The mode empties an existing file of that name. The pointer closes the file on every way
    // out, and its deleter is not run when opening failed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(plat::open_file(FormatString("VEHICLE%i.TXT", vehicle), "w+"),
                                                         &std::fclose);
    if (!file)
        return;
    std::FILE* f = file.get();
    const vehicle_dynamics_data& d = g_VehicleDynamics[static_cast<std::size_t>(vehicle)];
    const auto num = [](float v) { return static_cast<double>(v); };
    std::fprintf(f, "Vehicle index : %i\n\n", vehicle);
    // Writes one full block per upgrade level. Values that do not depend on the level, such as
    // mass or wheel radius, are repeated in each block with the same number.
    for (std::size_t L = 0; L < static_cast<std::size_t>(kUpgradeLevels); ++L) {
        std::fprintf(f, "\t\tUPGRADE LEVEL %i\n", static_cast<int>(L));
        std::fprintf(f, "\nGENERAL DATA : \n");
        std::fprintf(f, "Mass\t\t\t\t: %f\n", num(d.mass));
        std::fprintf(f, "CenterofMass.x\t\t: %f\n", num(d.center_of_mass[0]));
        std::fprintf(f, "CenterofMass.y\t\t: %f\n", num(d.center_of_mass[1]));
        std::fprintf(f, "CenterofMass.z\t\t: %f\n", num(d.center_of_mass[2]));
        std::fprintf(f, "Max steer angle\tLO  : %f\n", num(d.max_steer_angle_low));
        std::fprintf(f, "Max steer angle HI  : %f\n", num(d.max_steer_angle_high));
        std::fprintf(f, "Body extra gravity\t: %f\n", num(d.body_extra_gravity));
        std::fprintf(f, "front brake power\t: %f\n", num(d.front_brake_power[L]));
        std::fprintf(f, "rear brake power\t: %f\n", num(d.rear_brake_power[L]));
        std::fprintf(f, "handbrake power\t\t: %f\n", num(d.handbrake_power));
        std::fprintf(f, "downforce alpha\t\t: %f\n", num(d.down_force_alpha));
        std::fprintf(f, "downforece beta\t\t: %f\n", num(d.down_force_beta));
        std::fprintf(f, "down force offset\t: %f\n", num(d.down_force_offset));
        std::fprintf(f, "min wheel deviation : %f\n", num(d.min_wheel_deviation[L]));
        std::fprintf(f, "max wheel deviation : %f\n", num(d.max_wheel_deviation[L]));
        std::fprintf(f, "graphical wheel off : %f\n", num(d.graphical_wheel_offset));
        std::fprintf(f, "stable wheel position:%f\n", num(d.stable_wheel_position));
        std::fprintf(f, "\nENGINE DATA :\n");
        std::fprintf(f, "Engine HP\t: %f\n", num(d.engine_hp[L]));
        std::fprintf(f, "Max RPM\t\t: %f\n", num(d.max_rpm[L]));
        std::fprintf(f, "Min RPM\t\t: %f\n", num(d.min_rpm[L]));
        std::fprintf(f, "Max speed\t: %f\n", num(d.max_speed[L]));
        std::fprintf(f, "Axle Ratio\t: %f\n", num(d.axle_ratio[L]));
        std::fprintf(f, "Low speed ratio\t\t: %f\n", num(d.drive_low_speed_ratio));
        std::fprintf(f, "High speed ratio\t: %f\n", num(d.drive_high_speed_ratio));
        std::fprintf(f, "start change ratio\t: %f\n", num(d.speed_start_change_ratio));
        std::fprintf(f, "stop change ratio\t: %f\n", num(d.speed_end_change_ratio));
        std::fprintf(f, "\nGEARBOX DATA : \n");
        std::fprintf(f, "Number of gears : %i\n", d.number_of_gears[L]);
        // A count from the file is shown whole but only the six gears there are listed.
        const int gears = std::clamp(d.number_of_gears[L], 0, vdyns::kGearsPerLevel);
        // Gears are numbered from 0 in this file, while the gearbox menu counts them from 1.
        for (int g = 0; g < gears; ++g)
            std::fprintf(f, "Gear %i Ratio : %f\n", g, num(d.gear_ratio[L][static_cast<std::size_t>(g)]));
        std::fprintf(f, "\nWHEEL DATA : \n");
        std::fprintf(f, "Front wheel ParA : %f\n", num(d.front_par_a[L]));
        std::fprintf(f, "Front wheel ParB : %f\n", num(d.front_par_b[L]));
        std::fprintf(f, "Front wheel ParC : %f\n", num(d.front_par_c[L]));
        std::fprintf(f, "Front wheel ParD : %f\n", num(d.front_par_d[L]));
        std::fprintf(f, "Front wheel factor: %f\n", num(d.front_factor[L]));
        std::fprintf(f, "Rear wheel ParA   : %f\n", num(d.rear_par_a[L]));
        std::fprintf(f, "Rear wheel ParB   : %f\n", num(d.rear_par_b[L]));
        std::fprintf(f, "Rear wheel ParC   : %f\n", num(d.rear_par_c[L]));
        std::fprintf(f, "Rear wheel ParD   : %f\n", num(d.rear_par_d[L]));
        std::fprintf(f, "Rear wheel factor : %f\n", num(d.rear_factor[L]));
        std::fprintf(f, "Wheel radius : %f\n", num(d.wheel_radius));
        std::fprintf(f, "\nSUSPENSION DATA : \n");
        std::fprintf(f, "Front wheel spring constant : %f\n", num(d.front_spring[L]));
        std::fprintf(f, "Front wheel dampening       : %f\n", num(d.front_dampening[L]));
        std::fprintf(f, "Front wheel stabilizer      : %f\n", num(d.front_stabilizer[L]));
        std::fprintf(f, "Rear  wheel spring constant : %f\n", num(d.rear_spring[L]));
        std::fprintf(f, "Rear  wheel dampening       : %f\n", num(d.rear_dampening[L]));
        std::fprintf(f, "Rear  wheel stabilizer      : %f\n", num(d.rear_stabilizer[L]));
        std::fprintf(f, "\nCLIPPING DATA : \n");
        const vdyns::ClipLimits& rc = d.rotation_clip[L];
        const vdyns::ClipLimits& tc = d.translation_clip[L];
        std::fprintf(f, "Rotational clipping speed (x,y,z) : %f,%f,%f\n", num(rc.speed[0]), num(rc.speed[1]),
                     num(rc.speed[2]));
        std::fprintf(f, "Rotational clipping accel (x,y,z) : %f,%f,%f\n", num(rc.accel[0]), num(rc.accel[1]),
                     num(rc.accel[2]));
        std::fprintf(f, "Translational clipping speed (x,y,z) : %f,%f,%f\n", num(tc.speed[0]), num(tc.speed[1]),
                     num(tc.speed[2]));
        std::fprintf(f, "Translational clipping accel (x,y,z) : %f,%f,%f\n", num(tc.accel[0]), num(tc.accel[1]),
                     num(tc.accel[2]));
        std::fprintf(f, "\n\n\n");
    }
}
