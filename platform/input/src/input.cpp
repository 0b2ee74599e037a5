/*
 * Keeps the backend choice in one process-wide variable, read at each creation; changing it leaves
 * systems already created as they are.
 */
#include "plat/input.hpp"

#include "input_backends.hpp"

namespace plat {

namespace {
InputBackend g_backend = InputBackend::Sdl;
}

void set_input_backend(InputBackend b)
{
    g_backend = b;
}

InputBackend input_backend()
{
    return g_backend;
}

std::unique_ptr<InputSystem> create_input_system()
{
    return g_backend == InputBackend::Fake ? create_fake_input_system() : create_sdl_input_system();
}

} // namespace plat
