// The 2D layer: the game window, the DirectDraw screen and its surfaces, window
// messages, display drivers and hardware information, pixel formats and blits,
// palettes, PCX and BMP pictures, text printing and key state.
//
// One global state per process, used from the window thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "plat/ddraw.hpp"
#include "plat/window.hpp"

// ---------------------------------------------------------------------------------------
// Shared state

extern plat::Window* xvga_window;
extern int xvga_screen_width;
extern int xvga_screen_height;
extern int xvga_screen_depth;
extern plat::DDPixelFormat xvga_pixel_format;
extern std::uint32_t xvga_total_memory;
// The DirectDraw object (its second interface is the same object here).
extern plat::DirectDraw* xvga_dd;
// The three screen surfaces: focus 0 screen, 1 back screen, 2 buffer screen.
extern std::shared_ptr<plat::DDSurface> xvga_screen;
extern std::shared_ptr<plat::DDSurface> xvga_back_screen;
extern std::shared_ptr<plat::DDSurface> xvga_buffer_screen;
// The surface of a focus (0, 1, 2) once made; null otherwise.
plat::DDSurface* xvga_focus_surface(int focus);

// The application-active flag kept by the window procedure.
extern int xvga_app_active;

// ---------------------------------------------------------------------------------------
// Screen modes, start-up and surfaces

struct XvgaMode {
    int width, height, depth, low_res, available;
};
inline constexpr int kXvgaModeCount = 20;
const XvgaMode& xvga_mode(int mode);

int set_xvga_var(int kind, int value, int combine);
void set_windowed_mode(int flag);
void set_color_key_rgb(std::uint32_t colour);

// Read-only views of the set-up (tests and the game's display code).
int xvga_mode_number();
std::uint32_t xvga_cooperative_flags();
int xvga_back_buffer_count();
int xvga_driver_choice();
int xvga_windowed();
int xvga_low_res();
std::uint32_t xvga_color_key_rgb();

int init_xvga_lib(void* instance, int show_command, const char* class_name, const char* title);
void create_screen_surfaces();
void flip_screen();
// Wall-clock seconds spent in flip_screen since the program started: a figure for the
// benchmarks (the game itself never reads it; its own time is plat::clock()'s).
double flip_screen_seconds();
int exit_xvga_lib();

void* lock_surface(plat::DDSurface* surface, int* pitch);
void* lock_surface_bits(plat::DDSurface* surface);
void unlock_surface(plat::DDSurface* surface, void* pointer);
void restore_surface(plat::DDSurface* surface);
std::shared_ptr<plat::DDSurface> create_plain_surface(int width, int height);
std::shared_ptr<plat::DDSurface> create_format_surface(int width, int height, std::uint32_t caps,
                                                       const plat::DDPixelFormat& format);
std::shared_ptr<plat::DDSurface> create_mipmap_surface(int width, int height, std::uint32_t caps,
                                                       const plat::DDPixelFormat& format, int mipmap_count);
void clear_surface(plat::DDSurface* surface, std::uint32_t colour);
int fill_screen_rect(int focus, int left, int top, int right, int bottom, std::uint32_t colour);
void clear_screen(int focus, std::uint32_t colour);
const char* dd_error_string(plat::DDResult code);

// Puts the whole layer back to its state at program start (tests only).
void xvga_reset_for_tests();
// Resets the layer and starts it windowed at 640x480 in 16 bits (5:6:5) on the null
// window backend: the screen other layers' tests draw on. Gives init_xvga_lib's result.
// With depth 8: full screen at 640x480 in 256 colours. Another size of the predefined modes
// (320 x 200, 1280 x 1024, ...) in that depth starts that mode instead.
int xvga_start_test_screen(int depth = 16, int width = 640, int height = 480);

// ---------------------------------------------------------------------------------------
// Window messages

