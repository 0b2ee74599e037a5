#pragma once
// The menu's side of the resource containers: opening the set named in the menu INI
// through the resource-file library resio, a read-only stream over one item, and the
// module that opens the set when the menu starts.
#include <cstdint>
#include <string>
#include <vector>

#include "menu/basemanager.hpp"
#include "menu/picstream.hpp"

class CResourceImage;

namespace menu {
class TTarga;
}

namespace menu::XvgaStream {

// Opens one container per name (the name's extension replaced by ".img" and ".ind");
// a set already open is closed first. Fails (assertion) on an empty list, a missing
// data or index file, or a container that does not open.
void InitResources(const std::vector<std::string>& names);
void DoneResources();
bool ResourcesOpen();

} // namespace menu::XvgaStream

namespace menu {

// One item of the containers as a read-only stream. Reads return what they copied: at
// most the bytes left before the item's end (0 at the end or for 0 bytes), and the
// position always stays within the item.
class TXvgaStream : public TStream {
public:
    explicit TXvgaStream(const std::string& name);
    ~TXvgaStream() override;
    const char* ClassName() const override { return "TXvgaStream"; }

    std::int32_t Read(void* buffer, std::int32_t count) override;
    // Origin 0 from the start, 1 from the current position, 2 from the end; the new
    // position, within 0..size.
    std::int32_t Seek(std::int32_t offset, int origin) override;
    // Read-only: both fail.
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    void SetSize(std::int32_t size);
    std::int32_t Position() const override { return m_position; }
    std::int32_t Size() const override { return m_size; }

private:
    CResourceImage* m_handle = nullptr;
    std::int32_t m_position = 0;
    std::int32_t m_size = 0;
};

class TQuorWave;

class TXVGAModule : public TModule {
public:
    const char* ClassName() const override { return "TXVGAModule"; }
    // False, without failing, while the set is not open.
    bool ResourceExists(const std::string& name) const;
    // The whole item (pictures and sounds are read from it).
    std::vector<std::uint8_t> GetItem(const std::string& name) const;
    // Loads the item into the picture through a stream over it; true when loaded.
    bool GetTarga(const std::string& name, TTarga* targa) const;
    // Loads the item into the wave the same way; true when loaded.
    bool GetWav(const std::string& name, TQuorWave* wave) const;

protected:
    // The containers named by [General] Resource0, Resource1, ... of the menu INI, up to
    // the first missing key.
    void DoCreated() override;
    void DoDestroying() override;
};

} // namespace menu
