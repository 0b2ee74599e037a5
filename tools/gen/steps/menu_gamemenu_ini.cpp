// GameMenu.ini, the menu's catalogue: tracks (in the order of the game's map list),
// the adventure, championship and quick-race lists, the cars and the clubs; and the
// clubs' upgrade paths in menu.ini.
#include <string>
#include <vector>

#include "gen/catalogue.hpp"
#include "gen/gen.hpp"

namespace {

const char* const kRegions[] = {"TC_WESTEUROPE", "TC_MIDDLEEUROPE", "TC_SOUTHEUROPE", "TC_DOWNLOADED"};
const char* const kCarTypes[] = {"CT_STANDARD", "CT_ATV", "CT_SPORT", "CT_DOWNLOADED"};
const char* const kClubs[] = {"USA", "JAPAN", "RUSSIA", "GERMANY", "ENGLAND", "FRANCE", "ITALY", "HOLLAND"};

std::string section(const std::string& name, const std::vector<std::string>& lines)
{
    std::string s = "[" + name + "]\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i)
        s += std::to_string(i) + "=" + lines[i] + "\r\n";
    return s + "\r\n";
}

// A series stage: every third stage a chase, the rest qualifying races; cops grow. The last
// stage is always a qualifying race: a series is won by qualifying in its last race, which
// a chase (no place) never does.
std::string series_line(int track, int stage, bool last)
{
    const std::string t = std::to_string(track);
    if (stage % 3 == 2 && !last)
        return t + ",2,0,QR_CHASE,120,90,60,0,1," + (stage > 4 ? "1" : "0");
    return t + ",3,0,QR_NORMAL,4,3,2,1," + (stage > 2 ? "1" : "0") + ",0";
}

} // namespace

RUZI_GEN_STEP(menu_gamemenu_ini)
{
    const auto tracks = gen::sample_tracks();
    const auto vehicles = vehicletable::sample_vehicles();

    std::vector<std::string> trackLines, quick, championship, adventure;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto& t = tracks[i];
        trackLines.push_back(std::string(kRegions[t.region]) + "," + kCarTypes[t.car_type] + "," + t.series_info + "," +
                             t.quick_info + "," + t.name);
    }
    // Quick races by region: every track of a region, lap counts for track, duel, time
    // trial and sudden death.
    for (int region = 0; region < 4; ++region)
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].region == region)
                quick.push_back(std::to_string(i) + ",3,2,1,1,0,0");
    // Championships by class, with qualifying and chase stages.
    for (int carType = 0; carType < 3; ++carType) {
        int stage = 0;
        int count = 0;
        for (const auto& t : tracks)
            count += t.car_type == carType;
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].car_type == carType) {
                championship.push_back(series_line(static_cast<int>(i), stage, stage + 1 == count));
                ++stage;
            }
    }
    // The adventure: eight stages over all regions.
    for (int stage = 0; stage < 8; ++stage)
        adventure.push_back(series_line(stage * 2 + 1, stage, stage == 7));

    std::vector<std::string> cars;
    std::vector<int> byType[3];
    for (int id = 0; id < gen::kMenuCarCount; ++id) {
        const int type = gen::menu_car_type(vehicles[static_cast<std::size_t>(id)]);
        byType[type].push_back(id);
        char text[16];
        std::snprintf(text, sizeof text, "LT_INF_CAR%02d", id);
        std::string line = std::to_string(id) + "," + kCarTypes[type] + "," + text;
        for (int level = 0; level < 4; ++level)
            for (int prop = 0; prop < 4; ++prop)
                line += "," + std::to_string(30 + (id * 7 + prop * 11) % 40 + level * 10);
        cars.push_back(line);
    }
    // Each club has its own car in each class (the game skips a racer driving the
    // player's car).
    std::vector<std::string> clubs;
    for (int c = 0; c < 8; ++c) {
        const std::string n = kClubs[c];
        clubs.push_back("CB_" + n + ",LT_CD_" + n + ",LT_TXT_CB_" + n + ",LT_CB_" + n + ",LT_INF_ED_" + n + ",LT_ED_" +
                        n + "," + std::to_string(byType[0][static_cast<std::size_t>(c)]) + "," +
                        std::to_string(byType[2][static_cast<std::size_t>(c)]) + "," +
                        std::to_string(byType[1][static_cast<std::size_t>(c)]));
    }

    ctx.write_text(std::string(gen::kMenuDir) + "/GameMenu.ini",
                   "; The menu's catalogue.\r\n" + section("TRACKS", trackLines) + section("ADVENTURE", adventure) +
                       section("CHAMPIONSHIP", championship) + section("QUICKRACE", quick) + section("CARS", cars) +
                       section("CLUBS", clubs));
}
