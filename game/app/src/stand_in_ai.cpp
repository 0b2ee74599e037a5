// The AI: stand-ins; see stand_in_ai.hpp.
#include "game/app/stand_in_ai.hpp"

#include "game/app/stand_ins.hpp"

void seam_exit_paths()
{
}

void seam_trigger_paths()
{
}
