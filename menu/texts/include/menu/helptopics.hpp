#pragma once
// The help topics of the menu's screens by help id (1..43; 0, 28, 31 and every other id
// have none). The help topic map names them; the content generator writes the map.
#include <string_view>

namespace menu {

inline constexpr int kHelpIdCount = 44;

// The topic of a help id, empty when the id has none.
std::string_view HelpTopicName(int helpId);

} // namespace menu
