// The palette table and the DirectDraw palette of the 8-bit screen modes.
#include "gfx_internal.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// Colours in this table serve picture loading and colour conversion in any depth, while g_palette
// exists only when the screen has 8 bits or fewer. init_palette sets g_made in that case and
// g_ignored in the deeper modes.
plat::DDPaletteEntry g_table[256];
bool g_table_made = false;
bool g_made = false;
bool g_ignored = false;
std::shared_ptr<plat::DDPalette> g_palette;

} // namespace

namespace gfx_internal {
void reset_palette_state()
{
    for (plat::DDPaletteEntry& e : g_table)
        e = {};
    g_table_made = g_made = g_ignored = false;
    g_palette.reset();
}

// Lets go of the palette while g_table keeps its colours; callers do this before they destroy the
// DirectDraw object it came from.
void release_palette()
{
    g_palette.reset();
    g_made = false;
}
} // namespace gfx_internal

plat::DDPaletteEntry* xvga_palette_table()
{
    return g_table;
}

bool xvga_palette_ignored()
{
    return g_ignored;
}

int init_palette()
{
    // Later calls stop here, so colours loaded since the first one are not wiped.
    if (g_table_made)
        return 0;
    g_table_made = true;
    for (plat::DDPaletteEntry& e : g_table)
        e = {};
    if (xvga_screen_depth <= 8) {
        const plat::DDResult r =
            xvga_dd ? xvga_dd->create_palette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256, g_table, g_palette)
                    : plat::DDERR_INVALIDOBJECT;
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : could not create a palette (%s)\n", __FILE__, __LINE__, dd_error_string(r));
        // Has to be set before the attach calls, which report an uninitialised palette while it is
        // false. The three screen surfaces must exist by now as well.
        g_made = true;
        attach_palette(0);
        attach_palette(1);
        attach_palette(2);
    } else {
        write_debug_log(" %s(%d) : 16 bit screen mode -> ignore palette\n", __FILE__, __LINE__);
        g_ignored = true;
    }
    return 0;
}

void attach_palette(int focus)
{
    if (g_ignored)
        return;
    if (!g_made)
        fatal_error(" %s(%d) : palette was not initialized\n", __FILE__, __LINE__);
    if (focus < 0 || focus > 2)
        fatal_error(" %s(%d) : unknown focus defined\n", __FILE__, __LINE__);
    plat::DDSurface* s = xvga_focus_surface(focus);
    restore_surface(s);
    const plat::DDResult r = s ? s->set_palette(g_palette) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not set the palette (%s)\n", __FILE__, __LINE__, dd_error_string(r));
}

int set_palette_entries(const plat::DDPaletteEntry* entries, int first, int count)
{
    if (g_ignored)
        return 0;
    if (!g_made)
        fatal_error(" %s(%d) : palette was not initialized\n", __FILE__, __LINE__);
    if (first < 0)
        fatal_error(" %s(%d) : illegal palette base entry (%d)\n", __FILE__, __LINE__, first);
    // first + count is one past the last entry written: 250 with 6 gives 256 and fills 250 to 255,
    // while 250 with 7 gives 257 and is refused.
    if (first + count < 0 || first + count > 256)
        fatal_error(" %s(%d) : trying to reference an illegal palette entry (%d)\n", __FILE__, __LINE__, first + count);
    // Changes the DirectDraw palette; g_table, which convert_color reads, is not written here.
    const plat::DDResult r = g_palette->set_entries(first, count, entries);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could set entries (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    // Pixels already on the screen take the new colours at the next presentation.
    return 0;
}
