// The alternative data root: stand-ins; see stand_in_data_root.hpp.
#include "game/race/stand_in_data_root.hpp"

#include <string>

std::string seam_alternative_data_drive()
{
    return std::string(); // no alternative data root: the current drive
}
