// COPS.INI of the game: the police's give-up distance, the slots around a chased car for
// local and European cops, and their tactics (stage words with seconds). A BOXING stage's
// clock is held at 10 s while no cop is in place, so it lasts longer than that to let the
// box close.
#include "gen/gen.hpp"

RUZI_GEN_STEP(game_cops_ini)
{
    ctx.write_text("Game/Ini/COPS.INI", gen::crlf({
                                            "; Police settings: the chunk distance at which a cop gives up,",
                                            "; the slots around the chased car and the tactics by kind.",
                                            "[Cop AI]",
                                            "giveUpChunkDistance=20",
                                            "",
                                            "[LocalCop Offsets]",
                                            "inFront=60",
                                            "behind=60",
                                            "side=35",
                                            "",
                                            "[EuroCop Offsets]",
                                            "inFront=60",
                                            "behind=60",
                                            "side=35",
                                            "",
                                            "[LocalCop Tactics]",
                                            "COUNT=3",
                                            "0=BESIDE,3,MEGAPHONE,3,FRONT,4",
                                            "1=BOXING,20,BOXINGPUSH,5",
                                            "2=CUTOFF,4,FISHBONE,4,HANDBRAKE,3",
                                            "",
                                            "[EuroCop Tactics]",
                                            "COUNT=2",
                                            "0=BESIDE,4,FRONT,6",
                                            "1=PUSHING,5,INTO,3",
                                            "",
                                        }));
}