std::intptr_t xvga_window_proc(plat::Window* w, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
int handle_win_messages();
int flush_win_messages();
int drain_win_messages();

// ---------------------------------------------------------------------------------------
// Display drivers and hardware information

struct DDDriverRecord {
    plat::DDGuid guid;
    char description[100];
    char name[100];
};

int alloc_dd_driver_info(int n);
void add_dd_driver_info(const plat::DDGuid* guid, const char* description, const char* name);
int find_dd_drivers();
int dd_driver_callback(const plat::DDGuid* guid, const char* description, const char* name, void* context);
// Null for the primary display driver.
const plat::DDGuid* select_dd_driver(int choice);
void get_screen_modes();
int dd_mode_callback(const plat::DDSurfaceDesc& desc, void* context);
int is_mode_available(int mode);
int log_system_info();

// The table and what the search found (tests and the game's device list).
int dd_driver_count();
int dd_driver_capacity();
const DDDriverRecord* dd_driver_record(int index);
int dd_3dfx_driver();
int dd_secondary_driver();
int dd_user_driver();

struct XvgaSystemInfo {
    char computer_name[40];
    char user_name[40];
    std::uint32_t total_memory;
    std::uint32_t available_memory;
    std::uint32_t memory_load;
    int processor_type;
    int safe_mode;
    int mouse_present;
    int network_present;
    int slow_machine;
    int drives[26]; // kind per drive letter, -1 before the list is made
};
const XvgaSystemInfo& xvga_system_info();

// ---------------------------------------------------------------------------------------
// Pixel formats, colour conversion, blits, clipping and data paths

void get_xvga_pixel_format();
void set_xvga_pixel_format(std::uint32_t size, std::uint32_t flags, std::uint32_t fourcc, std::uint32_t bit_count,
                           std::uint32_t r_mask, std::uint32_t g_mask, std::uint32_t b_mask, std::uint32_t a_mask);
void set_color_mode(int mode);
int get_color_mode();
void set_color_squaring(int flag);
std::uint32_t convert_color(std::uint32_t value, int kind);
void store_pixel(std::uint32_t value, int kind, void* address);
std::uint32_t rgb_to_pixel(std::uint32_t colour);
std::uint32_t rgba_to_pixel(std::uint32_t colour);
void clip_blit(int src_focus, int dst_focus, int sl, int st, int sr, int sb, int dl, int dt, int dr, int db, int flags);
int blt_surf_2_surf(plat::DDSurface* src, plat::DDSurface* dst, int sl, int st, int sr, int sb, int dl, int dt, int dr,
                    int db, int flags);
void set_clip_limits(int left, int top, int right, int bottom);
char* get_data_path(char* out_path, const char* name);
// The alternative data root: drive ("D:") and folder ("\\GAME\\") for data files that are
// not in the current folder.
void set_data_root(const char* drive, const char* folder);

// One channel of the conversion format.
struct XvgaChannel {
    std::uint32_t mask;
    int position;
    int width;
    int shift;
};
struct XvgaConversion {
    plat::DDPixelFormat format;
    bool known;
    XvgaChannel red, green, blue, alpha;
};
const XvgaConversion& xvga_conversion();

struct XvgaClipLimits {
    int left, top, right, bottom;
    bool set;
};
const XvgaClipLimits& xvga_clip_limits();

// ---------------------------------------------------------------------------------------
// Palettes, PCX and BMP pictures

inline constexpr int kTransparentIndex = 254;

int init_palette();
void attach_palette(int focus);
int set_palette_entries(const plat::DDPaletteEntry* entries, int first, int count);
// The 256-entry palette table (red, green, blue, flags); all zero until init_palette
// and the first PCX palette.
plat::DDPaletteEntry* xvga_palette_table();
bool xvga_palette_ignored();

// An open picture item: the bytes of a resource item, read whole through the
// resource-file functions.
struct PictureItem {
    std::vector<std::uint8_t> data;
};
void read_pcx_palette(PictureItem& item, std::uint8_t* buffer);
// The palette of the PCX item `name` into the palette table (read_pcx_palette); false, with
// the table unchanged, when the item is missing or too short to hold a palette.
bool load_pcx_palette(const char* name);
std::shared_ptr<plat::DDSurface> load_pcx(const char* name, int* width, int* height);
std::shared_ptr<plat::DDSurface> load_pcx_texture(const char* name, int* width, int* height, std::uint32_t caps,
                                                  const plat::DDPixelFormat& format);
int write_pcx_line(std::FILE* file, const std::uint8_t* pixels, int line, int width, int pitch);
int write_pcx_lines(std::FILE* file, const std::uint8_t* pixels, int width, int count, int pitch);
// Writes the screen (focus 0) as a 24-bit BMP, converting by the screen's real depth.
void save_bmp(const char* file_name);

// ---------------------------------------------------------------------------------------
// Text printing and key state

int print_text(int focus, int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
int get_key_state(int key_code);
