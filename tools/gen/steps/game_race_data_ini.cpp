// The few keys of INTEL.INI and the sample stage's own INI file (with the object lines of
// the stage's mesh-based track objects) that the race set-up
// loaders read (CARS.INI comes with the sample cars). The AI and stage content adds the
// rest of these files.
#include <string>

#include "gen/gen.hpp"
#include "gen/track_objects.hpp"

namespace {

// The mesh-based track objects' lines: mesh, picture (gen/track_objects.hpp), an unused value, the type and the
// name behind one blank.
std::string objects_section()
{
    std::string out = "[Objects]\r\nCount=" + std::to_string(std::size(gen::track_objects::kLooks)) + "\r\n";
    int i = 0;
    for (const auto& l : gen::track_objects::kLooks)
        out += std::to_string(i++) + "=" + gen::track_objects::line_mesh(l) + "," +
               gen::track_objects::picture_file(l.picture) + ",0," + std::to_string(l.type) + ", " + l.name + "\r\n";
    return out;
}

} // namespace

RUZI_GEN_STEP(game_race_data_ini)
{
    ctx.write_text("Game/Ini/INTEL.INI", gen::crlf({
                                             "[Difficulty Parts]",
                                             "0=0.000000",
                                             "1=0.500000",
                                             "2=1.000000",
                                             "",
                                             "[GENERAL]",
                                             "CopsPerPlayerEasy=2.000000",
                                             "CopsPerPlayerHard=4.000000",
                                             "CopsPerRacerEasy=1.000000",
                                             "CopsPerRacerHard=1.000000",
                                             "",
                                             "[SLOWDOWN]",
                                             "minChunkDistanceEasy=-10.000000",
                                             "minChunkDistanceHard=0.000000",
                                             "maxChunkDistanceEasy=30.000000",
                                             "maxChunkDistanceHard=70.000000",
                                             "minSpeedFactorEasy=0.000000",
                                             "minSpeedFactorHard=1.000000",
                                             "maxSpeedFactorEasy=1.000000",
                                             "maxSpeedFactorHard=1.000000",
                                             "catchupSpeedFactorEasy=1.000000",
                                             "catchupSpeedFactorHard=1.500000",
                                             "",
                                             "[VIOLATIONS]",
                                             "MaxSpeed60=60",
                                             "MaxSpeed80=80",
                                             "MaxSpeed120=120",
                                             "NoMaxSpeed=250",
                                             "",
                                             // The AI steers by the angle to its point (4096
                                             // a turn) over this factor. A point two chunks
                                             // ahead and one lane over lies about 110 units
                                             // off: 12 turns that into a steering of 9, so a
                                             // car holds its lane on the sample stage instead
                                             // of weaving from lock to lock as 1 makes it.
                                             "[STEERING BEHAVIOR]",
                                             "SteerFactor=12",
                                         }));
    ctx.write_text("Game/Ini/E00.ini", gen::crlf({
                                           "[Difficulty]",
                                           "0=1.000000",
                                           "1=1.000000",
                                           "2=1.000000",
                                           "",
                                           // The stage's police car models (lines of CARS.INI)
                                           "[Cops]",
                                           "LocalCopCar=Police_Dutch",
                                           "EuroCopCar=Police_Europol",
                                           "SuperCopCar=Police_SuperCop",
                                           "",
                                           "[Surfaces]",
                                           "NrOfChunksBackOnRespawn=6",
                                           "",
                                       }) + objects_section());
}
