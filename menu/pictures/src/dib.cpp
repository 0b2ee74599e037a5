/*
 * Holds device-independent bitmaps in reference-counted images that several pictures may share,
 * and copies an image only when one picture is about to write to it. Rows are stored bottom first.
 * At 24 and 32 bits a canvas draws straight onto the stored pixels; below that it draws on a
 * 32-bit surface, and the changed pixels are converted back before the picture is next read,
 * written or saved. Public readers therefore flush the canvas first, while the Raw functions read
 * the stored pixels as they are. Loaders build a complete image before putting it in place, and
 * savers write the same header block and pixel bytes.
 */
#include "menu/dib.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "menu/picfiles.hpp"
#include "plat/bitmask.hpp"
#include "plat/bytes.hpp"

namespace menu {
using picfiles::pixel_format_error;

namespace {

constexpr std::uint16_t kBitmapType = 19778; // "BM"
constexpr const char* kInvalid = "DIB is invalid";
constexpr const char* kNoCanvas = "DIB does not yet have an image/canvas.\r\nEither assign an image to the DIB or call "
                                  "it's SetSize method.";

[[noreturn]] void invalid()
{
    throw EInvalidGraphic(kInvalid);
}

// Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, so 16 bytes. The product is taken in 64 bits because bitCount * width can exceed
// an int.
int pitch_of(int width, int bitCount)
{
    return static_cast<int>(((static_cast<std::int64_t>(bitCount) * width + 31) / 32) * 4);
}

TColorTable grey_ramp()
{
    TColorTable t{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        t[static_cast<std::size_t>(i)] = {v, v, v, 0};
    }
    return t;
}

// Empty pictures made by the constructor or Clear all point at this one image. It must never be
// written to; Unshare leaves it alone because its size is 0.
const std::shared_ptr<TDIBSharedImage>& empty_image()
{
    static const std::shared_ptr<TDIBSharedImage> empty = std::make_shared<TDIBSharedImage>();
    return empty;
}

// Red goes in the low byte and blue in the third, the reverse of the byte order in the pixel rows.
std::uint32_t colorref(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return r | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// Scales a channel to 8 bits by shifting alone, so the low bits stay 0: a full 5-bit channel, 31,
// becomes 248 and not 255. A mask without bits gives 0.
std::uint8_t channel_of(std::uint32_t value, std::uint32_t mask)
{
    const plat::MaskChannel c = plat::mask_channel(mask);
    if (c.width == 0)
        return 0;
    const std::uint32_t v = (value & mask) >> c.position;
    return static_cast<std::uint8_t>(c.width >= 8 ? v >> (c.width - 8) : v << (8 - c.width));
}

// The entry of the first `count` colours nearest to a COLORREF (the first of equals).
int nearest_entry(const TColorTable& table, int count, std::uint32_t color)
{
    const int r = static_cast<int>(color & 0xFF), g = static_cast<int>((color >> 8) & 0xFF),
              b = static_cast<int>((color >> 16) & 0xFF);
    int best = 0;
    // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so the first
    // entry is always taken.
    int bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const TRGBQuad& q = table[static_cast<std::size_t>(i)];
        const int dr = q.red - r, dg = q.green - g, db = q.blue - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// A COLORREF packed into a 16-bit pixel of that format (each channel's top bits).
std::uint16_t pack16(const TDIBPixelFormat& f, std::uint32_t color)
{
    // Pure red, 0x0000FF, in a 5-6-5 format gives (255 >> 3) << (6 + 5) = 0xF800.
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const auto v = ((r >> (8 - f.RBitCount)) << (f.GBitCount + f.BBitCount)) |
                   ((g >> (8 - f.GBitCount)) << f.BBitCount) | (b >> (8 - f.BBitCount));
    return static_cast<std::uint16_t>(v);
}

void put_surface(const plat::PixelView& v, int x, int y, std::uint32_t color)
{
    std::uint8_t* p = v.At(x, y);
    p[0] = static_cast<std::uint8_t>(color >> 16);
    p[1] = static_cast<std::uint8_t>(color >> 8);
    p[2] = static_cast<std::uint8_t>(color);
    p[3] = 255;
}

} // namespace

// The canvas and, below 24 bits, its 32-bit surface with the colour each pixel had when it
// was loaded or last written back (`shown`): a surface pixel that differs was drawn on.
struct TDIB::CanvasState {
    plat::Canvas canvas{plat::PixelView{}};
    // Set when the canvas's view is the image's own pixels; `surface` and `shown` are then empty
    // and nothing needs flushing.
    bool direct = false;
    plat::PixelBuffer surface;
    std::vector<std::uint32_t> shown;
    // The canvas's draw count when surface and image last agreed; an equal count lets FlushCanvas
    // return without comparing pixels.
    std::uint64_t flushedDraws = 0;
    // A writable row pointer has been given out, so the stored pixels may have changed without the
    // surface knowing.
    bool rowsOut = false;
};

// ---------------------------------------------------------------------------------
TDIBPixelFormat MakeDIBPixelFormat(int r, int g, int b)
{
    // Red lies above green and green above blue, with no gaps. For 5-6-5 the masks are 0xF800,
    // 0x07E0 and 0x001F, and RShift, GShift and BShift are 8, 3 and 3; for 8-8-8 the shifts are
    // 16, 8 and 0.
    TDIBPixelFormat f;
    f.RBitMask = ((1 << r) - 1) << (g + b);
    f.GBitMask = ((1 << g) - 1) << b;
    f.BBitMask = (1 << b) - 1;
    f.RBitCount = r;
    f.GBitCount = g;
    f.BBitCount = b;
    f.RShift = r + g + b - 8;
    f.GShift = g + b - 8;
    f.BShift = 8 - b;
    f.RShift2 = 8 - r;
    f.GShift2 = 8 - g;
    f.BShift2 = 8 - b;
    return f;
}

TDIBPixelFormat MakeDIBPixelFormatFromMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Only the widths of the masks are kept; their positions are replaced by the packed red,
    // green, blue order.
    return MakeDIBPixelFormat(plat::mask_channel(r).width, plat::mask_channel(g).width, plat::mask_channel(b).width);
}

// ---------------------------------------------------------------------------------
TPaletteManager& TPaletteManager::Instance()
{
    // Lives to the program's end: pictures may drop their palettes while statics go.
    static TPaletteManager* const manager = new TPaletteManager;
    return *manager;
}

// Equal colour lists share one handle, and each call adds a reference that one DeletePalette call
// must give back.
HPALETTE TPaletteManager::CreatePalette(const TRGBQuad* colors, int count)
{
    count = std::clamp(count, 0, 256);
    std::uint32_t checksum = 0;
    for (int i = 0; i < count; ++i)
        checksum += colors[i].blue + colors[i].green + colors[i].red;
    const std::vector<TRGBQuad> entries(colors, colors + count);
    // The checksum is a plain sum, the same for reordered colours, so it only spares comparisons;
    // the full comparison decides.
    for (const auto& item : m_items)
        if (item->checksum == checksum && item->colors == entries) {
            ++item->references;
            return item->handle;
        }
    auto item = std::make_unique<Item>();
    item->checksum = checksum;
    item->colors = entries;
    item->references = 1;
    item->handle = m_next++;
    m_items.push_back(std::move(item));
    return m_items.back()->handle;
}

void TPaletteManager::DeletePalette(HPALETTE& palette)
{
    if (palette == 0)
        return;
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& i) { return i->handle == palette; });
    // Cleared only after the search, because the lambda reads the caller's variable by reference.
    // An unknown handle is cleared too, and nothing else happens.
    palette = 0;
    if (it != m_items.end() && --(*it)->references <= 0)
        m_items.erase(it);
}

