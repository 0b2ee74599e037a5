// The backends behind create_input_system.
#pragma once

#include <memory>

#include "plat/input.hpp"

namespace plat {

std::unique_ptr<InputSystem> create_fake_input_system();
std::unique_ptr<InputSystem> create_sdl_input_system();

} // namespace plat
