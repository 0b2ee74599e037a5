/*
 * Emulates 2D DirectDraw surfaces in plain memory: locking, filling, blitting, flipping and
 * conversion to 32-bit ARGB, together with palettes, clippers and settable driver and mode lists.
 * Whole-picture blits are put off: the destination either links to its source surface or has its
 * picture kept by a render hook, and the pixels arrive when something needs them. Code that
 * changes a surface therefore calls before_write first, and code that reads pixels calls
 * fill_shown and then the hook's before_cpu_access. After a CPU write the hook is told, then a
 * primary surface is presented. Many entry points first ask dd_check, which can inject a failure.
 */
#include "plat/ddraw.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "plat/bitmask.hpp"
#include "plat/window.hpp"

namespace plat {

namespace {

// A failure planned for one kind of call: the first skip calls pass, the next times calls return
// code. With times at 0 the entry is idle, which is the starting state.
struct Injection {
    DDResult code = DD_OK;
    int skip = 0;
    int times = 0;
};
// Indexed by the numeric value of DDCall, so Count has to stay larger than the value of any call
// that is checked.
std::array<Injection, static_cast<std::size_t>(DDCall::Count)> g_injections;

std::vector<DDDriverInfo> default_drivers()
{
    return {DDDriverInfo{false, {}, "Primary Display Driver", "display"}};
}
std::vector<DDDriverInfo> g_drivers = default_drivers();

// Eight sizes at four depths give 32 modes, grouped by depth: the eight 8-bit modes come first,
// then 16, 24 and 32 bits.
std::vector<DDDisplayMode> default_modes()
{
    std::vector<DDDisplayMode> modes;
    const int sizes[][2] = {{320, 200}, {320, 240},  {640, 400},   {640, 480},
                            {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    for (int bpp : {8, 16, 24, 32})
        for (const auto& s : sizes)
            modes.push_back({s[0], s[1], bpp});
    return modes;
}
std::vector<DDDisplayMode> g_modes = default_modes();
DDPixelFormat g_16bit = dd_format_565();

int bytes_per_pixel(const DDPixelFormat& f)
{
    // Rounds up to whole bytes, so a 15-bit format takes (15 + 7) / 8 = 2 bytes, the same as a
    // 16-bit one.
    return static_cast<int>((f.bit_count + 7) / 8);
}

// One colour channel of a pixel format, worked out once for a whole conversion: where it
// sits in a raw pixel and the 8-bit value of each of its values (rounded to nearest).
class ChannelTo8 {
public:
    // Shifting the mask down gives the channel's largest value: 0xF800 has shift 11 and maximum
    // 31, so its table gets 32 entries.
    explicit ChannelTo8(std::uint32_t mask) : m_mask(mask), m_shift(mask_shift(mask)), m_max(mask >> m_shift)
    {
        if (m_mask == 0 || m_max > 0xFFFF)
            return; // empty, or too wide for a table: computed per value
        m_table.resize(static_cast<std::size_t>(m_max) + 1);
        for (std::uint32_t c = 0; c <= m_max; ++c)
            m_table[c] = static_cast<std::uint8_t>(scale(c));
    }
    // An empty table has two meanings here. A zero mask yields 0 without reaching scale, which
    // would divide by a zero m_max; a channel wider than 16 bits is scaled on the spot.
    std::uint32_t operator()(std::uint32_t v) const
    {
        const std::uint32_t c = (v & m_mask) >> m_shift;
        return m_table.empty() ? (m_mask ? scale(c) : 0) : m_table[c];
    }

private:
    // Adding half the divisor rounds to nearest: for a 5-bit channel, 16 becomes (16 * 255 + 15) /
    // 31 = 132. The 64-bit product keeps wide channels from overflowing.
    std::uint32_t scale(std::uint32_t c) const
    {
        return static_cast<std::uint32_t>((std::uint64_t{c} * 255 + m_max / 2) / m_max);
    }

    // The constructor's initialisers use one another, and members are initialised in declaration
    // order: m_mask and m_shift must stay declared before m_max.
    std::uint32_t m_mask;
    int m_shift;
    std::uint32_t m_max;
    std::vector<std::uint8_t> m_table;
};

DDPixelFormat rgb_format(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    DDPixelFormat f;
    f.flags = DDPF_RGB;
    f.bit_count = bits;
    f.r_mask = r;
    f.g_mask = g;
    f.b_mask = b;
    return f;
}

} // namespace

bool operator==(const DDPixelFormat& a, const DDPixelFormat& b)
{
    return a.size == b.size && a.flags == b.flags && a.fourcc == b.fourcc && a.bit_count == b.bit_count &&
           a.r_mask == b.r_mask && a.g_mask == b.g_mask && a.b_mask == b.b_mask && a.a_mask == b.a_mask;
}

bool operator==(const DDGuid& a, const DDGuid& b)
{
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

std::string dd_guid_text(const DDGuid& g)
{
    // The text is 38 characters with braces and dashes, 39 bytes with the terminator, so it fits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

DDPixelFormat dd_format_8bit()
{
    DDPixelFormat f;
    f.flags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    f.bit_count = 8;
    return f;
}

DDPixelFormat dd_format_565()
{
    return rgb_format(16, 0xF800, 0x07E0, 0x001F);
}

DDPixelFormat dd_format_555()
{
    return rgb_format(16, 0x7C00, 0x03E0, 0x001F);
}

DDPixelFormat dd_format_888()
{
    return rgb_format(24, 0xFF0000, 0x00FF00, 0x0000FF);
}

// Searches the table in order and returns a static string, which the caller must not free. An
// unlisted code gives an empty string, not null, so the result can be printed directly.
const char* dd_result_name(DDResult code)
{
    struct Name {
        DDResult code;
        const char* name;
    };
    static const Name names[] = {
        {DD_OK, "DD_OK"},
        {DDERR_UNSUPPORTED, "DDERR_UNSUPPORTED"},
        {DDERR_GENERIC, "DDERR_GENERIC"},
        {DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY"},
        {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
        {DDERR_INCOMPATIBLEPRIMARY, "DDERR_INCOMPATIBLEPRIMARY"},
        {DDERR_INVALIDCAPS, "DDERR_INVALIDCAPS"},
        {DDERR_INVALIDMODE, "DDERR_INVALIDMODE"},
        {DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT"},
        {DDERR_INVALIDPIXELFORMAT, "DDERR_INVALIDPIXELFORMAT"},
        {DDERR_INVALIDRECT, "DDERR_INVALIDRECT"},
        {DDERR_LOCKEDSURFACES, "DDERR_LOCKEDSURFACES"},
        {DDERR_NOALPHAHW, "DDERR_NOALPHAHW"},
        {DDERR_NOCOOPERATIVELEVELSET, "DDERR_NOCOOPERATIVELEVELSET"},
        {DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE"},
        {DDERR_NOFLIPHW, "DDERR_NOFLIPHW"},
        {DDERR_NOT8BITCOLOR, "DDERR_NOT8BITCOLOR"},
        {DDERR_NOZBUFFERHW, "DDERR_NOZBUFFERHW"},
        {DDERR_OUTOFCAPS, "DDERR_OUTOFCAPS"},
        {DDERR_OUTOFVIDEOMEMORY, "DDERR_OUTOFVIDEOMEMORY"},
        {DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY"},
        {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
        {DDERR_WASSTILLDRAWING, "DDERR_WASSTILLDRAWING"},
        {DDERR_INVALIDDIRECTDRAWGUID, "DDERR_INVALIDDIRECTDRAWGUID"},
        {DDERR_DIRECTDRAWALREADYCREATED, "DDERR_DIRECTDRAWALREADYCREATED"},
        {DDERR_NODIRECTDRAWHW, "DDERR_NODIRECTDRAWHW"},
        {DDERR_PRIMARYSURFACEALREADYEXISTS, "DDERR_PRIMARYSURFACEALREADYEXISTS"},
        {DDERR_NOEMULATION, "DDERR_NOEMULATION"},
        {DDERR_HWNDSUBCLASSED, "DDERR_HWNDSUBCLASSED"},
        {DDERR_HWNDALREADYSET, "DDERR_HWNDALREADYSET"},
        {DDERR_NOPALETTEATTACHED, "DDERR_NOPALETTEATTACHED"},
        {DDERR_NOPALETTEHW, "DDERR_NOPALETTEHW"},
        {DDERR_EXCLUSIVEMODEALREADYSET, "DDERR_EXCLUSIVEMODEALREADYSET"},
        {DDERR_NOTLOCKED, "DDERR_NOTLOCKED"},
        {DDERR_NOTFLIPPABLE, "DDERR_NOTFLIPPABLE"},
        {DDERR_NOTFOUND, "DDERR_NOTFOUND"},
        {DDERR_WRONGMODE, "DDERR_WRONGMODE"},
        {DDERR_IMPLICITLYCREATED, "DDERR_IMPLICITLYCREATED"},
        {DDERR_NOTPALETTIZED, "DDERR_NOTPALETTIZED"},
        {DDERR_UNSUPPORTEDMODE, "DDERR_UNSUPPORTEDMODE"},
        {DDERR_NOMIPMAPHW, "DDERR_NOMIPMAPHW"},
        {DDERR_INVALIDSURFACETYPE, "DDERR_INVALIDSURFACETYPE"},
    };
    for (const Name& n : names)
        if (n.code == code)
            return n.name;
    return "";
}

// Replaces whatever was planned for this call, including counts that were partly used up.
void dd_inject_failure(DDCall call, DDResult code, int skip, int times)
{
    g_injections[static_cast<std::size_t>(call)] = {code, skip, times};
}

void dd_clear_failures()
{
    g_injections.fill({});
}

// Entry points call this before doing any work, so an injected failure leaves their state and
// output parameters untouched. They test the result as a condition, which relies on DD_OK being
// zero. With skip 2 and times 1, the first two calls pass, the third returns the code and the
// fourth passes again.
DDResult dd_check(DDCall call)
{
    Injection& in = g_injections[static_cast<std::size_t>(call)];
    if (in.times <= 0)
        return DD_OK;
    if (in.skip > 0) {
        --in.skip;
        return DD_OK;
    }
    --in.times;
    return in.code;
}

void dd_set_drivers(std::vector<DDDriverInfo> drivers)
{
    g_drivers = std::move(drivers);
}

const std::vector<DDDriverInfo>& dd_drivers()
{
    return g_drivers;
}

// Passes the drivers to the callback in list order, with a null guid for a driver that has none. A
// callback returning false ends the loop early, and the result is still DD_OK. The loop walks
// g_drivers itself, so the callback must not replace the list through dd_set_drivers.
DDResult direct_draw_enumerate(
    const std::function<bool(const DDGuid* guid, const std::string& description, const std::string& name)>& cb)
{
    if (DDResult r = dd_check(DDCall::DirectDrawEnumerate))
        return r;
    for (const DDDriverInfo& d : g_drivers)
        if (!cb(d.has_guid ? &d.guid : nullptr, d.description, d.name))
            break;
    return DD_OK;
}

void dd_set_display_modes(std::vector<DDDisplayMode> modes)
{
    g_modes = std::move(modes);
}

void dd_set_16bit_format(const DDPixelFormat& format)
{
    g_16bit = format;
}

const std::vector<DDDisplayMode>& dd_display_modes()
{
    return g_modes;
}

const DDPixelFormat& dd_16bit_format()
{
    return g_16bit;
}

// ---------------------------------------------------------------------------------------
// Palette and clipper

DDPalette::DDPalette(const DDPaletteEntry* entries)
{
    // A non-null pointer must lead to a full table of 256 entries; there is no count to check
    // against.
    if (entries)
        std::copy(entries, entries + 256, m_entries);
}

DDResult DDPalette::set_entries(int first, int count, const DDPaletteEntry* entries)
{
    if (DDResult r = dd_check(DDCall::SetEntries))
        return r;
    // The range must end within the table: first 250 with count 6 is accepted, with count 7
    // refused. A count of 0 passes and changes nothing, but the pointer must still be non-null.
    if (!entries || first < 0 || count < 0 || first + count > 256)
        return DDERR_INVALIDPARAMS;
    // Nothing is redrawn here. Surfaces look the entries up in to_argb, so new colours appear at
    // the next conversion.
    std::copy(entries, entries + count, m_entries + first);
    return DD_OK;
}

// Finds the entry with the smallest squared RGB distance, leaving out index skip. A skip value
// outside 0 to 255, such as -1, leaves none out.
int DDPalette::nearest(int red, int green, int blue, int skip) const
{
    int best = skip == 0 ? 1 : 0;
    // A negative distance means that no candidate has been seen yet, so the first entry examined
    // is taken whatever its distance.
    long best_d = -1;
    for (int i = 0; i < 256; ++i) {
        if (i == skip)
            continue;
        const DDPaletteEntry& e = m_entries[static_cast<std::size_t>(i)];
        const long dr = e.red - red, dg = e.green - green, db = e.blue - blue;
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when several entries are equally near.
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

DDResult DDPalette::get_entries(int first, int count, DDPaletteEntry* out) const
{
    if (!out || first < 0 || count < 0 || first + count > 256)
        return DDERR_INVALIDPARAMS;
    std::copy(m_entries + first, m_entries + first + count, out);
    return DD_OK;
}

DDResult DDClipper::set_hwnd(Window* w)
{
    if (DDResult r = dd_check(DDCall::SetHWnd))
        return r;
    m_window = w;
    return DD_OK;
}

// On an injected failure, out keeps whatever it held before.
DDResult direct_draw_create_clipper(std::shared_ptr<DDClipper>& out)
{
    if (DDResult r = dd_check(DDCall::CreateClipper))
        return r;
    out = std::make_shared<DDClipper>();
    return DD_OK;
}

// ---------------------------------------------------------------------------------------
// Surfaces

DDSurface::DDSurface(DirectDraw* owner, const DDSurfaceDesc& desc)
    : m_owner(owner), m_width(desc.width), m_height(desc.height), m_pitch(0), m_caps(desc.caps), m_format(desc.format)
{
    const int row = m_width * bytes_per_pixel(m_format);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, so the pitch is 16.
    // Row addresses must therefore be computed with m_pitch, not with width times pixel size.
    m_pitch = (row + 3) & ~3;
    m_pixels.assign(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(m_height), 0);
    if (m_owner)
        m_owner->m_surfaces.push_back(this);
}

DDSurface::~DDSurface()
{
    // A surface showing this one's picture uncopied keeps it.
    before_write();
    if (m_shown_from)
        m_shown_from->forget_shown(*this);
    // (Forgetting a primary may still read its pixels.)
    if (m_owner)
        m_owner->forget(this);
    // Comes last because take_copy needs the link if the pixels are still read while the owner
    // forgets this surface. It also clears the source's pointer back to this object, which would
    // otherwise dangle.
    drop_copy();
}

// Trims r in place and returns false when nothing is left. On a 640 pixel wide surface, columns
// -10 to 20 become 0 to 20, while 700 to 720 become 700 to 640, which counts as empty.
bool DDSurface::clip_rect(DDRect& r) const
{
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, m_width);
    r.bottom = std::min(r.bottom, m_height);
    return r.left < r.right && r.top < r.bottom;
}

// Reads the raw value with the lowest byte first and checks no bounds. It looks at m_pixels as
// they stand, so a picture still waiting in another surface or on the device has to be brought in
// beforehand.
std::uint32_t DDSurface::read_pixel(int x, int y) const
{
    const std::uint8_t* p = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch) +
                            static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes_per_pixel(m_format));
    switch (bytes_per_pixel(m_format)) {
    case 1:
        return p[0];
    case 2:
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
    case 3:
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default:
        // The top byte is widened to unsigned before the shift, because shifting it by 24 as an
        // int could reach the sign bit.
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
}

// The counterpart of read_pixel, with the same byte order and no bounds check. It neither serves
// surfaces that show this one uncopied nor tells the hook; that is left to the caller.
void DDSurface::write_pixel(int x, int y, std::uint32_t v)
{
    const int bpp = bytes_per_pixel(m_format);
    std::uint8_t* p = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch) +
                      static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
    for (int i = 0; i < bpp; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Expects a rectangle already clipped and not empty: the width is turned into an unsigned count,
// so a negative one would become huge. blt ensures this with clip_rect.
void DDSurface::fill_rect(const DDRect& r, std::uint32_t color)
{
    const int bpp = bytes_per_pixel(m_format);
    const std::size_t n = static_cast<std::size_t>(r.right - r.left);
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch) +
                            static_cast<std::size_t>(r.left) * static_cast<std::size_t>(bpp);
        if (y == r.top) {
            for (std::size_t x = 0; x < n; ++x)
                for (int i = 0; i < bpp; ++i)
                    row[x * static_cast<std::size_t>(bpp) + static_cast<std::size_t>(i)] =
                        static_cast<std::uint8_t>(color >> (8 * i));
        } else {
            // Every further row is a copy of the first.
            std::memcpy(row,
                        m_pixels.data() + static_cast<std::size_t>(r.top) * static_cast<std::size_t>(m_pitch) +
                            static_cast<std::size_t>(r.left) * static_cast<std::size_t>(bpp),
                        n * static_cast<std::size_t>(bpp));
        }
    }
}

// Carries out a postponed copy, if there is one. It is const because code that merely reads may
// trigger it: the visible picture stays the same, just its storage is filled.
void DDSurface::take_copy() const
{
    DDSurface* src = m_copy_of;
    if (!src)
        return;
    // m_copy_of and the source's m_copied_to are two ends of one link and must be cleared
    // together.
    m_copy_of = nullptr;
    src->m_copied_to = nullptr;
    // Same size and depth, so the same pitch; src's own pixels are current (it shows no
    // other surface's picture uncopied while this one shows its).
    std::memcpy(const_cast<std::uint8_t*>(m_pixels.data()), src->m_pixels.data(), m_pixels.size());
}

// Gives up the postponed picture without copying it, for when this surface is about to get a new
// picture or be destroyed.
void DDSurface::drop_copy()
{
    if (m_copy_of) {
        m_copy_of->m_copied_to = nullptr;
        m_copy_of = nullptr;
    }
}

// Links this surface to src instead of copying. The caller must have checked that size and depth
// match, as take_copy copies the whole buffer in one go. A source has one m_copied_to, so it can
// serve a single surface at a time.
void DDSurface::show_uncopied(DDSurface& src)
{
    if (m_copy_of == &src)
        return; // src has not changed since: this surface still shows its picture
    // src's pixels made current, then the surfaces showing either picture uncopied served.
    src.fill_shown();
    if (src.m_copied_to)
        src.m_copied_to->take_copy();
    // A surface showing this one's old picture must take it before that picture is replaced. The
    // old picture of this surface itself is then no longer needed, so its link is dropped rather
    // than copied.
    before_write();
    drop_copy();
    m_copy_of = &src;
    src.m_copied_to = this;
}

// Brings m_pixels up to date from wherever the picture is waiting. The order matters: blt makes a
// link only while no device copy is held, so if both exist the device copy is the newer and must
// be written last.
void DDSurface::fill_shown() const
{
    take_copy();
    if (SurfaceRenderHook* from = m_shown_from) {
        // Cleared before the call, so a nested fill_shown during read_shown does not ask the
        // device again.
        m_shown_from = nullptr;
        from->read_shown(const_cast<DDSurface&>(*this));
    }
}

// Tries to leave src's picture on its device for this surface to fetch later. True means m_pixels
// are now out of date and fill_shown will fetch them; false means the caller must copy the picture
// itself.
bool DDSurface::keep_shown_from(DDSurface& src)
{
    SurfaceRenderHook* hook = src.m_hook;
    // A surface with its own hook cannot take part, and the sizes must be equal because the kept
    // picture is not stretched.
    if (m_hook || !hook || m_width != src.m_width || m_height != src.m_height)
        return false;
    // A picture another device keeps for this surface is read first.
    if (m_shown_from && m_shown_from != hook)
        fill_shown();
    if (!hook->keep_shown(*this)) {
        // The caller will now write the pixels itself. An older device copy left pending would
        // later overwrite them, so it is read in and cleared first.
        fill_shown();
        return false;
    }
    m_shown_from = hook;
    return true;
}

void DDSurface::present_if_primary()
{
    if (is_primary() && m_owner)
        m_owner->present(*this);
}

// Shared by lock and get_dc, which use the same m_locked flag: while one is active, the other gets
// DDERR_SURFACEBUSY.
DDResult DDSurface::lock_for_cpu(DDSurfaceDesc& desc)
{
    if (m_lost)
        return DDERR_SURFACELOST;
    if (m_locked)
        return DDERR_SURFACEBUSY;
    // The caller may write through the pointer unnoticed, so a linked surface has to take its copy
    // now. The next two steps make this surface's own pixels current, first from postponed
    // pictures, then from its render target.
    before_write();
    fill_shown();
    if (m_hook)
        m_hook->before_cpu_access(*this);
    m_locked = true;
    // Resets the whole description, so the pixel pointer has to be stored after it. The pointer
    // stays usable while locked, since blt and flip refuse a locked surface and so cannot swap the
    // buffer.
    get_surface_desc(desc);
    desc.surface = m_pixels.data();
    return DD_OK;
}

DDResult DDSurface::lock(const DDRect* rect, DDSurfaceDesc& desc, std::uint32_t)
{
    if (DDResult r = dd_check(DDCall::Lock))
        return r;
    // Locking part of a surface is not supported; a caller must pass null and gets all of it.
    if (rect)
        return DDERR_INVALIDPARAMS;
    return lock_for_cpu(desc);
}

DDResult DDSurface::unlock(void*)
{
    if (DDResult r = dd_check(DDCall::Unlock))
        return r;
    if (m_lost)
        return DDERR_SURFACELOST;
    if (!m_locked)
        return DDERR_NOTLOCKED;
    m_locked = false;
    // Null marks the whole surface as changed, because the lock covered all of it. The upload
    // comes before presenting, so the device already has the new pixels by then.
    if (m_hook)
        m_hook->after_cpu_write(*this, nullptr);
    present_if_primary();
    return DD_OK;
}

DDResult DDSurface::get_dc(DDSurfaceDesc& desc)
{
    if (DDResult r = dd_check(DDCall::GetDC))
        return r;
    return lock_for_cpu(desc);
}

DDResult DDSurface::release_dc()
{
    if (!m_locked)
        return DDERR_NOTLOCKED;
    m_locked = false;
    if (m_hook)
        m_hook->after_cpu_write(*this, nullptr);
    present_if_primary();
    return DD_OK;
}

// Fills or copies a rectangle, taking the cheapest way that applies: a link between surfaces, a
// picture kept on the device, a draw by the hook, and finally a copy by the CPU. Arguments are
// checked before anything changes, so a refused call leaves the pixels as they were.
DDResult DDSurface::blt(const DDRect* dst_rect, DDSurface* src, const DDRect* src_rect, std::uint32_t flags,
                        std::uint32_t fill_color)
{
    if (DDResult r = dd_check(DDCall::Blt))
        return r;
    if (m_lost || (src && src->m_lost))
        return DDERR_SURFACELOST;
    if (m_locked || (src && src != this && src->m_locked))
        return DDERR_SURFACEBUSY;
    DDRect d = dst_rect ? *dst_rect : DDRect{0, 0, m_width, m_height};
    if (d.left >= d.right || d.top >= d.bottom)
        return DDERR_INVALIDRECT;

    if (flags & DDBLT_COLORFILL) {
        // Without a clipper, a rectangle reaching outside the surface is an error. With one it is
        // trimmed, and a rectangle entirely outside succeeds without drawing.
        if (!m_clipper && (d.left < 0 || d.top < 0 || d.right > m_width || d.bottom > m_height))
            return DDERR_INVALIDRECT;
        if (!clip_rect(d))
            return DD_OK;
        before_write();
        // When the hook has done the fill, the CPU pixels are left behind the device's; a later
        // before_cpu_access brings them up to date.
        if (m_hook && m_hook->fill(*this, &d, fill_color))
            return DD_OK;
        // Pixels outside the rectangle must survive, so the current picture is fetched even though
        // part of it is about to be overwritten.
        fill_shown();
        if (m_hook)
            m_hook->before_cpu_access(*this);
        fill_rect(d, fill_color);
        if (m_hook)
            m_hook->after_cpu_write(*this, &d);
        present_if_primary();
        return DD_OK;
    }

    if (!src)
        return DDERR_INVALIDPARAMS;
    // The bit counts must be equal because raw pixel values are copied as they are, without
    // converting between formats.
    if (src->bits_per_pixel() != bits_per_pixel())
        return DDERR_INVALIDPIXELFORMAT;
    DDRect s = src_rect ? *src_rect : DDRect{0, 0, src->m_width, src->m_height};
    if (s.left < 0 || s.top < 0 || s.right > src->m_width || s.bottom > src->m_height || s.left >= s.right ||
        s.top >= s.bottom)
        return DDERR_INVALIDRECT;
    const bool keyed = (flags & DDBLT_KEYSRC) != 0;
    if (keyed && !src->m_has_key)
        return DDERR_INVALIDPARAMS;

    // The destination rectangle as asked (for the stretch factors), then clipped.
    const DDRect full = d;
    // The same rule as for fills: trimmed with a clipper, refused without one.
    if (!m_clipper && (d.left < 0 || d.top < 0 || d.right > m_width || d.bottom > m_height))
        return DDERR_INVALIDRECT;
    if (!clip_rect(d))
        return DD_OK;

    // The whole picture of a device's target shown on a plain surface (the frame on the
    // screen): kept on the device, read only when the pixels are wanted.
    const DDRect whole{0, 0, m_width, m_height};
    const auto same = [](const DDRect& a, const DDRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // True when an unkeyed blit covers the whole destination from the whole source. The two sizes
    // may still differ, so both shortcuts compare them as well.
    const bool whole_picture = !keyed && src != this && same(full, whole) && same(d, whole) &&
                               same(s, DDRect{0, 0, src->m_width, src->m_height});
    // Between two surfaces in memory: copied only when wanted.
    if (whole_picture && src->m_width == m_width && src->m_height == m_height && !src->m_hook && !m_hook &&
        !src->m_shown_from && !m_shown_from) {
        show_uncopied(*src);
        present_if_primary();
        return DD_OK;
    }
    // From here on this surface's picture changes, so a surface linked to it takes its copy first.
    // The shortcut above does this inside show_uncopied.
    before_write();
    if (whole_picture && src->m_hook && keep_shown_from(*src)) {
        present_if_primary();
        return DD_OK;
    }
    // Both sides are needed: the source to read from, the destination because a partial or keyed
    // blit leaves some of its pixels in place.
    src->fill_shown();
    fill_shown();
    // For a blit from the surface onto itself, the destination's own read-back below serves both
    // roles.
    if (src->m_hook && src != this)
        src->m_hook->before_cpu_access(*src);
    // When the hook draws the blit, the CPU pixels are not touched and nothing is presented here.
    if (m_hook && m_hook->blit_onto(*this, d, *src, s, keyed))
        return DD_OK;
    if (m_hook)
        m_hook->before_cpu_access(*this);

    // A copy of the source when it overlaps the destination.
    std::vector<std::uint8_t> copy;
    const std::uint8_t* src_pixels = src->m_pixels.data();
    if (src == this) {
        // Without it, moving a picture down by one row within the surface would read rows already
        // overwritten and repeat the first one throughout.
        copy = m_pixels;
        src_pixels = copy.data();
    }
    const int bpp = bytes_per_pixel(m_format);
    const auto bytes = [](int n, int size) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(size); };
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    const int dw = full.right - full.left, dh = full.bottom - full.top;
    // Compares the size as asked, not as clipped, so a blit trimmed at an edge is not mistaken for
    // a stretched one.
    if (!keyed && sw == dw && sh == dh) {
        // One size, no key: whole rows.
        const std::size_t row = bytes(d.right - d.left, bpp);
        // What was clipped off the destination is skipped in the source too: asked for left -10
        // and clipped to 0, with source left 5, copying starts at column 15.
        const int sx = s.left + (d.left - full.left);
        for (int y = d.top; y < d.bottom; ++y) {
            const int sy = s.top + (y - full.top);
            std::memcpy(m_pixels.data() + bytes(y, m_pitch) + bytes(d.left, bpp),
                        src_pixels + bytes(sy, src->m_pitch) + bytes(sx, bpp), row);
        }
    } else {
        // The source column of every destination column, worked out once.
        std::vector<int> columns(static_cast<std::size_t>(d.right - d.left));
        // Rounds down to a source column: stretching 4 columns to 8 gives 0, 0, 1, 1, 2, 2, 3, 3.
        // Counting from the unclipped left edge keeps the scale steady under clipping, and the
        // offset stays below dw, so the result stays inside the source. The wider product avoids
        // overflow.
        for (int x = d.left; x < d.right; ++x)
            columns[static_cast<std::size_t>(x - d.left)] =
                s.left + static_cast<int>(static_cast<long long>(x - full.left) * sw / dw);
        const std::uint32_t key = src->m_key.low;
        for (int y = d.top; y < d.bottom; ++y) {
            const int sy = s.top + static_cast<int>(static_cast<long long>(y - full.top) * sh / dh);
            const std::uint8_t* src_row = src_pixels + bytes(sy, src->m_pitch);
            std::uint8_t* dst = m_pixels.data() + bytes(y, m_pitch) + bytes(d.left, bpp);
            for (std::size_t i = 0; i < columns.size(); ++i, dst += bpp) {
                const std::uint8_t* p = src_row + bytes(columns[i], bpp);
                // The raw value is assembled lowest byte first, as in read_pixel, and compared
                // with the key's low value. A match leaves the destination pixel as it was.
                if (keyed) {
                    std::uint32_t v = 0;
                    for (int b = 0; b < bpp; ++b)
                        v |= static_cast<std::uint32_t>(p[b]) << (8 * b);
                    if (v == key)
                        continue;
                }
                std::memcpy(dst, p, static_cast<std::size_t>(bpp));
            }
        }
    }
    if (m_hook)
        m_hook->after_cpu_write(*this, &d);
    present_if_primary();
    return DD_OK;
}

// Shows the back buffer's picture on this surface. Both parameters are ignored: the partner is
// always m_back. Without a hook the two pixel buffers trade places, so the back buffer then holds
// the former front picture.
DDResult DDSurface::flip(DDSurface*, std::uint32_t)
{
    if (DDResult r = dd_check(DDCall::Flip))
        return r;
    if (!m_back)
        return DDERR_NOTFLIPPABLE;
    if (m_lost || m_back->m_lost)
        return DDERR_SURFACELOST;
    if (m_locked || m_back->m_locked)
        return DDERR_SURFACEBUSY;
    // Both pictures are about to change hands, so surfaces linked to either must take their copies
    // first. If the front was linked to the back, it is unlinked here too.
    before_write();
    m_back->before_write();
    if (m_back->m_hook) {
        // The GPU copy stays with the back buffer: its picture is kept on the device for
        // this surface, or its CPU pixels are brought up to date and shown; the back
        // buffer keeps what it had.
        drop_copy();
        if (!keep_shown_from(*m_back)) {
            m_back->m_hook->before_cpu_access(*m_back);
            m_pixels = m_back->m_pixels;
        }
    } else {
        // Links and device copies belong to the surface object, not to its buffer. Left pending
        // across the swap, they would later write the old picture over the new one.
        fill_shown();
        m_back->fill_shown();
        std::swap(m_pixels, m_back->m_pixels);
    }
    present_if_primary();
    return DD_OK;
}

DDResult DDSurface::get_attached_surface(std::uint32_t caps, std::shared_ptr<DDSurface>& out)
{
    if (DDResult r = dd_check(DDCall::GetAttachedSurface))
        return r;
    // Back buffers are the one kind of attachment known here. The caller gets shared ownership, so
    // the back buffer can outlive the front.
    if ((caps & DDSCAPS_BACKBUFFER) && m_back) {
        out = m_back;
        return DD_OK;
    }
    return DDERR_NOTFOUND;
}

DDResult DDSurface::set_color_key(std::uint32_t flags, const DDColorKey* key)
{
    if (DDResult r = dd_check(DDCall::SetColorKey))
        return r;
    // Just the source key for blits can be set. A null key removes it, after which a keyed blit
    // from this surface returns DDERR_INVALIDPARAMS.
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    if (key) {
        m_key = *key;
        m_has_key = true;
    } else {
        m_has_key = false;
    }
    return DD_OK;
}

DDResult DDSurface::set_palette(std::shared_ptr<DDPalette> palette)
{
    if (DDResult r = dd_check(DDCall::SetPalette))
        return r;
    if (m_lost)
        return DDERR_SURFACELOST;
    // A null palette is accepted on any format and detaches the current one; to_argb then treats
    // 8-bit values as greys.
    if (palette && !(m_format.flags & DDPF_PALETTEINDEXED8))
        return DDERR_NOT8BITCOLOR;
    m_palette = std::move(palette);
    // The back buffer shares the palette, so colours stay the same after a flip exchanges the
    // pictures.
    if (m_back)
        m_back->m_palette = m_palette;
    return DD_OK;
}

DDResult DDSurface::set_clipper(std::shared_ptr<DDClipper> clipper)
{
    if (DDResult r = dd_check(DDCall::SetClipper))
        return r;
    m_clipper = std::move(clipper);
    return DD_OK;
}

DDResult DDSurface::get_pixel_format(DDPixelFormat& out)
{
    if (DDResult r = dd_check(DDCall::GetPixelFormat))
        return r;
    out = m_format;
    return DD_OK;
}

DDResult DDSurface::get_surface_desc(DDSurfaceDesc& out)
{
    if (DDResult r = dd_check(DDCall::GetSurfaceDesc))
        return r;
    // Overwrites the caller's whole structure, so anything stored in it before the call is lost.
    out = DDSurfaceDesc{};
    out.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    out.width = m_width;
    out.height = m_height;
    out.pitch = m_pitch;
    out.caps = m_caps;
    out.format = m_format;
    out.back_buffer_count = m_back ? 1 : 0;
    return DD_OK;
}

DDResult DDSurface::query_interface2(std::shared_ptr<DDSurface>&)
{
    return dd_check(DDCall::QueryInterface);
}

DDResult DDSurface::restore()
{
    if (DDResult r = dd_check(DDCall::Restore))
        return r;
    // A surface that belongs to a front buffer cannot be restored by itself; restoring the front
    // clears the lost flag on both. The pixels are not touched.
    if (m_front_owner)
        return DDERR_IMPLICITLYCREATED;
    m_lost = false;
    if (m_back)
        m_back->m_lost = false;
    return DD_OK;
}

std::vector<std::uint32_t> DDSurface::to_argb()
{
    std::vector<std::uint32_t> out;
    to_argb(out);
    return out;
}

// Converts the picture to opaque 0xFFrrggbb values, row after row without the pitch padding.
// Passing the same vector again reuses its storage. It is not const, since postponed or device
// pixels may have to be fetched first.
void DDSurface::to_argb(std::vector<std::uint32_t>& out)
{
    fill_shown();
    if (m_hook)
        m_hook->before_cpu_access(*this);
    const std::size_t w = static_cast<std::size_t>(m_width);
    out.resize(w * static_cast<std::size_t>(m_height));
    const int bpp = bytes_per_pixel(m_format);
    if ((m_format.flags & DDPF_PALETTEINDEXED8) != 0) {
        // Rebuilt on each call because palette entries can change between calls without the
        // surface being told.
        std::array<std::uint32_t, 256> colours;
        for (std::uint32_t v = 0; v < 256; ++v) {
            if (m_palette) {
                const DDPaletteEntry& e = m_palette->entry(static_cast<int>(v));
                colours[v] = 0xFF000000u | (std::uint32_t{e.red} << 16) | (std::uint32_t{e.green} << 8) | e.blue;
            } else {
                colours[v] = 0xFF000000u | (v << 16) | (v << 8) | v;
            }
        }
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* row = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch);
            std::uint32_t* o = out.data() + static_cast<std::size_t>(y) * w;
            for (std::size_t x = 0; x < w; ++x)
                o[x] = colours[row[x * static_cast<std::size_t>(bpp)]];
        }
        return;
    }
    const ChannelTo8 r(m_format.r_mask), g(m_format.g_mask), b(m_format.b_mask);
    if (bpp == 2) {
        // One table look-up a pixel.
        if (m_argb16.empty()) {
            // Built at the first conversion and kept with the surface, which works because
            // m_format is set in the constructor and not changed afterwards. For 565, the value
            // 0xF800 maps to 0xFFFF0000.
            m_argb16.resize(65536);
            for (std::uint32_t v = 0; v < 65536; ++v)
                m_argb16[v] = 0xFF000000u | (r(v) << 16) | (g(v) << 8) | b(v);
        }
        const std::uint32_t* table = m_argb16.data();
        for (int y = 0; y < m_height; ++y) {
            // Reading whole 16-bit values matches read_pixel's byte order on a little-endian
            // machine. The pitch is a multiple of 4, so rows start suitably aligned.
            const auto* p = reinterpret_cast<const std::uint16_t*>(
                m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch));
            std::uint32_t* o = out.data() + static_cast<std::size_t>(y) * w;
            for (std::size_t x = 0; x < w; ++x)
                o[x] = table[p[x]];
        }
        return;
    }
    // The pixel size is a template argument, so the inner byte loop has a fixed length known at
    // compile time for each of the cases below.
    const auto rows = [&]<int kBytes>() {
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* p = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch);
            std::uint32_t* o = out.data() + static_cast<std::size_t>(y) * w;
            for (std::size_t x = 0; x < w; ++x, p += kBytes) {
                std::uint32_t v = 0;
                for (int i = 0; i < kBytes; ++i)
                    v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
                o[x] = 0xFF000000u | (r(v) << 16) | (g(v) << 8) | b(v);
            }
        }
    };
    switch (bpp) {
    // Reached by one-byte formats without the palette flag, whose colours come from the channel
    // masks.
    case 1:
        rows.operator()<1>();
        break;
    case 3:
        rows.operator()<3>();
        break;
    default:
        rows.operator()<4>();
        break;
    }
}

} // namespace plat