std::vector<TRGBQuad> TPaletteManager::Entries(HPALETTE palette) const
{
    for (const auto& item : m_items)
        if (item->handle == palette)
            return item->colors;
    return {};
}

int TPaletteManager::ReferenceCount(HPALETTE palette) const
{
    for (const auto& item : m_items)
        if (item->handle == palette)
            return item->references;
    return 0;
}

// ---------------------------------------------------------------------------------
TDIBSharedImage::TDIBSharedImage() : colorTable(grey_ramp()), pixelFormat(MakeDIBPixelFormat(8, 8, 8))
{
}

TDIBSharedImage::~TDIBSharedImage()
{
    // The image owns one reference to its palette; a handle of 0 is ignored by DeletePalette.
    TPaletteManager::Instance().DeletePalette(palette);
}

// Builds the 40-byte info header, then three channel masks for 16 and 32 bits (compression 3) or a
// full colour table up to 8 bits. That makes 40 bytes at 24 bits, 52 at 16 and 40 + 256 * 4 = 1064
// at 8. A run-length coded image states its own compression and the length of its codes.
std::vector<std::uint8_t> TDIBSharedImage::HeaderBlock() const
{
    plat::ByteWriter w;
    const bool masks = bitCount == 16 || bitCount == 32;
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(bitCount));
    w.u32(compressed ? static_cast<std::uint32_t>(compression) : masks ? 3u : 0u);
    w.u32(static_cast<std::uint32_t>(compressed ? rle.size() : size));
    // Resolution and colour counts stay 0; a colour count of 0 stands for the full table of that
    // bit count, which is what is written below.
    for (int i = 0; i < 4; ++i)
        w.u32(0);
    if (masks) {
        w.u32(static_cast<std::uint32_t>(pixelFormat.RBitMask));
        w.u32(static_cast<std::uint32_t>(pixelFormat.GBitMask));
        w.u32(static_cast<std::uint32_t>(pixelFormat.BBitMask));
    }
    if (bitCount <= 8)
        for (int i = 0; i < (1 << bitCount); ++i) {
            const TRGBQuad& q = colorTable[static_cast<std::size_t>(i)];
            w.u8(q.blue);
            w.u8(q.green);
            w.u8(q.red);
            w.u8(0);
        }
    return std::move(w.data());
}

