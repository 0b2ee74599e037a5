// The race load. Only the race set-up is built so far; the rest of the load stands in
// through seams.
#include "game/game_actions.hpp"
#include "game/game_display.hpp"
#include "game/race_load.hpp"
#include "game/race_result.hpp"
#include "game/race_setup.hpp"
#include "game/seams.hpp"
#include "game/winmain.hpp"
#include "quorsupport/debuglog.hpp"

void init_game()
{
    seam_texture_detail_manager_instance();
    write_debug_log("==== Entry init_game ====\n");
    write_debug_log("set_game_display ( )\n");
    set_game_display();
    write_debug_log("ini_load_all ( )\n");
    load_etappe_info();
    init_race_result_from_setup();
    write_debug_log("init_game_actions()\n");
    init_game_actions();
    seam_init_game_after_setup();
    write_debug_log("init_etappe_timer()\n");
    init_etappe_timer();
}
