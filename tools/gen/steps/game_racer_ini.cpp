// RACER.INI of the game: program settings, the resource containers, the stage table and
// the music list, the loading bar's table.
#include <string>

#include "gen/catalogue.hpp"
#include "gen/gen.hpp"

RUZI_GEN_STEP(game_racer_ini)
{
    const auto tracks = gen::sample_tracks();
    std::string maps;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        maps += std::to_string(i) + "=1,E00,E00_RD1,E00_RD2,E00_RD3,E00_RD4,E00_SKY1,E00_SKY2," + tracks[i].map_text +
                ",0,300,160,160,160,0,0\r\n";
    // "0=VALUE" becomes one such line per stage.
    auto per_stage = [&](const std::string& first) {
        std::string out;
        for (std::size_t i = 0; i < tracks.size(); ++i)
            out += std::to_string(i) + first.substr(1) + "\r\n";
        return out;
    };
    // The loading bar's table: the race load's 18 steps rising evenly to 100, until a
    // calibration run (CALCULATE=1) writes measured values.
    constexpr int kLoadSteps = 18;
    std::string progress = "[PROGRESS]\r\nCALCULATE=0\r\nCOUNT=" + std::to_string(kLoadSteps) + "\r\n";
    for (int i = 0; i < kLoadSteps; ++i)
        progress += "percent" + std::to_string(i) + "=" + std::to_string((i + 1) * 100 / kLoadSteps) + "\r\n";
    ctx.write_text("Game/Ini/RACER.INI", gen::crlf({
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
                                             "COUNT=9",
                                             "0=SAMPLE",
                                             "1=PICTURES",
                                             "2=D3DTEST",
                                             "3=CARS",
                                             "4=STAGE",
                                             "5=HUD",
                                             "6=SOUND",
                                             "7=TOBJ",
                                             "8=CHARS",
                                             "",
                                             // The 3D animation files: the general one and one per stage.
                                             "[3D Anims]",
                                             "general=ANIMGEN.INI",
                                         }) + per_stage("0=ANIME00.INI") +
                                             "\r\n" +
                                             gen::crlf({
                                                 "[HELPDESK]",
                                                 "DEBUGON=0",
                                                 "tweak_mode=0",
                                                 "",
                                                 // The trick counter's window length in seconds.
                                                 "[Tricks]",
                                                 "Interval=1.0",
                                                 "",
                                                 "[DIRECTX]",
                                                 "INDEX=0",
                                                 "NAME=",
                                                 "GUID=",
                                                 "",
                                                 // circuit flag, name, four road textures, two sky pictures, text,
                                                 // byte, stage seconds, ambient red, green, blue, unused, driving flag
                                                 // One map line per track of the menu's catalogue, all on the sample
                                                 // stage E00; only the name text differs.
                                                 "[MAPS]",
                                             }) +
                                             "COUNT=" + std::to_string(tracks.size()) + "\r\n" + maps +
                                             "\r\n[wait_lo]\r\n" + per_stage("0=E00_WAIT.PCX") + "\r\n[wait_hi]\r\n" +
                                             per_stage("0=E00_WAIT.PCX") + "\r\n" +
                                             gen::crlf({
                                                 "[MUSIC]",
                                                 "COUNT=2",
                                                 "0=MUSIC01.MP3",
                                                 "1=MUSIC02.MP3",
                                                 "LAST=1",
                                                 "",
                                             }) +
                                             progress);
}
