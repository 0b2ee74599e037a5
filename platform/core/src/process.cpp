#include "plat/process.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

void fatal_exit(int code)
{
    std::fflush(nullptr);
    ::_exit(code);
}

void quit(int code)
{
    std::exit(code);
}

} // namespace plat
