// CAR_SND.INI: the race load registers it (a missing one stops the game); its sections
// come with the car sounds. ANMTYPES.INI comes with the track objects (stage_objects).
#include "gen/gen.hpp"

RUZI_GEN_STEP(game_race_load_ini)
{
    ctx.write_text("Game/Ini/CAR_SND.INI", gen::crlf({
                                               "; Car sound settings by engine class.",
                                           }));
}