std::shared_ptr<TDIBSharedImage> NewDIBImage(int width, int height, int bitCount, const TColorTable& colors,
                                             const TDIBPixelFormat& format, TDIBFill fill)
{
    // The bit counts of the format's masks must be what MakeDIBPixelFormat gives them.
    const bool canonical = format == MakeDIBPixelFormat(format.RBitCount, format.GBitCount, format.BBitCount);
    // A red width of 0 fits none of the accepted formats, so a format with altered masks or shifts
    // is refused through the same check.
    const std::string error =
        pixel_format_error(bitCount, canonical ? format.RBitCount : 0, format.GBitCount, format.BBitCount);
    if (!error.empty())
        throw EInvalidGraphicOperation(error);
    auto image = std::make_shared<TDIBSharedImage>();
    image->bitCount = bitCount;
    // Negative sizes become 0, which gives an image of size 0 rather than an error.
    image->width = std::max(0, width);
    image->height = std::max(0, height);
    image->pitch = pitch_of(image->width, bitCount);
    image->size = static_cast<std::size_t>(image->pitch) * static_cast<std::size_t>(image->height);
    image->colorTable = colors;
    image->paletteCount = bitCount <= 8 ? 1 << bitCount : 0;
    image->pixelFormat = format;
    // With TDIBFill::Given neither branch runs: `size` is set but the buffer stays empty, and the
    // caller must put in pixels of exactly that size before the image is used.
    try {
        if (fill == TDIBFill::Zeroed) {
            image->pixels.assign(image->size, 0);
        } else if (fill == TDIBFill::Overwritten) {
            image->pixels.resize(image->size);
            const std::size_t used =
                (static_cast<std::size_t>(image->width) * static_cast<std::size_t>(bitCount) + 7) / 8;
            const std::size_t pitch = static_cast<std::size_t>(image->pitch);
            // The caller writes only the pixels, so the row padding is cleared here and saved
            // files hold no leftover memory. A row of 5 pixels at 24 bits uses 15 of its 16 bytes,
            // so one byte is cleared.
            if (used < pitch)
                for (std::size_t row = 0; row < static_cast<std::size_t>(image->height); ++row)
                    std::memset(image->pixels.data() + row * pitch + used, 0, pitch - used);
        }
    } catch (const std::bad_alloc&) {
        throw dsk::EOutOfMemory();
    }
    return image;
}

// ---------------------------------------------------------------------------------
TDIB::TDIB() : m_image(empty_image())
{
}

TDIB::~TDIB() = default;

void TDIB::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Replaces the image without calling OnChange, so that Assign can draw into it first. Drawing
// still pending on the canvas is dropped, as AttachCanvas starts afresh from the new image.
void TDIB::TakeImage(std::shared_ptr<TDIBSharedImage> image)
{
    m_image = std::move(image);
    ColorTable = m_image->colorTable;
    if (m_canvas)
        AttachCanvas();
}

void TDIB::SetImage(std::shared_ptr<TDIBSharedImage> image)
{
    TakeImage(std::move(image));
    Changed();
}

