/*
 * Turns a help id into its topic name by indexing a constant table, so a lookup is one range check
 * with no search or allocation.
 */
#include "menu/helptopics.hpp"

#include <array>

namespace menu {
namespace {

// The position in the list is the help id, so ids without a topic still take a slot; dropping one
// would shift every later topic.
constexpr std::array<std::string_view, kHelpIdCount> kTopics = {
    "",
    "hlp_mainmenu_playerlist",
    "hlp_mainmenu_adventure",
    "hlp_mainmenu_Championships",
    "hlp_Options_menu",
    "hlp_choose_car_Adventure",
    "hlp_mainmenu_Options",
    "hlp_mainmenu_Internet",
    "hlp_mainmenu_Highscore",
    "hlp_Difficulty",
    "hlp_choose_club_Adv",
    "hlp_choose_club_Championship",
    "hlp_Trackinfo_Adv",
    "hlp_Trackinfo_Championship",
    "hlp_choose_car_Quick_race",
    "hlp_car_characteristics",
    "hlp_choose_Track_Quick_Race",
    "hlp_choose_opponent_Duel",
    "hlp_Startinfo",
    "hlp_Status_report",
    "hlp_playerlist",
    "hlp_playerlist_new_player",
    "hlp_playerlist_remove_player",
    "hlp_downloading",
    "hlp_Quick_Races_menu",
    "hlp_Championships_menu",
    "hlp_mainmenu_Quick_Races",
    "hlp_control_settings_keyboard",
    "",
    "hlp_control_settings_Joystick",
    "hlp_control_settings_steering_wheel",
    "",
    "hlp_options_menu_Resolution",
    "hlp_options_menu_sound",
    "hlp_options_menu_gamespeed",
    "hlp_Resolution_Advanced",
    "hlp_sound_Advanced",
    "hlp_garage",
    "hlp_Resolution_general",
    "hlp_Resolution_Problems",
    "hlp_pickups",
    "hlp_Mainmenu",
    "hlp_options_menu_controls",
    "hlp_control_settings_Gamepad",
};

} // namespace

std::string_view HelpTopicName(int helpId)
{
    // The sign is tested before the cast, which would turn a negative id into a huge index. Id 43
    // reads the last slot and 44 gives an empty view.
    return helpId >= 0 && helpId < kHelpIdCount ? kTopics[static_cast<std::size_t>(helpId)] : std::string_view();
}

} // namespace menu
