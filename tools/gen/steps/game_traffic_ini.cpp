// TRAFFIC.INI of the game: the civilian traffic of the sample stage. Types are chosen by
// percentage over the three sample traffic cars; four cars drive on each side, which with
// the stage's path traffic stays within the 25 traffic entries.
#include "gen/gen.hpp"

RUZI_GEN_STEP(game_traffic_ini)
{
    ctx.write_text("Game/Ini/TRAFFIC.INI", gen::crlf({
                                               "; Civilian traffic by stage: RANDOM=1 picks the types by",
                                               "; percentage, 0 by number of cars; each line is the driver",
                                               "; characters, the vehicle and its share.",
                                               "[Traffic Track 0]",
                                               "RANDOM=1",
                                               "COUNT=3",
                                               "MAX_TRAFFIC_RIGHT=4",
                                               "MAX_TRAFFIC_LEFT=4",
                                               "0=TOO_SLOW,Traffic_Van,30",
                                               "1=Traffic_Sedan,50",
                                               "2=GRANNY,Traffic_Truck,20",
                                               "",
                                           }));
}
