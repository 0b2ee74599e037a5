// QUORVANI.INI: the default settings file, used by settings that name no file of their
// own. Written as the tools of the time wrote INI files: CRLF line ends, comments, quoted
// values and a little untidy spacing.
#include "gen/gen.hpp"

RUZI_GEN_STEP(ini_default)
{
    ctx.write_text("Game/Ini/QUORVANI.INI", gen::crlf({
                                                "; Default settings file.",
                                                "; Keys missing here are added with their defaults when the game runs.",
                                                "",
                                                "[General]",
                                                "Title = \"Sample product; settings\"",
                                                "Version=1",
                                                "  Folder='Game'   ",
                                            }));
}
