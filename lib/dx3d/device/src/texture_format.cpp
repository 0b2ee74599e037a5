/*
 * Builds a table of the texture formats the 3D device offers and keeps, for each kind, the index
 * of the entry to use. The enumeration runs first and fills both the table and the per-kind
 * indices; selecting a kind then copies one of those indices into the selected one, which the two
 * getters at the end read. These are globals, and a new enumeration resets them, so a selection
 * has to be made again afterwards.
 */
#include "dx3d/texture_format.hpp"

#include "plat/bitmask.hpp"

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "dx3d_core/named_arrays.hpp"
#include "quorsupport/debuglog.hpp"

using namespace plat;

T_ARRAY<c_txf_drv_info> m_txf_drv_info(named_arrays::m_txf_drv_info);
// Each of these is an index into m_txf_drv_info, with -1 for none. They mean nothing once the
// table has been filled anew.
int d3d_txf_4bit = -1, d3d_txf_8bit = -1, d3d_txf_alpha = -1, d3d_txf_rgb = -1, d3d_txf_selected = -1;

void d3d_enum_texture_formats()
{
    m_txf_drv_info.alloc(100);
    d3d_txf_4bit = d3d_txf_8bit = d3d_txf_alpha = d3d_txf_rgb = d3d_txf_selected = -1;
    write_debug_log("TXFORMAT : STARTING ENUM TEXTURE FORMATS\n");
    std::vector<D3DPixelFormat> formats;
    const HRESULT r = d3d_checked_device().enum_texture_formats(formats);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : D3DError EnumDevice : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    const D3DPixelFormat& screen = d3d_screen().pixel_format;
    const int sr = plat::mask_bits(screen.r_mask), sg = plat::mask_bits(screen.g_mask),
              sb = plat::mask_bits(screen.b_mask);
    const int srp = plat::mask_shift(screen.r_mask), sgp = plat::mask_shift(screen.g_mask),
              sbp = plat::mask_shift(screen.b_mask);
    // The device reports its formats while the enumeration runs.
    for (const auto& f : formats) {
        const int i = m_txf_drv_info.get_new();
        c_txf_drv_info& t = m_txf_drv_info[i];
        t.format = f;
        // The palettized kinds are split off before the masks are looked at, so their position,
        // width and shift fields are not filled in here. When several formats of one palettized
        // kind are offered, the last one keeps the index.
        if (f.flags & D3DPF_PALETTEINDEXED8) {
            t.kind = TXF_8BPP_RAMP;
            t.bits = 8;
            write_debug_log("  TXFORMAT : texture format %d, 8bit palettized\n", i);
            d3d_txf_8bit = i;
            continue;
        }
        if (f.flags & D3DPF_PALETTEINDEXED4) {
            t.kind = TXF_4BPP_RAMP;
            t.bits = 4;
            write_debug_log(" TXFORMAT : texture format %d, 4bit palettized\n", i);
            d3d_txf_4bit = i;
            continue;
        }
        if (f.bits != 16)
            write_debug_log("THIS IS NOT A 16 bit RGB PIXELFORMAT = (%d) bits\n", f.bits);
        t.r_pos = plat::mask_shift(f.r_mask);
        t.g_pos = plat::mask_shift(f.g_mask);
        t.b_pos = plat::mask_shift(f.b_mask);
        t.r_width = plat::mask_bits(f.r_mask);
        t.g_width = plat::mask_bits(f.g_mask);
        t.b_width = plat::mask_bits(f.b_mask);
        // The shift is how many low bits an 8-bit channel loses to fit its field: a 5-bit red
        // gives 8 - 5 = 3, a 6-bit green gives 2.
        t.r_shift = 8 - t.r_width;
        t.g_shift = 8 - t.g_width;
        t.b_shift = 8 - t.b_width;
        if (f.flags & D3DPF_ALPHAPIXELS) {
            t.a_pos = plat::mask_shift(f.a_mask);
            t.a_width = plat::mask_bits(f.a_mask);
            t.a_shift = 8 - t.a_width;
            t.kind = TXF_16BPP_ALPHA;
            t.bits = 16;
            write_debug_log(" TXFORMAT : ALPHA texture format %d, rgba %d:%d:%d:%d (%d,%d,%d,%d) screen = %d:%d:%d "
                            "(%d,%d,%d)\n",
                            i, t.r_width, t.g_width, t.b_width, t.a_width, t.r_pos, t.g_pos, t.b_pos, t.a_pos, sr, sg,
                            sb, srp, sgp, sbp);
            // The widest alpha channel wins. The comparison is strict, so of two 4-bit alphas the
            // earlier stays, while an 8-bit one replaces either. The test for a negative index
            // must come first, because it keeps -1 from being used as an index.
            if (d3d_txf_alpha < 0 || t.a_width > m_txf_drv_info[d3d_txf_alpha].a_width) {
                d3d_txf_alpha = i;
                write_debug_log(" TXFORMAT : Selected ALPHA texture format %d, rgba %d:%d:%d:%d (%d,%d,%d,%d) screen = "
                                "%d:%d:%d (%d,%d,%d)\n",
                                i, t.r_width, t.g_width, t.b_width, t.a_width, t.r_pos, t.g_pos, t.b_pos, t.a_pos, sr,
                                sg, sb, srp, sgp, sbp);
            }
            continue;
        }
        t.kind = TXF_16BPP_RGB;
        t.bits = 16;
        write_debug_log(" TXFORMAT : texture format %d, rgb %d:%d:%d (%d,%d,%d) screen = %d:%d:%d (%d,%d,%d)\n", i,
                        t.r_width, t.g_width, t.b_width, t.r_pos, t.g_pos, t.b_pos, sr, sg, sb, srp, sgp, sbp);
        const int total = t.r_width + t.g_width + t.b_width;
        // A format with more colour bits than the screen stays in the table but cannot become the
        // RGB choice: 5:6:5 has 16 bits and is passed over on a 5:5:5 screen, which has 15.
        if (total > sr + sg + sb)
            continue;
        if (d3d_txf_rgb < 0) {
            d3d_txf_rgb = i;
            continue;
        }
        const c_txf_drv_info& cur = m_txf_drv_info[d3d_txf_rgb];
        // The first format that fits was taken whatever its channel order. A later one replaces it
        // when its channels sit where the screen's do and it has at least as many colour bits, so
        // on a 5:6:5 screen a 5:6:5 format displaces an earlier 5:5:5 one, and an equal match goes
        // to the later entry.
        if (t.r_pos == srp && t.g_pos == sgp && t.b_pos == sbp && total >= cur.r_width + cur.g_width + cur.b_width) {
            d3d_txf_rgb = i;
            write_debug_log("TXFORMAT : using this texture format for rgb\n");
        }
    }
    write_debug_log("TXFORMAT : END ENUM TEXTURE FORMATS\n");
}

