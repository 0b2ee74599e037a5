// A note in the product folder on where its content comes from.
#include "gen/gen.hpp"

RUZI_GEN_STEP(readme)
{
    ctx.write_text("CONTENT.txt", "Sample content written by ruzi_gen. Every file here is generated.\n");
}
