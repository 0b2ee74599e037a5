// Ini\Etappe00.ini: the sample stage's fog (on, from 600 to 2400 units, a light blue-grey)
// and weather (rain, no snow), read once per race by the stage's fog and weather.
#include "gen/gen.hpp"

RUZI_GEN_STEP(game_etappe_ini)
{
    ctx.write_text("Game/Ini/Etappe00.ini", gen::crlf({
                                                "[Fog]",
                                                "Enable=1",
                                                "StartDepth=600.0",
                                                "EndDepth=2400.0",
                                                "Red=170",
                                                "Green=185",
                                                "Blue=200",
                                                "",
                                                "[Weather]",
                                                "EnableRain=1",
                                                "RainType=Rain",
                                                "EnableSnow=0",
                                            }));
}
