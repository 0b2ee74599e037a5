#include "menu/mdlgraphics.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "menu/gamemenuutils.hpp"
#include "menu/inifiles.hpp"
#include "menu/menumanager.hpp"
#include "menu/picfiles.hpp"
#include "menu/picstream.hpp"
#include "menu/targa.hpp"
#include "plat/file_access.hpp"
#include "plat/path.hpp"

namespace menu {
namespace {

// A name from data below a real folder: backslashes and slashes both separate, "."
// goes, and ".." stops at the folder.
std::string below(const std::string& folder, const std::string& name)
{
    std::vector<std::string> parts;
    std::string part;
    const auto flush = [&] {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (const char c : name) {
        if (c == '/' || c == '\\')
            flush();
        else
            part += c;
    }
    flush();
    std::string out = folder;
    if (out.empty() || out.back() != '/')
        out += '/';
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out;
}

// The largest loose picture file read whole; a larger one cannot be read.
constexpr std::size_t kMaxLooseBytes = picfiles::kMaxPictureBytes + (1u << 20);

struct LooseBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// An uncompressed Targa's bytes, read into a buffer of the size its header gives without
// zeroing the buffer first (pictures are most of what the start reads). Nothing when that
// does not answer: no such file or one that cannot be read, a run-length coded or
// unsupported header, fewer bytes than the header asks for, a file too large to read
// whole; the whole-file read then answers as it always does.
std::optional<LooseBytes> read_uncompressed_targa(const std::string& file)
{
    const std::unique_ptr<plat::ReadFile> f = plat::file_access().open_read(file);
    if (!f)
        return std::nullopt;
    constexpr std::size_t kHeader = 18;
    std::uint8_t h[kHeader];
    if (f->read_at(0, h, kHeader) != kHeader)
        return std::nullopt;
    const unsigned depth = h[16];
    if (h[1] != 0 || h[2] != 2 || (depth != 24 && depth != 32))
        return std::nullopt;
    const std::size_t width = h[12] | (static_cast<std::size_t>(h[13]) << 8);
    const std::size_t height = h[14] | (static_cast<std::size_t>(h[15]) << 8);
    const std::size_t size = kHeader + h[0] + depth / 8 * width * height;
    if (size > kMaxLooseBytes)
        return std::nullopt;
    LooseBytes out{std::make_unique_for_overwrite<std::uint8_t[]>(size), size};
    std::memcpy(out.data.get(), h, kHeader);
    if (f->read_at(kHeader, out.data.get() + kHeader, size - kHeader) != size - kHeader)
        return std::nullopt;
    // Bytes after the picture's are left alone unless the file is too large to read.
    std::uint8_t beyond = 0;
    if (f->read_at(size, &beyond, 1) != 0 && f->read_at(kMaxLooseBytes, &beyond, 1) != 0)
        return std::nullopt;
    return out;
}

} // namespace

void TGraphicsModule::DoCreated()
{
    // Without the key the pictures lie beside the program.
    TIniFile ini(plat::full_path(GameMenuUtils::GetMenuIniFileName()));
    m_folder = ini.ReadString("General", "BitMap", "");
}

std::string TGraphicsModule::PictureFile(const std::string& name) const
{
    return below(GameMenuUtils::GetAppFilePath(""), m_folder + name + ".tga");
}

TGraphicsModule::TSharedPictures::TSharedPictures(const TGraphicsModule& module)
    : m_module(module), m_outer(module.m_shared)
{
    module.m_shared = this;
}

TGraphicsModule::TSharedPictures::~TSharedPictures()
{
    m_module.m_shared = m_outer;
}

bool TGraphicsModule::GetTargaFromFile(const std::string& name, TTarga* targa) const
{
    dsk::Assert(targa != nullptr, std::string(ClassName()) + ".GetTargaFromFile Targa = nil");
    if (!m_shared)
        return ReadTarga(name, targa);
    if (const auto it = m_shared->m_read.find(name); it != m_shared->m_read.end()) {
        if (!it->second)
            return false;
        targa->Assign(it->second.get());
        targa->ImageID = it->second->ImageID;
        return true;
    }
    auto kept = std::make_unique<TTarga>();
    bool found = false;
    try {
        found = ReadTarga(name, kept.get());
    } catch (...) {
        // As a failed read into the target itself leaves it.
        targa->Clear();
        targa->ImageID.clear();
        throw;
    }
    if (found) {
        targa->Assign(kept.get());
        targa->ImageID = kept->ImageID;
    }
    m_shared->m_read.emplace(name, found ? std::move(kept) : nullptr);
    return found;
}

bool TGraphicsModule::ReadTarga(const std::string& name, TTarga* targa) const
{
    const std::string item = name + ".tga";
    const std::string file = PictureFile(name);
    if (const auto loose = read_uncompressed_targa(file)) {
        targa->LoadFromBytes({loose->data.get(), loose->size});
        return true;
    }
    // One read answers whether the loose picture is there and, when it cannot be read,
    // why.
    int error = 0;
    if (auto bytes = plat::file_access().read_all_checked(file, kMaxLooseBytes, error)) {
        TMemoryStream stream(std::move(*bytes));
        targa->LoadFromStream(stream);
        return true;
    }
    if (error != ENOENT && error != EISDIR && error != ENOTDIR)
        throw dsk::Exception("Cannot open file \"" + file + "\".");
    const TXVGAModule* xvga = GlobalMenuManager ? GlobalMenuManager->XVGAModule() : nullptr;
    if (xvga && xvga->ResourceExists(item))
        return xvga->GetTarga(item, targa);
    return false;
}

void TGraphicsModule::LoadButtonDefinition(IButtonPictures& definition, const std::string& base) const
{
    TTarga work;
    if (GetTargaFromFile(base + "0", &work)) {
        definition.SetSize(work.Width(), work.Height());
        definition.AssignState(gbsUp, work);
    }
    if (GetTargaFromFile(base + "1", &work))
        definition.AssignState(gbsDown, work);
    if (GetTargaFromFile(base + "2", &work)) {
        definition.AssignState(gbsHovered, work);
        definition.AssignState(gbsFocused, work);
    }
    if (GetTargaFromFile(base + "3", &work))
        definition.AssignState(gbsDisabled, work);
    if (GetTargaFromFile(base + "4", &work))
        definition.AssignState(gbsFocused, work);
}

void TGraphicsModule::LoadTwoStateDefinition(IButtonPictures& definition, const std::string& base) const
{
    TTarga work;
    if (GetTargaFromFile(base + "0", &work)) {
        definition.SetSize(work.Width(), work.Height());
        definition.AssignState(gbsUp, work);
        definition.AssignState(gbsDisabled, work);
    }
    if (!GetTargaFromFile(base + "1", &work))
        return;
    definition.AssignState(gbsHovered, work);
    definition.AssignState(gbsDown, work);
    definition.AssignState(gbsFocused, work);
}

void TGraphicsModule::SetCaptionMargins(IButtonPictures& definition, int left, int top, int right, int bottom)
{
    definition.SetCaptionRect({left, top, definition.Width() - right, definition.Height() - bottom});
}

} // namespace menu
