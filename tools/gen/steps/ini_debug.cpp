// DEBUG.INI: the game's debug switches, all off.
#include "gen/gen.hpp"

// Writes one fixed text through the `ctx` that the step macro supplies; nothing is read or
// computed, so the content changes only when the literal lines do.
RUZI_GEN_STEP(ini_debug)
{
    // Each string is one line without its own line end, which is left to `gen::crlf`. A new switch
    // has to come after `[Debug]`, since an INI key belongs to the section header above it.
    ctx.write_text("Game/Ini/DEBUG.INI", gen::crlf({
                                             "; Debug switches of the game: 1 turns a subsystem's debug output on.",
                                             "[Debug]",
                                             "DebugAnimationSystem=0",
                                             "DebugObjectManager=0",
                                             "DebugPedestrians=0",
                                             "DebugParticleSystem=0",
                                             "DebugAISystem=0",
                                             "DebugOverlay=0",
                                             "DebugAIBonuses=0",
                                         }));
}
