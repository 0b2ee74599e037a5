// The loopback servers' shared socket set-up: a listening socket on 127.0.0.1 with a port the
// system picks, and a pipe whose write end wakes the server thread's poll when it has to stop.
#pragma once

namespace testsupport::loopback {

// Opens the listening socket and the wake pipe; returns the port. Throws std::runtime_error
// naming `who` when any step fails.
int open_listener(int& listen_fd, int (&wake)[2], const char* who);

// Wakes the server thread (it ends its loop on the wake pipe's byte).
void wake(int (&wake)[2]);

// Closes the listening socket and both ends of the wake pipe.
void close_listener(int listen_fd, int (&wake)[2]);

} // namespace testsupport::loopback
