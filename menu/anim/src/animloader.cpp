/*
 * Supplies the frames of .qad and .avi animations one at a time, on request. A .qad is an INI file
 * naming separate pictures or one strip cut into frames; an .avi is held in memory and decoded
 * frame by frame. Both loaders open their file in the constructor and hand out frames through the
 * single picture m_frame, so the next GetFrame call can change what an earlier reference shows.
 * The factory picks the loader by extension, shares it between callers and deletes it when the
 * last of them gives it back.
 */
#include "menu/animloader.hpp"

#include <algorithm>
#include <cctype>

#include "desktop/finalize.hpp"
#include "menu/inifiles.hpp"
#include "menu/targa.hpp"
#include "plat/file_access.hpp"
#include "plat/path.hpp"

namespace menu {

namespace {

// The result keeps its dot, as in ".qad". A dot inside a folder name does not count: "a.b/c" gives
// an empty string.
std::string lower_extension(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    const std::size_t sep = name.find_last_of("/\\");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return {};
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// AVI files up to this size are read; a larger one is no video of the menu's.
constexpr std::size_t kMaxAviBytes = std::size_t{1} << 30;

TQuorAnimationLoaderFactory* g_factory = nullptr;

// Clearing the pointer lets HasInstance report the end, and lets Instance build a new factory if
// it is called again.
void FreeLoaderFactory()
{
    delete g_factory;
    g_factory = nullptr;
}

} // namespace

std::string TQuorAnimationLoader::Where(const char* method) const
{
    return std::string(ClassName()) + "." + method + ": ";
}

// A file without a stamp gives 0 instead of an error. The factory compares this value to tell
// whether a loader still matches the file on disk.
std::int64_t AnimationFileAge(const std::string& fileName)
{
    const auto stamp = plat::file_access().stamp(plat::resolve_path(fileName));
    return stamp ? stamp->modified_ns : 0;
}

// --- QAD ---

TQuorQADLoader::TQuorQADLoader(std::string fileName) : TQuorAnimationLoader(std::move(fileName))
{
    Open();
}

TQuorQADLoader::~TQuorQADLoader() = default;

// Any missing file or entry raises an exception here, and since the constructor calls this, no
// loader with a partial frame list comes into being.
void TQuorQADLoader::Open()
{
    const std::string where = Where("Open");
    dsk::Assert(plat::file_exists(m_fileName), where + " File \"" + m_fileName + "\" not found");
    m_ini = std::make_unique<TIniFile>(plat::resolve_path(m_fileName));
    TIniFile& ini = *m_ini;
    const int count = ini.ReadInteger("Properties", "FrameCount", 1);
    // A count below 1 has no last frame to loop to.
    dsk::Assert(count >= 1, where + "QAD File: FrameCount must be 1 or more");
    m_properties.FrameCount = static_cast<std::uint32_t>(count);
    m_properties.FramesPerSecond = ini.ReadInteger("Properties", "FramesPerSecond", 1);
    m_properties.FrameWidth = ini.ReadInteger("Properties", "FrameWidth", 1);
    m_properties.FrameHeight = ini.ReadInteger("Properties", "FrameHeight", 1);
    m_properties.Loop.HasLoop = ini.ReadBool("Properties", "HasLoop", false);
    m_properties.Loop.LoopCount = ini.ReadInteger("Properties", "LoopCount", 0);
    m_properties.Loop.LoopStartIndex = ini.ReadInteger("Properties", "LoopStartIndex", 0);
    m_properties.Loop.LoopEndIndex = ini.ReadInteger("Properties", "LoopEndIndex", count - 1);
    // Only the low byte counts, so 257 is read as 1 and means a strip. A file without the entry is
    // a strip too.
    m_type = static_cast<std::uint8_t>(ini.ReadInteger("Properties", "AnimationType", 1) & 0xFF);
    m_strip = m_type == 1;

    // A strip needs just entry "0"; otherwise entries "0" to count - 1 must all be present.
    const int names = m_strip ? 1 : count;
    for (int i = 0; i < names; ++i) {
        const std::string name = ini.ReadString("Frames", std::to_string(i), "");
        dsk::Assert(!name.empty(), where + "QAD File: Missing frame " + std::to_string(i));
        const std::string resolved = ResolveFrameName(name);
        dsk::Assert(plat::file_exists(resolved), where + " File \"" + resolved + "\" not found");
        m_names.push_back(resolved);
    }
}

// A name with a slash, backslash or colon is resolved as a path of its own. A bare name is looked
// for beside the .qad file: "x.bmp" named in "/menu/a.qad" becomes a path under "/menu/".
std::string TQuorQADLoader::ResolveFrameName(const std::string& name) const
{
    if (name.find_first_of("/\\:") != std::string::npos)
        return plat::resolve_data_path(name);
    const std::string qad = plat::full_path(m_fileName);
    return plat::join_data_path(qad.substr(0, qad.find_last_of('/') + 1), name);
}

// Creates an empty picture of the class that suits the extension; the caller still has to load the
// file into it. Other extensions raise an exception, and Open does not check for them, so that
// happens at the first GetFrame.
std::unique_ptr<TDIB> TQuorQADLoader::LoadPicture(const std::string& fileName) const
{
    const std::string ext = lower_extension(fileName);
    if (ext == ".tga")
        return std::make_unique<TTarga>();
    if (ext == ".bmp")
        return std::make_unique<TDIB>();
    throw dsk::EAssertionFailed(Where("LoadPicture") + " Unhandled case-part");
}

TDIB& TQuorQADLoader::GetFrame(std::uint32_t index)
{
    dsk::Assert(index < m_properties.FrameCount, Where("GetFrame") + "QAD Frame index error");
    // Cleared first, so a picture file that has vanished since Open gives an empty frame and not
    // the one shown before.
    m_frame.Clear();
    if (m_strip) {
        const std::string& name = m_names[0];
        if (!plat::file_exists(name))
            return m_frame;
        std::unique_ptr<TDIB> strip = LoadPicture(name);
        strip->LoadFromFile(name);
        const int fw = std::max(m_properties.FrameWidth, 0), fh = std::max(m_properties.FrameHeight, 0);
        if (fw == 0 || fh == 0)
            return m_frame;
        m_frame.SetSize(fw, fh, 24);
        // Whole-pixel slots: a strip whose width is no multiple of the count never shows
        // its last columns.
        const int slot = strip->Width() / static_cast<int>(m_properties.FrameCount);
        const int sh = strip->Height();
        if (slot <= 0 || sh <= 0)
            return m_frame;
        // A strip 8 pixels wide with 4 frames has slots of 2 pixels, so frame 3 starts at column
        // 6.
        const int x0 = static_cast<int>(index) * slot;
        for (int y = 0; y < fh; ++y) {
            std::uint8_t* row = m_frame.ScanLine(y);
            // Nearest-pixel scaling: a strip 2 rows high shown 4 rows high reads rows 0, 0, 1, 1.
            // The product is taken in 64 bits so that large sizes cannot overflow, and the result
            // stays below sh.
            const int sy = static_cast<int>(static_cast<std::int64_t>(y) * sh / fh);
            for (int x = 0; x < fw; ++x) {
                const int sx = x0 + static_cast<int>(static_cast<std::int64_t>(x) * slot / fw);
                const std::uint32_t c = strip->PixelColor(sx, sy); // 0x00BBGGRR
                // The 24-bit rows hold blue, green, red, so the bytes of the colour value are
                // stored from the highest down.
                row[x * 3 + 0] = static_cast<std::uint8_t>(c >> 16);
                row[x * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
                row[x * 3 + 2] = static_cast<std::uint8_t>(c);
            }
        }
        return m_frame;
    }
    const std::string& name = m_names[index];
    if (!plat::file_exists(name))
        return m_frame;
    std::unique_ptr<TDIB> picture = LoadPicture(name);
    picture->LoadFromFile(name);
    m_frame.Assign(picture.get());
    return m_frame;
}

// --- AVI ---

TQuorAVILoader::TQuorAVILoader(std::string fileName) : TQuorAnimationLoader(std::move(fileName))
{
    Open();
}

// The file's bytes stay in m_bytes for the loader's lifetime because GetFrame decodes from them. A
// file that cannot be read gets the same message as one that is not an AVI.
void TQuorAVILoader::Open()
{
    const std::string where = Where("Open");
    auto bytes = plat::file_access().read_all(plat::resolve_path(m_fileName), kMaxAviBytes);
    dsk::Assert(bytes.has_value(), where + avifile::error_text(avifile::AviError::NotAvi, m_fileName));
    m_bytes = std::move(*bytes);
    m_video = avifile::read_avi(m_bytes);
    if (m_video.error != avifile::AviError::None) {
        const std::string text = avifile::error_text(m_video.error, m_fileName);
        m_bytes.clear();
        throw dsk::EAssertionFailed(where + text);
    }
    // The frames the file really holds count, whatever its headers claim.
    const auto held = static_cast<std::uint32_t>(m_video.frames.size());
    // Frame numbers count from the video's start offset, so the count is an end position. With
    // start 2, 5 frames held and length 10 it is 7, and frames 2 to 6 can be asked for. The sum is
    // made in 64 bits so it cannot wrap.
    m_properties.FrameCount =
        std::min<std::uint64_t>(m_video.length, std::uint64_t{m_video.start} + held) > 0
            ? static_cast<std::uint32_t>(std::min<std::uint64_t>(m_video.length, std::uint64_t{m_video.start} + held))
            : 0;
    // Whole frames per second: a rate of 30000 with a scale of 1001 gives 29. A scale of 0 gives 0
    // and avoids the division.
    m_properties.FramesPerSecond = static_cast<std::int32_t>(m_video.scale ? m_video.rate / m_video.scale : 0);
    // The frame rectangle, within the stored picture; files that leave it empty show the
    // whole picture.
    std::int64_t fw = std::int64_t{m_video.frame[2]} - m_video.frame[0];
    std::int64_t fh = std::int64_t{m_video.frame[3]} - m_video.frame[1];
    if (fw <= 0 || fh <= 0)
        fw = m_video.width, fh = m_video.height;
    m_properties.FrameWidth = static_cast<std::int32_t>(std::min<std::int64_t>(fw, m_video.width));
    m_properties.FrameHeight = static_cast<std::int32_t>(std::min<std::int64_t>(fh, m_video.height));
    m_properties.Loop.HasLoop = false;
    m_properties.Loop.LoopCount = 0;
    m_properties.Loop.LoopStartIndex = static_cast<std::int32_t>(m_video.start);
    m_properties.Loop.LoopEndIndex = static_cast<std::int32_t>(m_properties.FrameCount) - 1;
    // The picture is sized once here; GetFrame just copies pixels into it. Without a usable size
    // it stays empty, and GetFrame then returns it untouched.
    if (m_properties.FrameWidth > 0 && m_properties.FrameHeight > 0)
        m_frame.SetSize(m_properties.FrameWidth, m_properties.FrameHeight, 24);
}

TDIB& TQuorAVILoader::GetFrame(std::uint32_t index)
{
    // The lower bound keeps the subtraction below from wrapping round to a huge frame number.
    dsk::Assert(index >= m_video.start && index < m_properties.FrameCount, Where("GetFrame") + "AVI Frame index error");
    std::vector<std::uint8_t> px;
    // A frame that fails to decode leaves m_frame as it was, so the last good picture stays on
    // view. The strip and picture loader clears its frame instead.
    if (!avifile::decode_frame(m_video, m_bytes, index - m_video.start, px) || m_frame.Empty())
        return m_frame;
    // One to one from the frame rectangle's top-left corner.
    const int fw = m_frame.Width(), fh = m_frame.Height();
    const int left = std::max(m_video.frame[0], 0), top = std::max(m_video.frame[1], 0);
    for (int y = 0; y < fh; ++y) {
        std::uint8_t* row = m_frame.ScanLine(y);
        const int sy = y + top;
        if (sy >= m_video.height)
            break;
        // A rectangle that starts inside the picture can reach past its edge. With a 320-pixel
        // picture and a rectangle from 10 to 330, fw is 320 but copying stops after 310 columns.
        for (int x = 0; x < fw; ++x) {
            const int sx = x + left;
            if (sx >= m_video.width)
                break;
            // Decoded pixels take 4 bytes with no padding between rows; at width 320, column 5 of
            // row 2 starts at byte 2580. The fourth byte is dropped.
            const std::uint8_t* p = px.data() + (static_cast<std::size_t>(sy) * m_video.width + sx) * 4;
            row[x * 3 + 0] = p[0];
            row[x * 3 + 1] = p[1];
            row[x * 3 + 2] = p[2];
        }
    }
    return m_frame;
}

// --- Factory ---

TQuorAnimationLoaderFactory& TQuorAnimationLoaderFactory::Instance()
{
    // The factory is built on first use. Registering the procedure is guarded because it may
    // already be known from an earlier factory, while adding it is repeated for each factory
    // built.
    if (!g_factory) {
        auto& registry = dsk::TFinalizationList::Instance();
        if (!registry.IsRegistered(&FreeLoaderFactory))
            registry.RegisterFinalizeProcedure(&FreeLoaderFactory);
        g_factory = new TQuorAnimationLoaderFactory();
        registry.AddFinalizeProcedure(&FreeLoaderFactory);
    }
    return *g_factory;
}

bool TQuorAnimationLoaderFactory::HasInstance()
{
    return g_factory != nullptr;
}

TQuorAnimationLoaderFactory::~TQuorAnimationLoaderFactory() = default;

// Each successful call counts as one use and must be matched by one ReleaseLoader. Names match
// without regard to case, but as written, so two spellings of one path get two loaders. If the
// file's time has changed, a new loader is made and earlier callers keep theirs.
TQuorAnimationLoader* TQuorAnimationLoaderFactory::GetLoader(const std::string& fileName)
{
    const std::int64_t age = AnimationFileAge(fileName);
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        const std::string& held = it->loader->FileName();
        const bool same =
            held.size() == fileName.size() &&
            std::equal(held.begin(), held.end(), fileName.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            });
        if (same && it->age == age) {
            ++it->uses;
            return it->loader.get();
        }
    }
    std::unique_ptr<TQuorAnimationLoader> loader = SelectAnimationLoader(fileName);
    if (!loader)
        return nullptr;
    // Callers hold a pointer to the loader object itself, which does not move when the list grows.
    m_items.push_back({std::move(loader), age, 1});
    return m_items.back().loader.get();
}

// The last release deletes the loader, and with it the frame picture it handed out. A pointer the
// list does not hold is ignored.
void TQuorAnimationLoaderFactory::ReleaseLoader(TQuorAnimationLoader* loader)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->loader.get() == loader) {
            if (--it->uses <= 0)
                m_items.erase(it);
            // Leaving at once matters, as the iterator is no longer valid after the erase.
            return;
        }
}

std::unique_ptr<TQuorAnimationLoader> TQuorAnimationLoaderFactory::SelectAnimationLoader(const std::string& fileName)
{
    const std::string ext = lower_extension(fileName);
    if (ext == ".qad")
        return std::make_unique<TQuorQADLoader>(fileName);
    if (ext == ".avi")
        return std::make_unique<TQuorAVILoader>(fileName);
    throw dsk::EAssertionFailed(std::string(ClassName()) + ".SelectAnimationLoader:  Unhandled case-part");
}

} // namespace menu
