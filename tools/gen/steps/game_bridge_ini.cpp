// Game/Ini/Bridge.ini: the opening bridge's numbers, the general ones and those of the
// sample stage (track 0), which opens its bridge on every pass.
#include "gen/gen.hpp"

// Writes one fixed text with two sections: the general force settings, and track 00's chance to
// open, rotation limits and times. Nothing is computed or taken from another step, so a number is
// changed here and nowhere else in this step.
RUZI_GEN_STEP(game_bridge_ini)
{
    // The empty strings are lines of the text: one parts the two sections, the last follows the
    // final key.
    ctx.write_text("Game/Ini/Bridge.ini", gen::crlf({
                                              "[General]",
                                              "ForceMultiplier=9.81",
                                              "ForcePoint1=1",
                                              "ForcePoint2=7",
                                              "ForcePushToMax=1000",
                                              "",
                                              "[Track 00]",
                                              "ChanceToOpen=100",
                                              "ForceFactorMax=10.0",
                                              "RotationMin=0",
                                              "RotationMax=57.295776",
                                              "TimeFall=5.0",
                                              "TimeRise=5.0",
                                              "TimeToStayUp=5.0",
                                              "",
                                          }));
}
