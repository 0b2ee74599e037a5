#pragma once
// Helpers shared by the test executables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// True in the child process of a death test (set by the test main).
bool in_death_test_child();
void set_in_death_test_child(bool v);

// A fresh empty folder for one test that becomes the current folder; the previous
// current folder comes back and the folder is removed when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

// The generated product folder (RUZI_PRODUCT_DIR). A test that needs it fails when it is
// missing; it never skips.
std::filesystem::path product_dir();

// The source tree (RUZI_SOURCE_DIR).
std::filesystem::path source_dir();

void write_text(const std::filesystem::path& p, const std::string& text);
std::string read_text(const std::filesystem::path& p);

// Makes `folder` the working folder as the product changes its own (plat::change_folder),
// telling the product so: files it keeps open by a relative name (its debug log) look
// at the name again at once.
void enter_folder(const std::filesystem::path& folder);
std::vector<unsigned char> read_bytes(const std::filesystem::path& p);
void write_bytes(const std::filesystem::path& p, const std::vector<unsigned char>& data);

} // namespace testsupport

namespace testsupport {

// Whether each channel of two 0xRRGGBB (or 0xBBGGRR) colours read back from a picture
// differs by at most `tolerance`.
inline bool near_colour(std::uint32_t got, std::uint32_t want, int tolerance = 12)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The text of the exception of type E that `f` raises, or "<nothing raised>".
template <typename E, typename F>
std::string raised_text(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<nothing raised>";
}

} // namespace testsupport
