#include "testsupport/testsupport.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {
bool g_death_child = false;
}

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
    std::filesystem::current_path(m_path);
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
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

std::string read_text(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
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
