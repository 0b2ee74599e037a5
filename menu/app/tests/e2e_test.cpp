// The real menu program in a copy of the generated Menu folder, with SDL's offscreen
// driver.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exit_code = -1;
    std::string stderr_text;
};

class MenuProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path product = testsupport::product_dir();
        ASSERT_TRUE(fs::exists(product / "Menu" / "menu")) << "menu is not built into the product folder";
        fs::copy(product / "Menu", m_scratch.path() / "Menu", fs::copy_options::recursive);
        m_menu = m_scratch.path() / "Menu";
        // What a race leaves behind: the start must replace it.
        plat::write_private_profile_string("General", "ExitCode", "40", ini().c_str());
    }
    std::string ini() const { return (m_menu / "menu.ini").string(); }
    int exit_code_in_ini() const { return plat::get_private_profile_int("General", "ExitCode", 0, ini().c_str()); }

    // Runs the menu in its folder; with `terminate`, sends SIGTERM once the start has
    // written its exit code and the loop had time to run.
    RunResult run(const std::vector<std::string>& args, bool terminate)
    {
        const fs::path err = m_scratch.path() / "stderr.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(m_menu.c_str()) != 0)
                _exit(127);
            const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            setenv("RUZI_HEADLESS", "1", 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::vector<char*> argv{const_cast<char*>("menu")};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv("./menu", argv.data());
            _exit(127);
        }
        RunResult r;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::chrono::steady_clock::time_point started{};
        bool signalled = !terminate;
        int status = 0;
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                break;
            if (!signalled && started == std::chrono::steady_clock::time_point{} && exit_code_in_ini() == 255)
                started = std::chrono::steady_clock::now();
            if (!signalled && started != std::chrono::steady_clock::time_point{} &&
                std::chrono::steady_clock::now() - started > std::chrono::milliseconds(500)) {
                kill(pid, SIGTERM);
                signalled = true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "menu did not end in time";
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (WIFEXITED(status))
            r.exit_code = WEXITSTATUS(status);
        r.stderr_text = testsupport::read_text(err);
        return r;
    }

    testsupport::ScratchDir m_scratch;
    fs::path m_menu;
};

TEST_F(MenuProgram, EndsInOrderOnATerminateRequestWithEachSwitch)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"/FirstTime"}, {"/Default"}, {}}) {
        plat::write_private_profile_string("General", "ExitCode", "40", ini().c_str());
        const RunResult r = run(args, true);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(exit_code_in_ini(), 255);
        EXPECT_EQ(r.stderr_text, "");
    }
}

TEST_F(MenuProgram, MissingTextEndsTheStartNamingFileSectionAndKey)
{
    const fs::path lang = m_menu / "Language.ini";
    std::string text = testsupport::read_text(lang);
    const auto at = text.find("\r\nLT_OK=");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find("\r\n", at + 2) - at);
    testsupport::write_text(lang, text);
    const RunResult r = run({}, false);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("Language.ini"), std::string::npos) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("[Text_EN], Identifier \"LT_OK\" does not exist!"), std::string::npos)
        << r.stderr_text;
    EXPECT_EQ(exit_code_in_ini(), 255);
}

} // namespace
