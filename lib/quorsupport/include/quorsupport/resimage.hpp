#pragma once
// Resource image containers: a data file (.IMG) with zlib-packed items, an index file
// (.IND) with their names and offsets, and a check file (.CHK).
//
// CResourceImage reads one container. It keeps the index in memory, finds items by name
// without regard to case, and unpacks one item at a time whole into memory; the current
// item is then read and sought like a file. Nothing is shown or thrown: every failure
// leaves a text in GetLastError() and comes back as a TResResult. The three files are
// read through the file-access seam (plat/file_access.hpp), so tests and fuzz targets can
// hand a container over in memory.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/file_access.hpp"

// Results of the container and of the resource-file functions. The values are shared
// with the menu program, which knows them by these names.
enum TResResult : int {
    RES_OK = 0,
    RES_CHKFILE_MISSING = 1,
    RES_COULD_NOT_OPEN = 2,
    RES_COULD_NOT_READ = 3,
    RES_COULD_NOT_OPEN_IMG = 4,
    RES_COULD_NOT_CREATE = 5,
    RES_ITEMS_EQUAL = 6,
    RES_ITEMS_NOT_EQUAL = 7,
    RES_ITEM_NOT_FOUND = 8,
    RES_IMG_NOT_OPENED = 9,
    RES_END_OF_ITEM = 10,
    RES_SEEK_FAILED = 11,
    RES_NOT_CREATED = 12,
    RES_INCORRECT_VERSION = 13,
    RES_NAME_TOO_LONG = 14,
    RES_NOT_ENOUGH_MEMORY = 15,
    RES_FILE_NOT_FOUND = 16,
    RES_ILLEGAL_INDEX = 17,
    RES_NO_MEM = 18,
};

// The name of a result ("RES_OK" ...), "RES_UNKNOWN" for any other value.
const char* ResResultName(int result);

// One index entry. Names are kept in small letters; sizes are 0 until the data file
// has been looked at.
struct TResItem {
    std::string name;
    std::uint32_t offset = 0;
    std::int64_t packed_size = 0; // distance to the next item, including the 4 size bytes
    std::uint32_t unpacked_size = 0;
    std::array<std::uint8_t, 8> check{}; // from the check file; kept, not used
};

// Item numbers in 256 buckets by the first letter of their names (in small letters).
class CResourceNameIndex {
public:
    void Add(int item, std::string_view name);
    // The first item (in the order added) whose name equals `name` without regard to case,
    // or -1.
    int Find(std::string_view name, const std::vector<TResItem>& items) const;
    void Clear();

private:
    static unsigned Bucket(std::string_view name);
    std::array<std::vector<int>, 256> m_buckets;
};

class CResourceImage {
public:
    CResourceImage() = default;
    ~CResourceImage();
    CResourceImage(const CResourceImage&) = delete;
    CResourceImage& operator=(const CResourceImage&) = delete;

    // Opens the container named by any file name whose extension is replaced by .IMG,
    // .IND and .CHK. RES_CHKFILE_MISSING and RES_INCORRECT_VERSION leave it usable.
    TResResult Open(const std::string& name);
    int Find(std::string_view name) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }

    // Unpacks an item whole and makes it current, at its start.
    TResResult OpenItem(int index);
    void CloseItem();
    // Copies up to `count` elements of `size` bytes; `read` (may be null) receives the
    // number of whole elements copied.
    TResResult Read(void* buffer, int size, int count, int* read);
    // origin 0 start, 1 current position, 2 end.
    TResResult Seek(int offset, int origin);

    bool IsOpened() const { return m_opened; }
    bool HasOpenItem() const { return m_img != nullptr; }
    // The unpacked size of the current item; 0 when no item is open.
    int GetCurrentItemSize() const;
    // The position in the current item; 0 when no item is open.
    int GetPosition() const { return static_cast<int>(m_pos); }
    const TResItem& GetItem(int index) const { return m_items.at(static_cast<std::size_t>(index)); }

    const std::string& GetLastError() const { return m_error; }
    const std::string& GetImgPath() const { return m_img_path; }
    const std::string& GetIndPath() const { return m_ind_path; }
    const std::string& GetChkPath() const { return m_chk_path; }

private:
    TResResult Fail(TResResult result, std::string text);
    TResResult ReadIndex();
    TResResult ReadCheckFile();
    void ComputeSizes();
    TResResult Unpack(const TResItem& item);

    CResourceNameIndex m_index;
    std::vector<TResItem> m_items;
    std::string m_base_path, m_img_path, m_ind_path, m_chk_path;
    std::int64_t m_img_size = 0;
    std::string m_error;
    std::unique_ptr<plat::ReadFile> m_img; // open exactly while an item is open
    std::size_t m_pos = 0;
    std::unique_ptr<std::uint8_t[]> m_unpacked; // the current item, m_size bytes
    std::size_t m_size = 0;
    int m_current = -1;
    bool m_opened = false;
};
