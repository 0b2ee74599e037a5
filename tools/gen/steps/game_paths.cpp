// The path file of the generated stage (stage 0): one start-camera path that comes down
// from high behind the start toward the player's car.
#include "gen/gen.hpp"
#include "pathfile/path_file.hpp"

RUZI_GEN_STEP(game_paths)
{
    pathfile::Path camera;
    camera.type = 1;
    camera.time = 4000;
    camera.points = {
        {0, 0.0f, 160.0f, -400.0f},
        {0, 60.0f, 110.0f, -300.0f},
        {0, 40.0f, 70.0f, -200.0f},
        {0, 0.0f, 45.0f, -120.0f},
    };
    ctx.write_bytes("Game/etappe00.pth", pathfile::write_path_file({camera}));
}
