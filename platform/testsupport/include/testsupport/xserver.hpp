#pragma once
// A virtual X server (Xvfb) for one test, without a window manager.
#include <string>

#include <sys/types.h>

namespace testsupport {

// Starts Xvfb with one screen of the given size (24 bits). Several tests may start one at
// the same moment, so each tries display numbers of its own (from its process id) and
// takes the first that Xvfb reports ready on. display() is empty when none started.
class XServer {
public:
    explicit XServer(int width = 1024, int height = 768);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":N", or empty when the server did not start.
    const std::string& display() const { return m_display; }

private:
    void start(int number);
    void stop();

    std::string m_screen;
    pid_t m_pid = -1;
    int m_pipe = -1;
    std::string m_display;
};

} // namespace testsupport