// Must run before any write to the stored pixels. Afterwards the image belongs to this picture
// alone and is not run-length coded: `pixels` already holds the decoded rows, so copying them and
// leaving out the codes is enough. Pointers into the former image no longer refer to this picture.
void TDIB::Unshare()
{
    if (m_image->size == 0 || (m_image.use_count() == 1 && !m_image->compressed))
        return;
    auto copy = NewDIBImage(m_image->width, m_image->height, m_image->bitCount, m_image->colorTable,
                            m_image->pixelFormat, TDIBFill::Given);
    copy->pixels = m_image->pixels;
    m_image = std::move(copy);
    // A direct canvas still views the old image's pixels and has to be pointed at the copy. A
    // surface is separate memory and stays valid, which FlushCanvas relies on when it calls this
    // halfway through.
    if (m_canvas && m_canvas->direct)
        AttachCanvas();
}

// ---------------------------------------------------------------------------------
plat::Canvas& TDIB::Canvas()
{
    dsk::Assert(!Empty(), kNoCanvas);
    if (!m_canvas) {
        m_canvas = std::make_unique<CanvasState>();
        AttachCanvas();
    } else if (m_canvas->rowsOut) {
        // Drawn pixels are written back first and the surface is reloaded after that, so it shows
        // both the drawing and what was written through the rows. The mark is then cleared, so
        // later writes to the rows need a new ScanLine or Bits call to be noticed.
        FlushCanvas();
        if (!m_canvas->direct)
            LoadSurface();
        m_canvas->rowsOut = false;
    }
    return m_canvas->canvas;
}

// Points the canvas at the current image and must follow each replacement of the image that the
// canvas depends on. It ends with nothing pending.
void TDIB::AttachCanvas()
{
    CanvasState& st = *m_canvas;
    st.rowsOut = false;
    // Set before the Unshare call below, which comes back here only if the canvas is already
    // marked direct.
    st.direct = BitCount() >= 24;
    if (Empty() || st.direct) {
        st.surface = plat::PixelBuffer();
        st.shown.clear();
        st.shown.shrink_to_fit();
    }
    if (Empty()) {
        st.canvas.SetView({});
    } else if (st.direct) {
        // Unshare comes back here when it copies; the image is then the picture's own.
        if (m_image.use_count() > 1) {
            Unshare();
            return;
        }
        // Starts at the top row, the last one in memory, and RowStep leads from each row to the
        // one shown below it.
        st.canvas.SetView({const_cast<std::uint8_t*>(RawTopRow()), RowStep(), Width(), Height(), BitCount() / 8});
    } else {
        // Run-length coded data is expanded before anything is drawn.
        if (m_image->compressed)
            Unshare();
        LoadSurface();
    }
    st.flushedDraws = st.canvas.DrawCount();
}

void TDIB::LoadSurface()
{
    CanvasState& st = *m_canvas;
    const int w = Width(), h = Height();
    // The surface is kept when the size is unchanged, since the canvas already views it;
    // AttachCanvas empties it whenever it sets another view.
    if (st.surface.Width() != w || st.surface.Height() != h) {
        st.surface = plat::PixelBuffer(w, h, 4);
        st.canvas.SetView(st.surface.View());
    }
    st.shown.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const plat::PixelView v = st.surface.View();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = RawColor(x, y);
            st.shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = c;
            put_surface(v, x, y, c);
        }
    // These pixels were put in without the canvas, so the surface counts as unchanged from here.
    st.flushedDraws = st.canvas.DrawCount();
}

