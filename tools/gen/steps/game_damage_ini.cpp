// The car damage settings: Game/Ini/DAMAGE.INI with one damage model per car of the shared
// vehicle table (in CARS.INI's line order, named after its car), the sample body with its
// two damaged bodies and its car objects, and Game/Ini/Snd_coll.ini with the cone's
// collision samples.
//
// The values are tuned for the unattended sample run (lane 0 at 100 km/h, the cone on
// chunk 8 at about 17 s of the script's clock, then two swerves into the right rail, more
// than 4 s after the cone and more than 4 s apart):
// - The player's car counts impulses from 2000 to 400000 (the other cars' from 4000). The
//   cone, a light object, gives about 2400: 11 points, a dent. A rail touched at speed
//   gives 100000 to 150000: 50 to 60 points a touch.
// - A damaging hit gives 10 points at least and 150 at the maximum impulse.
// - Frame 5's parts shift above 5 to 9 points (the cone: the bonnet, the mirror and one of
//   the bumpers, which are a group, so which one is drawn at random) and break off above 40
//   to 48 once they have been shifted for 4 s: the first swerve takes the bonnet, the
//   mirror and the first bumper and shifts the second, the second swerve takes that one.
//   When all of them are off the body shows frame 6.
// - Smoke above 700 points, bent wheels above 500, the window goes at 600 and the lights at
//   800: the sample run (about 450 points) keeps its window, lights and straight wheels.
// - The armour plate needs upgrade package 1, which the sample cars do not have.
#include <string>
#include <vector>

#include "gen/damage_kit.hpp"
#include "gen/gen.hpp"
#include "vehicletable/sample_vehicles.hpp"

namespace {

std::string damage_lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

RUZI_GEN_STEP(game_damage_ini)
{
    using namespace gen::damage_kit;
    const std::vector<vehicletable::Vehicle> cars = vehicletable::sample_vehicles();
    std::vector<std::string> lines = {"[Damage Limits]",
                                      "Min=10",
                                      "Max=150",
                                      "",
                                      "[Damage Levels]",
                                      "clouds=700",
                                      "wheels=500",
                                      "",
                                      "[Armor Levels]",
                                      "0=1.0",
                                      "1=0.8",
                                      "2=0.6",
                                      "3=0.5",
                                      "4=0.4",
                                      "",
                                      "[Damage Models]",
                                      "count=" + std::to_string(cars.size())};
    for (std::size_t i = 0; i < cars.size(); ++i)
        lines.push_back(std::to_string(i) + "=" + cars[i].damage_model + ",4000,400000,2000,400000," + kBody +
                        ",1,1.0");
    const std::string dented = kDentedBody;
    const std::string dentedStem = dented.substr(0, dented.size() - 1);
    lines.insert(lines.end(), {
                                  "",
                                  "[Damageable Cars]",
                                  "count=1",
                                  std::string("0=") + kBody + ",600,800," + kDentedBody + "," + kWreckedBody,
                                  "",
                                  "[Damageable Car Objects]",
                                  "count=4",
                                  // body, mesh, position, damaged position, damaged rotation
                                  // (degrees), damaged above, detached above, vanishes, group
                                  "0=" + dented + ",DMG_BUMPERF,0,1,20,0,0.3,21,0,0,12,7,40,0,1",
                                  "1=" + dented + ",DMG_BUMPERR,0,1,-20,0,0.3,-21,0,0,-12,9,44,0,1",
                                  "2=" + dented + ",DMG_BONNET,0,10,10,0,11,10,-20,0,0,5,48,0",
                                  // a mirror without a mesh: it just vanishes
                                  "3=" + dented + ",6,42",
                                  "",
                                  "[Upgradeable Car Objects]",
                                  "count=1",
                                  "0=" + dentedStem + ",DMG_ARMOUR,-8,2,0,-9,1,0,0,0,10,14,30,0,1",
                              });
    ctx.write_text("Game/Ini/DAMAGE.INI", damage_lines(lines));
    ctx.write_text("Game/Ini/Snd_coll.ini", damage_lines({"[CollisionSamples]", "PILON=0.0,DEFAULT,1.2,PION_HIT_CAR"}));
}
