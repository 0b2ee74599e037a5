// CAR_SND.INI and ANMTYPES.INI: the race load registers both (a missing one stops the
// game); their sections come with the car sounds and the track objects' animations.
#include "gen/gen.hpp"

RUZI_GEN_STEP(game_race_load_ini)
{
    ctx.write_text("Game/Ini/CAR_SND.INI", gen::crlf({
                                               "; Car sound settings by engine class.",
                                           }));
    ctx.write_text("Game/Ini/ANMTYPES.INI", gen::crlf({
                                                "; Animation definitions of the track objects.",
                                            }));
}