// Writes back the surface pixels that differ from `shown`. It is const because readers call it;
// the image may still be replaced by a copy, and OnChange is not called.
void TDIB::FlushCanvas() const
{
    if (!m_canvas || m_canvas->direct || Empty())
        return;
    CanvasState& st = *m_canvas;
    if (st.canvas.DrawCount() == st.flushedDraws)
        return;
    st.flushedDraws = st.canvas.DrawCount();
    // Bringing pending drawing in is no change the picture's users see: only the pixels
    // become what was drawn.
    TDIB& self = const_cast<TDIB&>(*this);
    const int w = Width(), h = Height();
    const plat::PixelView v = st.surface.View();
    bool own = false;
    std::uint32_t lastColor = 0xFFFFFFFFu;
    int lastEntry = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            const std::uint32_t c = v.ColorAt(x, y);
            // A pixel that was not drawn on keeps its stored value exactly, without a trip through
            // the nearest colour. If rows were handed out, the surface takes over what they now
            // hold.
            if (c == st.shown[i]) {
                if (st.rowsOut) {
                    st.shown[i] = RawColor(x, y);
                    put_surface(v, x, y, st.shown[i]);
                }
                continue;
            }
            // Copying waits for the first pixel that really changed, so drawing that alters
            // nothing leaves the image shared.
            if (!own) {
                self.Unshare();
                own = true;
            }
            std::uint8_t* row =
                self.m_image->pixels.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(Pitch());
            if (BitCount() == 16) {
                const std::uint16_t p = pack16(m_image->pixelFormat, c);
                row[2 * x] = static_cast<std::uint8_t>(p);
                row[2 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            } else {
                // Neighbouring pixels often have the same colour, so the last search is reused.
                // The starting value lies outside the 24-bit colours.
                if (c != lastColor) {
                    lastColor = c;
                    lastEntry = nearest_entry(m_image->colorTable, m_image->paletteCount, c);
                }
                const auto e = static_cast<std::uint8_t>(lastEntry);
                if (BitCount() == 8) {
                    row[x] = e;
                } else if (BitCount() == 4) {
                    // The left pixel of a pair is in the high half of the byte: x = 3 is the low
                    // half of byte 1, and the other half is kept.
                    const int shift = x % 2 ? 0 : 4;
                    row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | ((e & 0x0F) << shift));
                } else {
                    // The leftmost pixel is the highest bit: x = 10 is bit 7 - 2 = 5 of byte 1.
                    const int bit = 7 - x % 8;
                    row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(1 << bit)) | ((e & 1) << bit));
                }
            }
            // The format may not hold the drawn colour exactly, as red 255 becomes 248 in 5 bits.
            // Surface and `shown` both take the stored colour, otherwise the pixel would count as
            // drawn on at the next flush.
            st.shown[i] = RawColor(x, y);
            put_surface(v, x, y, st.shown[i]);
        }
    st.rowsOut = false;
}

void TDIB::RowsHandedOut()
{
    if (m_canvas)
        m_canvas->rowsOut = true;
}

void TDIB::SetSize(int width, int height, int bitCount)
{
    // An unchanged size and format keeps the image and its pixels; in other cases the old pixels
    // are not carried over.
    if (width == Width() && height == Height() && bitCount == BitCount() && PixelFormat == m_image->pixelFormat)
        return;
    if (width <= 0 || height <= 0) {
        Clear();
        return;
    }
    auto image = NewDIBImage(width, height, bitCount, ColorTable, PixelFormat);
    image->paletteChanged = true;
    SetImage(std::move(image));
}

// Makes a new image even when the size is unchanged. The pixels have no defined value until the
// caller has written every row.
void TDIB::SetSizeForOverwrite(int width, int height, int bitCount)
{
    if (width <= 0 || height <= 0) {
        Clear();
        return;
    }
    auto image = NewDIBImage(width, height, bitCount, ColorTable, PixelFormat, TDIBFill::Overwritten);
    image->paletteChanged = true;
    // OnChange is called here, before the caller has written the pixels, so a handler must not
    // read them.
    SetImage(std::move(image));
}

void TDIB::SetWidth(int width)
{
    // An empty picture has no bit count to keep, so it becomes an 8-bit one at least 1 pixel high.
    if (width <= 0)
        Clear();
    else if (Empty())
        SetSize(width, std::max(1, Height()), 8);
    else
        SetSize(width, Height(), BitCount());
}

void TDIB::SetHeight(int height)
{
    if (height <= 0)
        Clear();
    else if (Empty())
        SetSize(std::max(1, Width()), height, 8);
    else
        SetSize(Width(), height, BitCount());
}

void TDIB::Clear()
{
    SetImage(empty_image());
}

std::uint8_t* TDIB::ScanLine(int y)
{
    if (y < 0 || y >= Height())
        throw EInvalidGraphicOperation("Index of the scanning line exceeded the range. (" + std::to_string(y) + ")");
    // Pending drawing goes in first so it cannot later overwrite what the caller writes, then the
    // image is made this picture's own, and the canvas is told its surface may be out of date. Ask
    // for the pointer again after assigning this picture to another, as the image may be shared
    // from then on.
    FlushCanvas();
    Unshare();
    RowsHandedOut();
    return m_image->pixels.data() + static_cast<std::size_t>(Height() - 1 - y) * static_cast<std::size_t>(Pitch());
}

