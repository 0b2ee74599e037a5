/*
 * Sets up and tears down the listening socket and wake pipe that a server thread polls together.
 * The owner opens them before starting its thread, and closes them only after waking and joining
 * it.
 */
#include "loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport::loopback {

int open_listener(int& listen_fd, int (&wake)[2], const char* who)
{
    listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back once bind has
    // succeeded.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listen_fd < 0 || ::bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd, 8) != 0 || ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe(wake) != 0)
        throw std::runtime_error(std::string(who) + ": cannot listen on loopback");
    return ntohs(addr.sin_port);
}

void wake(int (&wake)[2])
{
    const char stop = 1;
    (void)!::write(wake[1], &stop, 1);
}

void close_listener(int listen_fd, int (&wake)[2])
{
    ::close(listen_fd);
    ::close(wake[0]);
    ::close(wake[1]);
}

} // namespace testsupport::loopback
