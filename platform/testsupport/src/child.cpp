#include "testsupport/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "testsupport/testsupport.hpp"

namespace testsupport {

namespace {

// The time a child may take, times RUZI_TEST_TIMEOUT_SCALE (a whole number, default 1): the
// ci preset sets it, as its programs run under the sanitizers, several at a time.
int scaled_timeout(int seconds)
{
    const char* text = std::getenv("RUZI_TEST_TIMEOUT_SCALE");
    const int scale = text ? std::atoi(text) : 1;
    return scale >= 1 && scale <= 100 ? seconds * scale : seconds;
}

} // namespace

ChildResult run_child(const ChildOptions& o)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(o.folder.c_str()) != 0)
            _exit(127);
        const int fd = open(o.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        for (const auto& [k, v] : o.set_env)
            setenv(k.c_str(), v.c_str(), 1);
        for (const auto& k : o.unset_env)
            unsetenv(k.c_str());
        std::vector<char*> argv{const_cast<char*>(o.program.c_str())};
        for (const auto& a : o.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(o.program.c_str(), argv.data());
        _exit(127);
    }
    ChildResult r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(scaled_timeout(o.timeout_seconds));
    bool signalled = !o.terminate_when;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        if (!signalled && o.terminate_when()) {
            kill(pid, SIGTERM);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << o.program << " did not end in time";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status))
        r.exit_code = WEXITSTATUS(status);
    r.stderr_text = read_text(o.stderr_file);
    return r;
}

} // namespace testsupport
