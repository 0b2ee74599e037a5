/*
 * Serves named items from the game's resource containers as read-only streams, and as raw bytes,
 * Targa images or waves built on those streams. InitResources opens the container pairs listed in
 * the menu INI, and DoneResources closes them all. The open state is shared by the whole process,
 * so a TXvgaStream can be made only after a pair has been opened. TXVGAModule ties the opening and
 * closing to its own creation and destruction.
 */
#include "menu/xvgastream.hpp"

#include "menu/quorwave.hpp"

#include <algorithm>

#include "menu/gamemenuutils.hpp"
#include "menu/inifiles.hpp"
#include "menu/targa.hpp"
#include "plat/path.hpp"
#include "quorsupport/resimage.hpp"
#include "vezaroz/fileio.hpp"

namespace menu {
namespace {

// True once at least one pair has opened, even if a later pair of the same set fails.
bool g_open = false;
// Something was registered with resio (a container that failed to open stays
// registered there), so closing the set must empty its slots.
bool g_registered = false;

std::string with_extension(const std::string& name, const char* ext)
{
    const auto dot = name.find_last_of('.');
    const auto sep = name.find_last_of("/\\");
    // A dot counts only after the last separator: "menu.dat" becomes "menu.img", while
    // "data.v1/menu" keeps its folder and becomes "data.v1/menu.img".
    const bool has = dot != std::string::npos && (sep == std::string::npos || dot > sep);
    return (has ? name.substr(0, dot) : name) + ext;
}

void check_result(const char* function, int result)
{
    // Reaching the end of an item is a normal outcome of a read or seek, so it passes as success.
    dsk::Assert(result == RES_OK || result == RES_END_OF_ITEM,
                std::string(function) + " returned error: " + ResResultName(result) + ".");
}

} // namespace

namespace XvgaStream {

void InitResources(const std::vector<std::string>& names)
{
    dsk::Assert(!names.empty(), "Could not initialize xvga stream, no resource files are given");
    // A new set replaces the old one. The empty list is refused before this, so that failure
    // leaves an open set in place.
    DoneResources();
    for (const auto& entry : names) {
        const std::string data = with_extension(entry, ".img");
        const std::string index = with_extension(entry, ".ind");
        // Names from the menu INI: resolved once here, under the product's drive root, so
        // resio opens exactly the files checked.
        const std::string dataPath = plat::full_data_path(data);
        const std::string indexPath = plat::full_data_path(index);
        dsk::Assert(plat::file_exists(dataPath), "Datafile \"" + data + "\" not found.");
        dsk::Assert(plat::file_exists(indexPath), "Indexfile \"" + index + "\" not found.");
        g_registered = true;
        dsk::Assert(xvga_init_fileio(indexPath.c_str(), dataPath.c_str()), "Unable to open \"" + data + "\".");
        g_open = true;
    }
}

void DoneResources()
{
    // Makes a second call harmless, and lets InitResources call this when nothing has been opened
    // yet.
    if (!g_open && !g_registered)
        return;
    xvga_exit_fileio();
    g_open = g_registered = false;
}

bool ResourcesOpen()
{
    return g_open;
}

} // namespace XvgaStream

TXvgaStream::TXvgaStream(const std::string& name)
{
    dsk::Assert(g_open, "Resource was not initialized.");
    dsk::Assert(xvga_file_exist(name.c_str()) != 0, "Resource \"" + name + "\" not found.");
    m_handle = xvga_src_fopen(name.c_str());
    dsk::Assert(m_handle != nullptr, "Resource \"" + name + "\" not found.");
    // A negative length becomes 0, so such an item reads as empty and the clamps below keep a
    // valid range.
    m_size = std::max(0, xvga_src_filelength(m_handle));
}

TXvgaStream::~TXvgaStream()
{
    if (m_handle)
        xvga_src_fclose(m_handle);
    m_handle = nullptr;
    m_position = m_size = 0;
}

std::int32_t TXvgaStream::Read(void* buffer, std::int32_t count)
{
    // Reads are cut to what is left: with size 100 and position 90, a request for 20 gives 10. A
    // negative count gives 0. This relies on m_position never exceeding m_size, which Read and
    // Seek both keep.
    const std::int32_t n = std::clamp(count, 0, m_size - m_position);
    if (n == 0)
        return 0;
    check_result("xvga_src_fread", xvga_src_fread(m_handle, buffer, n, 1));
    // The position moves only after the read has passed its check.
    m_position += n;
    return n;
}

std::int32_t TXvgaStream::Seek(std::int32_t offset, int origin)
{
    dsk::Assert(origin >= 0 && origin <= 2, "Illegal origin in seek (" + std::to_string(origin) + ").");
    // The sum is made in 64 bits so that a large offset cannot overflow before the clamp. From
    // position 40, an offset of -50 with origin 1 gives -10, which becomes 0.
    const std::int64_t base = origin == 0 ? 0 : origin == 1 ? m_position : m_size;
    const auto target = static_cast<std::int32_t>(std::clamp<std::int64_t>(base + offset, 0, m_size));
    // The container moves to the same place, counted from the start.
    check_result("xvga_src_fseek", xvga_src_fseek(m_handle, target, 0));
    m_position = target;
    return m_position;
}

std::int32_t TXvgaStream::Write(const void*, std::int32_t)
{
    // The containers are read-only, so writing and resizing fail loudly instead of doing nothing.
    throw dsk::EAssertionFailed("Cannot write to a TXvgaStream.");
}

void TXvgaStream::SetSize(std::int32_t)
{
    throw dsk::EAssertionFailed("Cannot change the size of a TXvgaStream.");
}

bool TXVGAModule::ResourceExists(const std::string& name) const
{
    // The open flag is tested first, so asking before the set is open gives false without calling
    // resio.
    return g_open && xvga_file_exist(name.c_str()) != 0;
}

std::vector<std::uint8_t> TXVGAModule::GetItem(const std::string& name) const
{
    TXvgaStream s(name);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s.Size()));
    // Trims the buffer to the bytes really read; an empty item gives an empty vector.
    bytes.resize(static_cast<std::size_t>(s.Read(bytes.data(), s.Size())));
    return bytes;
}

bool TXVGAModule::GetTarga(const std::string& name, TTarga* targa) const
{
    dsk::Assert(targa != nullptr, std::string(ClassName()) + ".GetTarga: aTarga = nil");
    TXvgaStream stream(name);
    targa->LoadFromStream(stream);
    // False is never returned: a missing item already fails in the stream's constructor, and
    // GetWav behaves the same way.
    return true;
}

bool TXVGAModule::GetWav(const std::string& name, TQuorWave* wave) const
{
    dsk::Assert(wave != nullptr, std::string(ClassName()) + ".GetWav aWave = nil");
    TXvgaStream stream(name);
    wave->LoadFromStream(stream);
    return true;
}

void TXVGAModule::DoCreated()
{
    TIniFile ini(plat::full_path(GameMenuUtils::GetMenuIniFileName()));
    std::vector<std::string> names;
    for (int i = 0; i < 256; ++i) {
        const std::string key = "Resource" + std::to_string(i);
        // Keys must run from Resource0 without a gap. With Resource0, Resource1 and Resource3
        // present, only the first two are taken.
        if (!ini.ValueExists("General", key))
            break;
        names.push_back(ini.ReadString("General", key, ""));
    }
    // With no Resource0 key the list is empty, and InitResources fails on it.
    XvgaStream::InitResources(names);
}

void TXVGAModule::DoDestroying()
{
    XvgaStream::DoneResources();
}

} // namespace menu
