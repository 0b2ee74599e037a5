/*
 * Runs the qsodump program as a child process and checks its text and exit code. The test dumps
 * bonus.qso in its own process too and expects the program to print the identical text. A copy
 * that lacks its last bytes must then be refused with an error.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/wait.h>

#include "plat/bytes.hpp"
#include "script/unit.hpp"
#include "testsupport/testsupport.hpp"

namespace {

struct Output {
    int exit_code = -1;
    std::string text;
};

Output run(const std::string& file)
{
    Output out;
    const std::string cmd = std::string("TZ=UTC '") + QSODUMP_PATH + "' '" + file + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.text.append(buf, n);
    // pclose waits for the child, so it follows the read to the end of the pipe. A child ended by
    // a signal counts as -1, as does a failed popen.
    const int status = pclose(p);
    out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(Qsodump, PrintsTheGeneratedBonusScriptAndRefusesATruncatedCopy)
{
    const auto bonus = testsupport::product_dir() / "Game" / "bonus.qso";
    const auto data = plat::read_file(bonus.string());
    ASSERT_TRUE(data.has_value()) << bonus;

    // The child runs with TZ=UTC; this process takes the same zone before Dump, so that a time in
    // local form cannot make the two texts differ.
    setenv("TZ", "UTC", 1);
    tzset();
    std::string expected;
    qs::RuntimeUnit::ReadOnly(*data)->Dump(expected);
    const Output ok = run(bonus.string());
    EXPECT_EQ(ok.exit_code, 0);
    EXPECT_EQ(ok.text, expected);
    EXPECT_NE(ok.text.find("CScriptedObject.OnInit_SampleObject(CScriptedObject @self)\n"), std::string::npos);
    EXPECT_NE(ok.text.find("Method CScriptedObject.InitPhysics(Int unmovable, Double elasticity, Double friction, "
                           "Double mass)\n"),
              std::string::npos)
        << ok.text;

    testsupport::ScratchDir dir;
    const std::string cut = (dir.path() / "cut.qso").string();
    ASSERT_TRUE(plat::write_file_atomic(cut, std::span<const std::uint8_t>(data->data(), data->size() - 3)));
    const Output bad = run(cut);
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.text.rfind("Runtime error RE:3012:malformed objectfile at byte ", 0), 0u) << bad.text;
}

} // namespace
