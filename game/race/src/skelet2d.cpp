/*
 * Keeps the program's start-up settings in one shared GameBody and brings up the 2D library from
 * them. read_body_settings fills it from the game settings file and the program's description
 * file. skelet2d_init_2d_lib then turns the resolution into a driver and screen mode, opens the
 * library and the resource containers, and marks the body as initialised. After that the skelet2d
 * setters end in a fatal error, while the sound switch and the music volume can still be changed.
 * skelet2d_exit closes the containers before the library, the reverse of the start.
 */
#include "game/race/skelet2d.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dx3d/device.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_data_root.hpp"
#include "gameini/keys.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace {

GameBody g_GameBody;
void* g_Instance = nullptr;

constexpr const char* kAlreadyStarted =
    "%s(%d) - Function: %s - Unable to adjust settings, 'skelet2d_init' already called.\n";
constexpr const char* kIllegalDebug = "%s(%d) - Function: %s - Illegal debug setting %d. Legal values are %d and %d.\n";

// Guards the settings that are consumed while the library starts: a change made later would not
// reach it. The caller passes its own name for the message, since __LINE__ here is that of this
// helper.
void check_not_started(const char* function)
{
    if (g_GameBody.initialised == 1)
        fatal_error(kAlreadyStarted, __FILE__, __LINE__, function);
}

// The device chosen in the settings, as the user-defined driver of the 2D library.
void add_user_driver()
{
    plat::DDGuid guid;
    guid.data1 = g_GameBody.guid_data1;
    guid.data2 = g_GameBody.guid_data2;
    guid.data3 = g_GameBody.guid_data3;
    for (int i = 0; i < 8; ++i)
        guid.data4[i] = g_GameBody.guid_data4[i];
    add_dd_driver_info(&guid, g_GameBody.device_name.c_str(), g_GameBody.device_name.c_str());
}

// A missing screen surface counts as lost too, so the caller needs no null check of its own before
// drawing.
bool screen_surface_lost()
{
    const plat::DDSurface* screen = xvga_focus_surface(0);
    return screen == nullptr || screen->is_lost() != plat::DD_OK;
}

} // namespace

GameBody& game_body()
{
    return g_GameBody;
}

void reset_game_body_for_tests()
{
    g_GameBody = GameBody();
}

int get_game_resolution()
{
    return g_GameBody.resolution;
}
bool get_sound_on()
{
    return g_GameBody.sound_on;
}
void set_sound_on(bool on)
{
    g_GameBody.sound_on = on;
}
int get_sound_quality()
{
    return g_GameBody.sound_quality;
}
int get_speaker_type()
{
    return g_GameBody.speaker_type;
}
int get_sound_system()
{
    return g_GameBody.sound_system;
}
int get_music_volume()
{
    return g_GameBody.music_volume;
}
void set_music_volume(int volume)
{
    g_GameBody.music_volume = volume;
}
int get_sfx_volume()
{
    return g_GameBody.sfx_volume;
}
int get_police_volume()
{
    return g_GameBody.police_volume;
}
int get_helpdesk_debug()
{
    return g_GameBody.debug;
}
int get_render_focus()
{
    return g_GameBody.render_focus;
}

void skelet2d_set_resolution(int resolution)
{
    check_not_started("skelet2d_set_resolution()");
    g_GameBody.resolution = resolution;
}

void skelet2d_set_program_name(const char* name)
{
    check_not_started("skelet2d_set_program_name()");
    // Keeps at most 31 characters of the name. The pointer must not be null, because a std::string
    // is built from it.
    g_GameBody.program_name = std::string(name).substr(0, 31);
}

// Maps the setting to the stored value one higher: 0 becomes 1 and 1 becomes 2. The stored value
// is what get_render_focus returns and what clear_screen receives on exit.
void skelet2d_set_renderfocus(int focus)
{
    check_not_started("skelet2d_set_renderfocus()");
    if (focus == 0)
        g_GameBody.render_focus = 1;
    else if (focus == 1)
        g_GameBody.render_focus = 2;
    else
        fatal_error("%s(%d) - Function: %s - Illegal parameter %d.\n", __FILE__, __LINE__, "skelet2d_set_renderfocus()",
                    focus);
}

void skelet2d_set_windowed(int windowed)
{
    check_not_started("skelet2d_set_windowed()");
    if (windowed != 0 && windowed != 1)
        fatal_error(kIllegalDebug, __FILE__, __LINE__, "skelet2d_set_windowed()", windowed, 0, 1);
    g_GameBody.windowed = windowed;
}

void skelet2d_set_mouse_type(int type)
{
    check_not_started("skelet2d_set_mouse_type()");
    if (type < 1 || type > 2)
        fatal_error("%s(%d) - Function: %s - Illegal mouse type %d. Legal values are in the range [%d..%d].\n",
                    __FILE__, __LINE__, "skelet2d_set_mouse_type()", type, 1, 2);
    g_GameBody.mouse_type = type;
}

