// demo2d: starts the 2D layer in a window of 640 x 480 at 16 bits, draws a blue screen
// with a red and a green box on the back screen, flips it onto the window and, given a
// file name, writes what the window shows as a PNG picture once the frame is there.
//
//   demo2d [picture.png] [milliseconds to keep the window open]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/clock.hpp"
#include "png.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// The same pixels, alpha aside.
bool same_colours(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](std::uint32_t x, std::uint32_t y) {
               return ((x ^ y) & 0xFFFFFFu) == 0;
           });
}

} // namespace

int main(int argc, char** argv)
{
    const std::string png = argc > 1 ? argv[1] : "";
    const int hold_ms = argc > 2 ? std::atoi(argv[2]) : 0;

    set_xvga_var(0, 9, 0);
    set_windowed_mode(1);
    if (!init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "Quorvani Entertainment", "demo2d")) {
        std::fprintf(stderr, "demo2d: no window\n");
        return 2;
    }
    handle_win_messages();

    get_xvga_pixel_format();
    clear_screen(1, rgb_to_pixel(0xFF0000));                         // blue (0x00BBGGRR)
    fill_screen_rect(1, 100, 100, 300, 200, rgb_to_pixel(0x0000FF)); // red box
    fill_screen_rect(1, 400, 300, 600, 450, rgb_to_pixel(0x00FF00)); // green box
    flip_screen();

    int status = 0;
    if (!png.empty()) {
        // Wait for the frame, not for a time: pump the window's messages until the
        // window's renderer holds exactly the frame flipped above (a slow or busy X
        // server takes longer to map the window; a bounded number of rounds keeps a
        // broken display from hanging the program).
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        bool shown = false;
        for (int round = 0; round < 1000 && !shown; ++round) {
            if (handle_win_messages())
                return 0;
            shown = xvga_dd->present_count() > 0 && xvga_dd->read_window_pixels(pixels, w, h) &&
                    same_colours(pixels, xvga_dd->last_presented());
            if (!shown)
                plat::sleep_ms(10);
        }
        if (!shown || !demo2d::write_png(png, w, h, pixels)) {
            std::fprintf(stderr, "demo2d: could not write %s\n", png.c_str());
            status = 1;
        } else {
            std::printf("demo2d: wrote %s (%d x %d)\n", png.c_str(), w, h);
        }
    }

    // Kept open for a look when asked.
    const std::uint32_t until = plat::clock_ms() + static_cast<std::uint32_t>(hold_ms);
    while (plat::clock_ms() < until) {
        if (handle_win_messages())
            break;
        plat::sleep_ms(10);
    }
    exit_xvga_lib();
    return status;
}
