#include "testsupport/testsupport.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// The product's count of changes of its working folder (platform/core), where the test
// program has it (a weak reference: null without it). Files the product keeps open by a
// relative name, such as its debug log, look at the name again after a change.
namespace plat {
__attribute__((weak)) void note_folder_change();
}

namespace testsupport {

namespace {
bool g_death_child = false;

// Changes the working folder as the product does, telling it so.
void change_working_folder(const std::filesystem::path& folder, std::error_code& ec)
{
    std::filesystem::current_path(folder, ec);
    if (plat::note_folder_change)
        plat::note_folder_change();
}
} // namespace

void set_in_death_test_child(bool v)
{
    g_death_child = v;
}

bool in_death_test_child()
{
    return g_death_child;
}

ScratchDir::ScratchDir()
{
    m_previous = std::filesystem::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    for (auto& c : name)
        if (c == '/')
            c = '_';
    // One run id for the test process and the death-test children it starts, so a child
    // works in the same folder as its parent and the parent can look at what it left.
    const char* run = std::getenv("RUZI_TEST_RUN_ID");
    m_path = std::filesystem::temp_directory_path() / ("ruzi-" + std::string(run ? run : "0") + "-" + name);
    if (!in_death_test_child())
        std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
    enter_folder(m_path);
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    change_working_folder(m_previous, ec);
    if (!in_death_test_child())
        std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path product_dir()
{
    const char* p = std::getenv("RUZI_PRODUCT_DIR");
    if (!p || !*p || !std::filesystem::is_directory(p)) {
        ADD_FAILURE() << "the generated product folder is missing (RUZI_PRODUCT_DIR=" << (p ? p : "") << ")";
        return {};
    }
    return p;
}

std::filesystem::path source_dir()
{
    const char* p = std::getenv("RUZI_SOURCE_DIR");
    if (!p || !*p) {
        ADD_FAILURE() << "RUZI_SOURCE_DIR is not set";
        return {};
    }
    return p;
}

void write_text(const std::filesystem::path& p, const std::string& text)
{
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << text;
}

void enter_folder(const std::filesystem::path& folder)
{
    std::error_code ec;
    change_working_folder(folder, ec);
    if (ec)
        throw std::filesystem::filesystem_error("cannot enter the folder", folder, ec);
}

std::string read_text(const std::filesystem::path& p)
{
    // One read of the size the file has (a race's debug log runs to tens of megabytes, and
    // a string stream grows and copies its text several times on the way); what was added
    // after the size was taken, or all of a file that gives no size (those under /proc),
    // comes through a string stream.
    std::ifstream f(p, std::ios::binary);
    if (!f)
        return {};
    std::error_code ec;
    const auto size = static_cast<std::streamsize>(std::filesystem::file_size(p, ec));
    std::string text;
    if (!ec && size > 0) {
        text.resize(static_cast<std::size_t>(size));
        f.read(text.data(), size);
        text.resize(static_cast<std::size_t>(f.gcount()));
        f.clear();
    }
    std::stringstream rest;
    rest << f.rdbuf();
    text += rest.str();
    return text;
}

std::vector<unsigned char> read_bytes(const std::filesystem::path& p)
{
    std::string s = read_text(p);
    return {s.begin(), s.end()};
}

void write_bytes(const std::filesystem::path& p, const std::vector<unsigned char>& data)
{
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

} // namespace testsupport
