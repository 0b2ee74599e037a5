/*
 * Ends the process, either at once after an optional hook or through the normal exit handlers.
 */
#include "plat/process.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {
void (*g_fatal_exit_hook)() = nullptr;
} // namespace

void set_fatal_exit_hook(void (*hook)())
{
    g_fatal_exit_hook = hook;
}

void fatal_exit(int code)
{
    if (g_fatal_exit_hook)
        g_fatal_exit_hook();
    // _exit() does not flush stdio, so this also saves what the hook printed.
    std::fflush(nullptr);
    ::_exit(code);
}

void quit(int code)
{
    std::exit(code);
}

} // namespace plat
