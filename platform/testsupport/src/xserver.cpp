#include "testsupport/xserver.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testsupport {
namespace {

// The server's local socket takes a connection (tried for up to 5 s).
bool accepts_connections(int number)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%d", number);
    for (int i = 0; i < 250; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

XServer::XServer(int width, int height) : m_screen(std::to_string(width) + "x" + std::to_string(height) + "x24")
{
    for (int attempt = 0; attempt < 20 && m_display.empty(); ++attempt)
        start(200 + (getpid() * 7 + attempt) % 700);
}

XServer::~XServer()
{
    stop();
}

void XServer::start(int number)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const std::string display = ":" + std::to_string(number);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // -noreset: without it the server resets when its last client goes, and a
        // client connecting during the reset is refused.
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
               "0", m_screen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    // The read end stays open while the server runs: it may write its number again, and
    // a closed pipe would end it.
    m_pipe = fds[0];
    if (n > 0 && std::atoi(buf) == number && accepts_connections(number))
        m_display = ":" + std::to_string(number);
    else
        stop(); // the number was taken: this server gave up
}

void XServer::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    if (m_pipe >= 0)
        close(m_pipe);
    m_pipe = -1;
}

} // namespace testsupport
