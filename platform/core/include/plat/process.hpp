#pragma once
// Ending the process.

namespace plat {

// The fatal path: flushes the C streams and ends at once with the code; no destructor,
// atexit handler or shut-down code of the program runs (like ExitProcess after a fatal
// error).
[[noreturn]] void fatal_exit(int code);

// What the fatal path does first, before it flushes the C streams (the debug log writes out
// the lines it holds); null for nothing.
void set_fatal_exit_hook(void (*hook)());

// The orderly path: normal exit() with its handlers.
[[noreturn]] void quit(int code);

} // namespace plat
