#pragma once
// Ending the process.

namespace plat {

// The fatal path: flushes the C streams and ends at once with the code; no destructor,
// atexit handler or shut-down code of the program runs (like ExitProcess after a fatal
// error).
[[noreturn]] void fatal_exit(int code);

// The orderly path: normal exit() with its handlers.
[[noreturn]] void quit(int code);

} // namespace plat