void d3d_select_texture_format(int kind)
{
    int index;
    switch (kind) {
    case TXF_4BPP_RAMP:
        index = d3d_txf_4bit;
        write_debug_log("TXF_4BPP_RAMP selected = %d\n", index);
        break;
    case TXF_8BPP_RAMP:
        index = d3d_txf_8bit;
        write_debug_log("TXF_8BPP_RAMP selected = %d\n", index);
        break;
    case TXF_16BPP_RGB:
        index = d3d_txf_rgb;
        write_debug_log("TXF_16BPP_RGB selected = %d\n", index);
        break;
    case TXF_16BPP_ALPHA:
        index = d3d_txf_alpha;
        write_debug_log("TXF_16BPP_ALPHA selected = %d\n", index);
        break;
    default:
        fatal_error("%s[%d] : Illegal texture format type\n", __FILE__, __LINE__);
    }
    // A kind the device does not offer leaves nothing to load textures in.
    if (index < 0)
        fatal_error("%s[%d] : The device offers no texture format of type %d\n", __FILE__, __LINE__, kind);
    // Stored after both checks, so a refused kind does not disturb the earlier selection.
    d3d_txf_selected = index;
}

D3DPixelFormat d3d_texture_pixel_format()
{
    if (d3d_txf_selected < 0)
        fatal_error("%s[%d] : No texture format selected\n", __FILE__, __LINE__);
    return m_txf_drv_info[d3d_txf_selected].format;
}

int d3d_texture_format_kind()
{
    // Unlike d3d_texture_pixel_format, asking for the kind before a selection is allowed and gives
    // 0.
    if (d3d_txf_selected < 0)
        return 0;
    return m_txf_drv_info[d3d_txf_selected].kind;
}
