/*
 * Describes pixel formats by kind, depth and channel layout, and shares the format list and the
 * selection through global variables.
 */
#pragma once
// The device's texture formats and the one selected for all textures.
#include <plat/d3d.hpp>

#include "dx3d_core/t_array.hpp"

enum : int { TXF_4BPP_RAMP = 1, TXF_8BPP_RAMP = 2, TXF_16BPP_RGB = 3, TXF_16BPP_ALPHA = 4 };

class c_txf_drv_info {
public:
    plat::D3DPixelFormat format;
    int kind = 0;
    int bits = 0;
    // A 5-bit channel has shift 3, the number of low bits an 8-bit component loses when cut to
    // that width.
    int r_shift = 0, g_shift = 0, b_shift = 0, a_shift = 0; // 8 minus the width
    int r_pos = 0, g_pos = 0, b_pos = 0, a_pos = 0;
    int r_width = 0, g_width = 0, b_width = 0, a_width = 0;
};

extern T_ARRAY<c_txf_drv_info> m_txf_drv_info;
extern int d3d_txf_4bit, d3d_txf_8bit, d3d_txf_alpha, d3d_txf_rgb, d3d_txf_selected;

void d3d_enum_texture_formats();
void d3d_select_texture_format(int kind);
plat::D3DPixelFormat d3d_texture_pixel_format();
int d3d_texture_format_kind();
