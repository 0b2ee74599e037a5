// RACER.INI of the game: program settings, the resource containers, the stage table and
// the music list.
#include "gen/gen.hpp"

RUZI_GEN_STEP(game_racer_ini)
{
    ctx.write_text("Game/Ini/RACER.INI",
                   gen::crlf({
                       "[PROGRAM]",
                       "NAME=Velorne Racer",
                       "FOCUS=1",
                       "WINDOWED=1",
                       "",
                       "[MOUSE]",
                       "TYPE=1",
                       "",
                       // The resource containers in the game's folder, opened at start-up.
                       "[IMG]",
                       "COUNT=4",
                       "0=SAMPLE",
                       "1=PICTURES",
                       "2=D3DTEST",
                       "3=CARS",
                       "",
                       // The 3D animation files: the general one and one per stage.
                       "[3D Anims]",
                       "general=ANIMGEN.INI",
                       "0=ANIME00.INI",
                       "",
                       "[HELPDESK]",
                       "DEBUGON=0",
                       "tweak_mode=0",
                       "",
                       "[DIRECTX]",
                       "INDEX=0",
                       "NAME=",
                       "GUID=",
                       "",
                       // circuit flag, name, four road textures, two sky pictures, text,
                       // byte, stage seconds, ambient red, green, blue, unused, driving flag
                       "[MAPS]",
                       "COUNT=1",
                       "0=1,E00,E00_RD1,E00_RD2,E00_RD3,E00_RD4,E00_SKY1,E00_SKY2,Sample stage,0,300,160,160,160,0,0",
                       "",
                       "[wait_lo]",
                       "0=E00_WAIT.PCX",
                       "",
                       "[wait_hi]",
                       "0=E00_WAIT.PCX",
                       "",
                       "[MUSIC]",
                       "COUNT=2",
                       "0=MUSIC01.MP3",
                       "1=MUSIC02.MP3",
                       "LAST=1",
                   }));
}