// Meant for reading only: the image may be shared, so it is not copied. An empty picture gives
// null.
const std::uint8_t* TDIB::TopRow() const
{
    FlushCanvas();
    return RawTopRow();
}

const std::uint8_t* TDIB::RawTopRow() const
{
    if (Empty())
        return nullptr;
    return m_image->pixels.data() + static_cast<std::size_t>(Height() - 1) * static_cast<std::size_t>(Pitch());
}

std::uint8_t* TDIB::Bits()
{
    FlushCanvas();
    Unshare();
    // The pointer is to the bottom row, and the same rules hold as for ScanLine.
    RowsHandedOut();
    return m_image->pixels.data();
}

std::uint32_t TDIB::Pixels(int x, int y) const
{
    FlushCanvas();
    return RawPixel(x, y);
}

std::uint32_t TDIB::PixelColor(int x, int y) const
{
    FlushCanvas();
    return RawColor(x, y);
}

// Gives the stored value: a colour index up to 8 bits, the packed pixel at 16, a COLORREF at 24.
// Points outside the picture give 0.
std::uint32_t TDIB::RawPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    const std::uint8_t* row = RawTopRow() + RowStep() * y;
    switch (BitCount()) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4:
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0Fu;
    case 8:
        return row[x];
    case 16:
        return row[2 * x] | (static_cast<std::uint32_t>(row[2 * x + 1]) << 8);
    case 24:
        return colorref(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default:
        // Blue is in the low byte and the fourth byte on top, unlike the COLORREF returned at 24
        // bits; RawColor swaps it round.
        return row[4 * x] | (static_cast<std::uint32_t>(row[4 * x + 1]) << 8) |
               (static_cast<std::uint32_t>(row[4 * x + 2]) << 16) | (static_cast<std::uint32_t>(row[4 * x + 3]) << 24);
    }
}

// Turns the stored value into a COLORREF. A point outside counts as value 0, which up to 8 bits is
// the colour of entry 0 and not necessarily black.
std::uint32_t TDIB::RawColor(int x, int y) const
{
    const std::uint32_t v = RawPixel(x, y);
    switch (BitCount()) {
    case 1:
    case 4:
    case 8: {
        const TRGBQuad& q = m_image->colorTable[v & 0xFF];
        return colorref(q.red, q.green, q.blue);
    }
    case 16: {
        const TDIBPixelFormat& f = m_image->pixelFormat;
        return colorref(channel_of(v, static_cast<std::uint32_t>(f.RBitMask)),
                        channel_of(v, static_cast<std::uint32_t>(f.GBitMask)),
                        channel_of(v, static_cast<std::uint32_t>(f.BBitMask)));
    }
    case 24:
        return v;
    default:
        return colorref(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v));
    }
}

void TDIB::SetTransparent(bool t)
{
    if (t == m_transparent)
        return;
    m_transparent = t;
    Changed();
}

std::uint32_t TDIB::TransparentColor() const
{
    if (m_transparentMode == tmFixed)
        return m_transparentColor & 0xFFFFFFu;
    // Outside the fixed mode the bottom left pixel decides, so drawing on that pixel changes which
    // colour is transparent.
    return Empty() ? 0 : PixelColor(0, Height() - 1);
}

void TDIB::SetTransparentColor(std::uint32_t color)
{
    if (color == m_transparentColor)
        return;
    m_transparentColor = color;
    Changed();
}

void TDIB::SetTransparentMode(TTransparentMode mode)
{
    if (mode == m_transparentMode)
        return;
    m_transparentMode = mode;
    Changed();
}

// Carries an edited ColorTable into the image. Call it after changing entries, as drawing and
// reading use the image's own table; OnChange is not called.
void TDIB::UpdatePalette()
{
    if (ColorTable == m_image->colorTable || Empty())
        return;
    // What was drawn before takes the entries of the table it was drawn with.
    FlushCanvas();
    // Other pictures sharing the image must keep their colours, so this one gets its own copy with
    // the decoded pixels.
    if (m_image.use_count() > 1 || m_image->compressed) {
        auto copy = NewDIBImage(Width(), Height(), BitCount(), ColorTable, m_image->pixelFormat, TDIBFill::Given);
        copy->pixels = m_image->pixels;
        m_image = std::move(copy);
    }
    m_image->colorTable = ColorTable;
    m_image->paletteChanged = true;
    // The surface still shows the old colours and is loaded again through the new table.
    if (m_canvas)
        AttachCanvas();
}

