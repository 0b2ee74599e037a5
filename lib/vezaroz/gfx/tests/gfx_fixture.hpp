// A fresh 2D layer per test: null window backend, the debug log on, default drivers and
// display modes, and a scratch folder for debug.txt.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ddraw.hpp"
#include "plat/window.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/gfx.hpp"

namespace gfxtest {

inline std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_window_backend(plat::WindowBackend::Null);
        xvga_reset_for_tests();
        plat::dd_set_drivers({{false, {}, "Primary Display Driver", "display"}});
        plat::dd_set_display_modes({{640, 480, 8}, {320, 200, 16}, {640, 480, 16}, {800, 600, 16}});
        plat::dd_set_16bit_format(plat::dd_format_565());
        set_debug_output(0, 1);
    }
    void TearDown() override
    {
        xvga_reset_for_tests();
        set_debug_output(0, 0);
        plat::dd_set_16bit_format(plat::dd_format_565());
    }
    // Starts the layer in a mode; windowed or full screen.
    void start(int mode, bool windowed)
    {
        set_xvga_var(0, mode, 0);
        set_windowed_mode(windowed ? 1 : 0);
        ASSERT_EQ(init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "Quorvani Entertainment", "test"), 1);
    }
    std::vector<std::string> log_lines() const
    {
        if (!std::filesystem::exists("debug.txt"))
            return {};
        return split_lines(testsupport::read_text("debug.txt"));
    }
    void clear_log() const
    {
        quor_detail::reset_debug_log_for_tests(); // the next line opens the name afresh
        std::filesystem::remove("debug.txt");
    }
    static std::uint16_t px16(plat::DDSurface& s, int x, int y)
    {
        const std::uint8_t* row = s.pixels() + y * s.pitch();
        return static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
    }

    testsupport::ScratchDir scratch;
};

} // namespace gfxtest
