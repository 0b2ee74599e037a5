// techinfo_dump run as a program on a copy of the generated product's registry store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace fs = std::filesystem;

namespace {

// lines holds the standard output without line ends, errors the text of standard error.
struct DumpResult {
    int code;
    std::vector<std::string> lines;
    std::string errors;
};

// Runs the program through sh inside folder, so out.txt lands there and each call overwrites it.
// Single quotes keep "Velorne Racer" one argument; an argument must not contain a single quote
// itself.
DumpResult dump(const fs::path& folder, const std::vector<std::string>& args)
{
    std::string command = std::string("'") + TECHINFO_DUMP_EXE + "' --root '" + folder.string() + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += " > out.txt";
    testsupport::ChildOptions o;
    o.folder = folder;
    o.program = "/bin/sh";
    o.args = {"-c", command};
    o.stderr_file = folder / "err.txt";
    const testsupport::ChildResult r = testsupport::run_child(o);
    DumpResult run{r.exit_code, {}, r.stderr_text};
    std::ifstream in(folder / "out.txt");
    for (std::string line; std::getline(in, line);)
        run.lines.push_back(line);
    return run;
}

// Each test has its own scratch folder with a copy of the store, and dump passes that folder as
// --root.
class TechinfoDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path registry = testsupport::product_dir() / "Registry";
        ASSERT_TRUE(fs::exists(registry)) << registry;
        fs::copy(registry, dir.path() / "Registry", fs::copy_options::recursive);
    }
    testsupport::ScratchDir dir;
};

TEST_F(TechinfoDumpTest, PrintsTheMemorySectionOfThisMachine)
{
    // Section ids are matched without regard to case, so small letters find WindowsMemory.
    const DumpResult run = dump(dir.path(), {"windowsmemory"});
    ASSERT_EQ(run.code, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 8u);
    for (const std::string& line : run.lines)
        EXPECT_EQ(line.rfind("\\par ", 0), 0u) << line;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kb = 0;
    // Takes the first word of a line and skips the rest until MemTotal: is found, which leaves its
    // number next in the stream. Without such a line the reads fail and the assertion below stops
    // the test.
    while (meminfo >> key && key != "MemTotal:")
        meminfo.ignore(256, '\n');
    ASSERT_TRUE(meminfo >> kb);
    // For 16384000 kB the line must show 16384000,00: a decimal comma and no grouping of digits.
    EXPECT_EQ(run.lines[1], "\\par Totale fysieke geheugen:\\tab " + std::to_string(kb) + ",00  Kb");
}

TEST_F(TechinfoDumpTest, TakesAProductOfTheStoreAndRefusesWhatItCannotCollect)
{
    const DumpResult product = dump(dir.path(), {"--product", "Velorne Racer", "Joystick"});
    EXPECT_EQ(product.code, 0) << product.errors;
    ASSERT_GE(product.lines.size(), 3u);
    // Only the label is compared, not the number after it.
    EXPECT_EQ(product.lines[0].rfind("\\par Aantal joysticks ondersteund:\\tab ", 0), 0u);

    // The cases end run at four different checks: product, class, section and arguments. Joystick
    // can be collected, so in the first case only the product name is the cause.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {{"--product", "Nobody", "Joystick"}, "no product \"Nobody\""},
        {{"Drives"}, "\"Drives\" is not collected by this build"},
        {{"Nothing"}, "no section \"Nothing\""},
        {{}, "usage: techinfo_dump"},
    };
    for (const auto& r : refused) {
        const DumpResult run = dump(dir.path(), r.args);
        EXPECT_EQ(run.code, 2) << r.error;
        EXPECT_NE(run.errors.find(r.error), std::string::npos) << run.errors;
    }
}

} // namespace