// The palette is made on first use and again after the colours have changed. The image keeps the
// reference, so the caller must not delete the handle.
HPALETTE TDIB::GetPalette()
{
    if (Empty() || m_image->paletteCount == 0)
        return 0;
    if (m_image->palette == 0 || m_image->paletteChanged) {
        TPaletteManager& manager = TPaletteManager::Instance();
        manager.DeletePalette(m_image->palette);
        m_image->palette = manager.CreatePalette(m_image->colorTable.data(), m_image->paletteCount);
        m_image->paletteChanged = false;
    }
    return m_image->palette;
}

// Takes over the caller's reference: the entries are copied out before it is given back, since
// that may remove the palette. Colours beyond the palette's count keep their values.
void TDIB::SetPalette(HPALETTE palette)
{
    TPaletteManager& manager = TPaletteManager::Instance();
    const std::vector<TRGBQuad> entries = manager.Entries(palette);
    std::copy_n(entries.begin(), std::min<std::size_t>(entries.size(), 256), ColorTable.begin());
    manager.DeletePalette(palette);
    UpdatePalette();
}

void TDIB::Draw(plat::Canvas& canvas, const plat::PixRect& rect) const
{
    if (Empty() || rect.Empty())
        return;
    FlushCanvas();
    const plat::PixRect c = plat::Intersect(rect, canvas.Clip());
    const std::uint32_t key = TransparentColor();
    for (int y = c.top; y < c.bottom; ++y) {
        // Takes the nearest earlier source row, measured from the rectangle and not from the
        // clipped part, so clipping does not shift the picture. At 10 rows drawn 20 high, offset 5
        // reads row 5 * 10 / 20 = 2.
        const int sy = static_cast<int>(static_cast<std::int64_t>(y - rect.top) * Height() / rect.Height());
        for (int x = c.left; x < c.right; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x - rect.left) * Width() / rect.Width());
            const std::uint32_t colour = RawColor(sx, sy);
            if (!m_transparent || colour != key)
                canvas.SetPixel(x, y, colour);
        }
    }
}

void TDIB::Assign(const TGraphic* source)
{
    if (source == this)
        return;
    if (!source) {
        Clear();
        return;
    }
    if (const auto* dib = dynamic_cast<const TDIB*>(source)) {
        // The source's drawing must be in its image before that image is shared or copied.
        dib->FlushCanvas();
        m_transparent = dib->m_transparent;
        m_transparentColor = dib->m_transparentColor;
        m_transparentMode = dib->m_transparentMode;
        // A picture whose canvas draws on its pixels directly keeps them to itself.
        if (dib->m_canvas && dib->m_canvas->direct) {
            auto copy = NewDIBImage(dib->Width(), dib->Height(), dib->BitCount(), dib->m_image->colorTable,
                                    dib->m_image->pixelFormat, TDIBFill::Given);
            copy->pixels = dib->m_image->pixels;
            SetImage(std::move(copy));
        } else {
            // Both pictures now hold the same image; whichever writes first makes its own copy in
            // Unshare.
            SetImage(dib->m_image);
        }
        return;
    }
    m_transparent = source->Transparent();
    if (source->Empty() || source->Width() <= 0 || source->Height() <= 0) {
        Clear();
        return;
    }
    // Any other graphic is drawn at its own size into a new 24-bit image. TakeImage keeps quiet,
    // so OnChange is called once, when the pixels are complete.
    TakeImage(NewDIBImage(source->Width(), source->Height(), 24, ColorTable, MakeDIBPixelFormat(8, 8, 8)));
    source->Draw(Canvas(), {0, 0, Width(), Height()});
    Changed();
}

// ---------------------------------------------------------------------------------
std::size_t TDIB::ReadDataBytes(std::span<const std::uint8_t> bytes)
{
    // No bytes at all make the picture empty and are not an error.
    if (bytes.empty()) {
        SetImage(empty_image());
        return 0;
    }
    picfiles::DecodedBmp bmp = picfiles::decode_bmp_data(bytes);
    const std::size_t used = bmp.used;
    LoadDecoded(std::move(bmp));
    return used;
}

