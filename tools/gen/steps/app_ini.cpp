// App.Ini: the launcher's settings in the product root, naming the programs where the
// product folder holds them (Menu/menu with its menu.ini, Game/ruzi).
#include "gen/gen.hpp"

// Builds the whole file from fixed lines and hands it to write_text in one call, so it reads
// nothing that another step wrote and its place in the run does not matter. Each run truncates the
// file and writes it anew, which loses edits made by hand in the product folder.
RUZI_GEN_STEP(app_ini)
{
    // crlf ends each entry with a carriage return and line feed, so an empty string becomes the
    // blank line between two sections. The doubled backslash in GameIni is a C++ escape: the file
    // holds Ini\GAME.INI. The value UK recurs in the section name TextUK and as the key in both
    // Url sections, so keep these in step.
    ctx.write_text("App.Ini", gen::crlf({
                                  "; Launcher settings.",
                                  "[General]",
                                  "First=/FirstTime",
                                  "Default=/Default",
                                  "MenuPath=Menu",
                                  "Menu=menu",
                                  "MenuIni=menu.ini",
                                  "GamePath=Game",
                                  "Game=ruzi",
                                  "GameIni=Ini\\GAME.INI",
                                  "Language=UK",
                                  "; The menu writes its result under [General] ExitCode.",
                                  "ResultSect=General",
                                  "ResultKey=ExitCode",
                                  "UpdateExe=update",
                                  "",
                                  "[TextUK]",
                                  "AppTitle=Velorne Racer",
                                  "E2BIG=Argument list exceeds 1024 bytes",
                                  "EINVAL=mode argument is invalid",
                                  "ENOENT=File or path is not found",
                                  "ENOEXEC=Specified file is not executable or has invalid executable-file format",
                                  "ENOMEM=Not enough memory is available to execute new process",
                                  "ENOREG=WinMain(): RegisterClass() failed",
                                  "ENOFILE=The following file could not be found:",
                                  "",
                                  "[UpdateUrl]",
                                  "UK=https://www.example.com/update",
                                  "",
                                  "[ProductUrl]",
                                  "UK=https://www.example.com/product",
                              }));
}
