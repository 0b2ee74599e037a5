#pragma once
// What a drawn frame shows: the back screen's 5-6-5 pixels as 0x00RRGGBB, and where a
// world point lands on that screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "vezaroz/gfx.hpp"

namespace gametest {

// The back screen of width x height, row by row.
inline void ReadBackScreen(int width, int height, std::vector<std::uint32_t>& pixels)
{
    plat::DDSurface* back = xvga_focus_surface(1);
    int pitch = 0;
    auto* px = static_cast<std::uint8_t*>(lock_surface(back, &pitch));
    ASSERT_NE(px, nullptr);
    pixels.assign(static_cast<std::size_t>(width * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned v = px[y * pitch + 2 * x] | (px[y * pitch + 2 * x + 1] << 8);
            const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            pixels[static_cast<std::size_t>(y * width + x)] =
                ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
        }
    unlock_surface(back, px);
}

// Through `view` and the device's projection onto a screen of width x height.
inline void ProjectToScreen(const D3DMATRIX& view, const D3DVECTOR& p, int width, int height, int& x, int& y)
{
    const D3DMATRIX& v = view;
    const float vx = p.x * v._11 + p.y * v._21 + p.z * v._31 + v._41;
    const float vy = p.x * v._12 + p.y * v._22 + p.z * v._32 + v._42;
    const float vz = p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43;
    const D3DMATRIX& q = d3d_device.projection;
    const float cx = vx * q._11 + vy * q._21 + vz * q._31 + q._41;
    const float cy = vx * q._12 + vy * q._22 + vz * q._32 + q._42;
    const float cw = vx * q._14 + vy * q._24 + vz * q._34 + q._44;
    x = static_cast<int>((1.0f + cx / cw) * 0.5f * width);
    y = static_cast<int>((1.0f - cy / cw) * 0.5f * height);
}

} // namespace gametest
