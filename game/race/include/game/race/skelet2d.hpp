#pragma once
// The game's 2D skeleton: the game description GameBody (start-up settings), the
// resolution -> screen mode and driver table, the 2D start and exit, and the resource
// container lookup.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GameBody {
    int resolution = 0;
    std::string program_name = "Quorvani Game";
    std::vector<std::pair<std::string, std::string>> resource_containers; // (image, index)
    int mouse_type = 1;
    bool sound_on = true;
    int sound_quality = 1;
    int speaker_type = 0;
    int sound_system = 0;
    int initialised = 0;
    int render_focus = 2;
    int music_volume = 0;
    int sfx_volume = 0;
    int police_volume = 0;
    int debug = 0;
    int windowed = 0;
    int device_index = 0;
    std::uint32_t guid_data1 = 0;
    std::uint16_t guid_data2 = 0;
    std::uint16_t guid_data3 = 0;
    std::uint8_t guid_data4[8] = {};
    std::string device_name;
};

// The one game description of the program.
GameBody& game_body();

// Accessors.
int get_game_resolution();
bool get_sound_on();
void set_sound_on(bool on);
int get_sound_quality();
int get_speaker_type();
int get_sound_system();
int get_music_volume();
void set_music_volume(int volume);
int get_sfx_volume();
int get_police_volume();
int get_helpdesk_debug();
int get_render_focus();

// Setters: fatal once the 2D skeleton is started.
void skelet2d_set_resolution(int resolution);
void skelet2d_set_program_name(const char* name);
void skelet2d_set_renderfocus(int focus);
void skelet2d_set_windowed(int windowed);
void skelet2d_set_mouse_type(int type);
void skelet2d_set_image_filename(const char* name);
void skelet2d_set_debug(int debug);

// Reads the start-up settings of GAME.INI and of the file registered under `description`.
void read_body_settings(const char* description);

// What a resolution asks of the 2D library.
struct ResolutionSetup {
    int driver_choice = 0;     // 0 primary display, 1 3D accelerator, 4 user-defined
    int screen_mode = 0;       // predefined mode of the 2D library
    bool forces_focus = false; // render focus becomes 1
    bool device_check = false;
    bool alternate_device = false;
    int result = 1; // 0 for the 8-bit resolutions
};
// The table of the resolutions 0-9; false for any other resolution.
bool resolution_setup(int resolution, ResolutionSetup& out);

int skelet_set_resolutie();
int skelet2d_init_2d_lib(void* instance, int show_command);
void skelet2d_init_fileio();
std::string find_resource_file(const std::string& name);
void skelet2d_exit();

// Tests: back to the start values.
void reset_game_body_for_tests();