void skelet2d_set_image_filename(const char* name)
{
    check_not_started("skelet2d_set_image_filename()");
    // One base name yields a pair, image first and index second: "cars" gives "cars.img" and
    // "cars.ind". Each call appends, so the containers are later opened in the order in which they
    // were named.
    g_GameBody.resource_containers.emplace_back(std::string(name) + ".img", std::string(name) + ".ind");
}

void skelet2d_set_debug(int debug)
{
    check_not_started("skelet2d_set_debug()");
    if (debug != 0 && debug != 1)
        fatal_error(kIllegalDebug, __FILE__, __LINE__, "skelet2d_set_debug()", debug, 0, 1);
    g_GameBody.debug = debug;
}

// Must run before the library is started, since it goes through the guarded setters. It reads two
// files in turn, and each read depends on the file selected last, so a read moved across the
// second select_config_file call would look in the wrong file.
void read_body_settings(const char* description)
{
    using namespace gameini;
    select_config_file(kGameSettings);
    const int etappe = read_ini_value_setting(kEtappe, kEtappeNumber);
    skelet2d_set_resolution(read_ini_value_setting(kOptions, kResolution));

    g_GameBody.sound_quality = read_ini_value_setting(kSound, kSoundQuality);
    g_GameBody.speaker_type = read_ini_value_setting(kSound, kSpeakerType);
    g_GameBody.sound_system = read_ini_value_setting(kSound, kSoundSystem);
    g_GameBody.music_volume = read_ini_value_setting(kSound, kMusicVolume);
    g_GameBody.sfx_volume = read_ini_value_setting(kSound, kSfxVolume);
    g_GameBody.police_volume = read_ini_value_setting(kSound, kPoliceVolume);
    g_GameBody.sound_on = read_ini_value_setting(kSound, kSoundOn) != 0;

    select_config_file(description);
    char text[200] = {};
    // The limit of 32 matches the 31 characters that skelet2d_set_program_name keeps, plus the
    // terminating null.
    read_ini_string_setting("PROGRAM", "NAME", text, 32);
    skelet2d_set_program_name(text);
    skelet2d_set_renderfocus(read_ini_value_setting("PROGRAM", "FOCUS"));
    skelet2d_set_windowed(read_ini_value_setting("PROGRAM", "WINDOWED"));
    skelet2d_set_mouse_type(read_ini_value_setting("MOUSE", "TYPE"));

    // The entries are keyed by their decimal index, so a count of 3 reads the keys "0", "1" and
    // "2". A count of zero or less adds no containers.
    const int count = read_ini_value_setting("IMG", "COUNT");
    for (int i = 0; i < count; ++i) {
        char name[32] = {};
        read_ini_string_setting("IMG", std::to_string(i).c_str(), name, sizeof name);
        skelet2d_set_image_filename(name);
    }
    write_debug_log("etappe nummer for palet = %d (%s) (%s)\n", etappe, "e00_pal.pcx", "e02_pl16.pcx");
    skelet2d_set_debug(read_ini_value_setting("HELPDESK", "DEBUGON"));

    read_ini_string_setting("DIRECTX", "INDEX", text, sizeof text);
    // Splits the text into arguments that get_ini_argument_value then fetches by position. The
    // index has to be fetched before the next split, as the GUID below goes through the same pair
    // of calls.
    get_ini_arguments_online(text, nullptr);
    g_GameBody.device_index = get_ini_argument_value(0);
    read_ini_string_setting("DIRECTX", "NAME", text, sizeof text);
    g_GameBody.device_name = text;
    read_ini_string_setting("DIRECTX", "GUID", text, sizeof text);
    // Without a GUID the identifier fields keep their previous values; the device index and name
    // have already been stored by then.
    if (text[0] == '\0')
        return;
    get_ini_arguments_online(text, nullptr);
    // Argument 0 is the 32-bit part, 1 and 2 are the 16-bit parts, and 3 to 10 are the eight
    // single bytes. The casts keep only the low bits that fit each field.
    g_GameBody.guid_data1 = static_cast<std::uint32_t>(get_ini_argument_value(0));
    g_GameBody.guid_data2 = static_cast<std::uint16_t>(get_ini_argument_value(1));
    g_GameBody.guid_data3 = static_cast<std::uint16_t>(get_ini_argument_value(2));
    for (int i = 0; i < 8; ++i)
        g_GameBody.guid_data4[i] = static_cast<std::uint8_t>(get_ini_argument_value(3 + i));
}