void TDIB::LoadDecoded(picfiles::DecodedBmp&& bmp)
{
    // Errors are thrown before SetImage, so a failed load leaves the former picture in place.
    if (!bmp.error.empty()) {
        if (bmp.formatError)
            throw EInvalidGraphicOperation(bmp.error);
        invalid();
    }
    TColorTable colors{};
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {bmp.colors[i][0], bmp.colors[i][1], bmp.colors[i][2], 0};
    auto image = NewDIBImage(bmp.width, bmp.height, bmp.bitCount, colors,
                             MakeDIBPixelFormat(bmp.rBits, bmp.gBits, bmp.bBits), TDIBFill::Given);
    image->pixels = std::move(bmp.pixels);
    // The codes are kept beside the decoded pixels so that saving an unchanged picture writes them
    // back as read; the first write drops them.
    if (bmp.compression == 1 || bmp.compression == 2) {
        image->rle = std::move(bmp.rle);
        image->compressed = true;
        image->compression = static_cast<int>(bmp.compression);
    }
    SetImage(std::move(image));
}

void TDIB::ReadData(TStream& stream)
{
    const std::int32_t start = stream.Position();
    const std::vector<std::uint8_t> bytes = stream.ReadRest();
    const std::size_t used = ReadDataBytes(bytes);
    // ReadRest went to the end of the stream, so the position is set back to just behind the
    // bitmap, where other data may follow. After an exception it stays at the end.
    stream.Seek(start + static_cast<std::int32_t>(used), soFromBeginning);
}

void TDIB::LoadFromStream(TStream& stream)
{
    const std::int32_t start = stream.Position();
    const std::vector<std::uint8_t> bytes = stream.ReadRest();
    // A stream with nothing left keeps the current picture, unlike ReadData, which empties it.
    if (bytes.empty())
        return;
    plat::ByteReader r(bytes);
    // Two bytes of type and 12 skipped make up the 14-byte file header. Its size and pixel offset
    // fields are not used: the info header is expected right behind it.
    if (r.u16() != kBitmapType || !r.skip(12))
        invalid();
    const std::size_t used = 14 + ReadDataBytes(std::span(bytes).subspan(14));
    stream.Seek(start + static_cast<std::int32_t>(used), soFromBeginning);
}

void TDIB::WriteData(TStream& stream) const
{
    // Flushing may replace a run-length coded image by a plain one, so it has to come before the
    // header is built.
    FlushCanvas();
    stream.WriteBytes(m_image->HeaderBlock());
    stream.WriteBytes(m_image->compressed ? std::span<const std::uint8_t>(m_image->rle)
                                          : std::span<const std::uint8_t>(m_image->pixels));
}

void TDIB::SaveToStream(TStream& stream) const
{
    if (Empty())
        return;
    // The sizes below must describe what WriteData will write, so the image has to be in its final
    // form by now.
    FlushCanvas();
    const std::size_t header = m_image->HeaderBlock().size();
    const std::size_t pixels = m_image->compressed ? m_image->rle.size() : m_image->size;
    plat::ByteWriter w;
    w.u16(kBitmapType);
    w.u32(static_cast<std::uint32_t>(header + 14 + pixels));
    w.u16(0);
    w.u16(0);
    // The pixel offset: at 8 bits it is 14 + 1064 = 1078.
    w.u32(static_cast<std::uint32_t>(header + 14));
    stream.WriteBytes(w.data());
    WriteData(stream);
}

void TDIB::LoadFromFile(const std::string& name)
{
    // The allowance above the largest pixel block leaves 1 MiB for headers, colour table and the
    // like.
    auto bytes = plat::read_file(name, picfiles::kMaxPictureBytes + (1u << 20));
    if (!bytes)
        throw dsk::Exception("Cannot open file \"" + name + "\".");
    TMemoryStream stream(std::move(*bytes));
    LoadFromStream(stream);
}

void TDIB::SaveToFile(const std::string& name) const
{
    // The whole file is built in memory before anything is written to disk. An empty picture gives
    // a file of no bytes.
    TMemoryStream stream;
    SaveToStream(stream);
    if (!plat::write_file_atomic(name, stream.Bytes()))
        throw dsk::Exception("Cannot create file \"" + name + "\".");
}

std::vector<std::uint8_t> TDIB::SaveToClipboardFormat(int& format) const
{
    format = CF_DIB;
    TMemoryStream stream;
    // The clipboard form is the bitmap without the 14-byte file header, which is why ReadData and
    // not LoadFromStream reads it back.
    WriteData(stream);
    return stream.Bytes();
}

void TDIB::LoadFromClipboardFormat(int format, std::span<const std::uint8_t> bytes)
{
    if (format != CF_DIB)
        invalid();
    TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ReadData(stream);
}

} // namespace menu