// Looks the resolution up in a table and then adjusts the driver for the chosen device. Resolution
// 6 gives driver 1, mode 6 and a forced focus; with device index 2 the driver becomes 4, with
// index 0 it stays 1. Resolution 5 uses the same mode with driver 0 and the alternate device.
// Outside 0 to 9 it returns false and leaves out at its defaults.
bool resolution_setup(int resolution, ResolutionSetup& out)
{
    // driver choice, screen mode, forces focus 1 and checks the device, alternate device,
    // result
    struct Row {
        int driver, mode;
        bool accelerated, alternate;
        int result;
    };
    static constexpr Row kRows[10] = {
        {0, 0, false, false, 0}, {0, 3, false, false, 0}, {0, 9, false, false, 1}, {1, 9, true, false, 1},
        {1, 10, true, false, 1}, {0, 6, false, true, 1},  {1, 6, true, false, 1},  {1, 11, true, false, 1},
        {1, 12, true, false, 1}, {1, 13, true, false, 1},
    };
    out = ResolutionSetup();
    if (resolution < 0 || resolution > 9)
        return false;
    const Row& row = kRows[resolution];
    out.driver_choice = row.driver;
    out.screen_mode = row.mode;
    out.forces_focus = row.accelerated;
    out.device_check = row.accelerated;
    out.alternate_device = row.alternate;
    out.result = row.result;
    // The user-defined driver: the device chosen in the settings (index -1 or above 0).
    if (out.device_check && (g_GameBody.device_index == -1 || g_GameBody.device_index > 0))
        out.driver_choice = 4;
    return true;
}

int skelet_set_resolutie()
{
    write_debug_log("set xvga vars allowmodex\n");
    set_xvga_var(1, 64, 1);
    write_debug_log("set xvga vars RESOLUTION\n");
    ResolutionSetup setup;
    if (!resolution_setup(g_GameBody.resolution, setup))
        fatal_error("%s(%d) - Function: %s - Illegal resolution %d.\n", __FILE__, __LINE__, "skelet_set_resolutie",
                    g_GameBody.resolution);
    // The user-defined driver has to be registered before the driver choice is handed over below.
    if (setup.driver_choice == 4) {
        alloc_dd_driver_info(100);
        add_user_driver();
    }
    set_xvga_var(2, setup.driver_choice, 0);
    set_xvga_var(0, setup.screen_mode, 0);
    // Overrides the focus read from the description file, so the setting there counts only for the
    // rows that do not force it.
    if (setup.forces_focus)
        g_GameBody.render_focus = 1;
    if (setup.alternate_device)
        d3d_use_alternate_device(1);
    return setup.result;
}

// The order matters: resolution, colour squaring and windowed mode are set before init_xvga_lib,
// while colour mode and the resource files follow it. Returns the result of the first round of
// window messages.
int skelet2d_init_2d_lib(void* instance, int show_command)
{
    const int r = skelet_set_resolutie();
    if (g_GfxOptions.gamma != 0)
        set_color_squaring(1);
    if (g_GameBody.windowed == 1)
        set_windowed_mode(1);
    write_debug_log("init xvga lib\n");
    if (!init_xvga_lib(instance, show_command, "Quorvani Entertainment", g_GameBody.program_name.c_str())) {
        write_debug_log("error : couldn't initialize program\n");
        fatal_error("%s(%d) : Function: %s - 'init_xvga_lib' failed.\n", __FILE__, __LINE__, "skelet2d_init_2d_lib()");
    }
    g_Instance = instance;
    // The table gives 0 for resolutions 0 and 1 and 1 for all others, so those two start without
    // this colour mode.
    if (r == 1)
        set_color_mode(1);
    skelet2d_init_fileio();
    write_debug_log("handle win msg\n");
    const int pumped = handle_win_messages();
    // Set last, so the guarded setters stay usable until the start has gone through.
    g_GameBody.initialised = 1;
    return pumped;
}

void skelet2d_init_fileio()
{
    write_debug_log("init fileio\n");
    // The pairs are stored image first, but xvga_init_fileio is given the index first.
    for (const auto& [image, index] : g_GameBody.resource_containers)
        xvga_init_fileio(find_resource_file(index).c_str(), find_resource_file(image).c_str());
}

// Drops the folder from the name and tries the bare file in the current directory, so
// "data\cars.img" is looked up as "cars.img". Opening it serves only as a test that it can be
// read. The fallback path is returned untested, so a result does not prove that the file exists.
std::string find_resource_file(const std::string& name)
{
    const plat::SplitPath parts = plat::splitpath(name);
    const std::string local = parts.fname + parts.ext;
    write_debug_log("path=%s\n", local.c_str());
    if (std::FILE* f = plat::open_file(local, "rb")) {
        std::fclose(f);
        return local;
    }
    // The fixed folder on the drive of the alternative data root; drives lie under the
    // product folder (plat::drive_root).
    const std::string fallback = seam_alternative_data_drive() + "\\VelorneRacer\\Res\\" + local;
    write_debug_log("failed goto path=%s\n", fallback.c_str());
    return fallback;
}

void skelet2d_exit()
{
    write_debug_log("Clear screen on exit\n");
    if (!screen_surface_lost()) {
        // Two rounds of clearing and flipping, so that with a front and a back surface both end up
        // blank.
        for (int i = 0; i < 2; ++i) {
            clear_screen(g_GameBody.render_focus, 0);
            flip_screen();
        }
    }
    write_debug_log("Exit fileio\n");
    xvga_exit_fileio();
    write_debug_log("Exit xvga lib\n");
    exit_xvga_lib();
}
