#pragma once
// What the tests of whole races read in a finished race's Game folder, whether the race ran
// in the real ruzi or in a child process of the test: its INI values, its debug log, and the
// checks of a race with three racers (every place once, the racers' times, the same result
// from a second copy).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

namespace racetest {

namespace fs = std::filesystem;

// A value of one of the folder's INI files ("" when it is missing).
inline std::string ini_value(const fs::path& game, const char* file, const char* section, const char* key)
{
    const std::string path = (game / "Ini" / file).string();
    return plat::get_private_profile_string(section, key, "", path.c_str());
}

// The folder's debug.txt ("" when the run wrote none).
inline std::string debug_log(const fs::path& game)
{
    return fs::exists(game / "debug.txt") ? testsupport::read_text(game / "debug.txt") : std::string();
}

inline std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The racers' half of a finished race's result in GAME.INI for `racers` racers: keys 0 to
// racers - 1 each "car,place,time" with a time above 0, the key after them untouched; the
// places follow the times and leave the player's position free. Adds the position and the
// lines to `lines`, to compare runs.
inline void expect_racers_result(const fs::path& game, int racers, std::vector<std::string>& lines)
{
    const auto value = [&](const char* section, const std::string& key) {
        return ini_value(game, "GAME.INI", section, key.c_str());
    };
    const std::string p = value("PLAYER", "position");
    ASSERT_FALSE(p.empty());
    lines.push_back(p);
    const int player = std::stoi(p);
    std::vector<std::pair<long, int>> ranked; // (time, place) of each racer
    for (int k = 0; k < racers; ++k) {
        const std::string line = value("RACERS", std::to_string(k));
        lines.push_back(line);
        const auto first = line.find(',');
        const auto second = first == std::string::npos ? first : line.find(',', first + 1);
        ASSERT_NE(second, std::string::npos) << k << ": " << line;
        const int place = std::stoi(line.substr(first + 1, second - first - 1));
        const long time = std::stol(line.substr(second + 1));
        EXPECT_GT(time, 0) << k << ": " << line;
        EXPECT_GE(place, 0) << k << ": " << line;
        EXPECT_LE(place, racers) << k << ": " << line;
        EXPECT_NE(place, player) << k << ": " << line << ": the player's place is left to the player";
        ranked.emplace_back(time, place);
    }
    // Places follow the times: a faster racer is placed ahead, equal times share a place,
    // and without equal times every place of the race is taken once.
    for (const auto& [ta, pa] : ranked)
        for (const auto& [tb, pb] : ranked) {
            if (ta < tb) {
                EXPECT_LT(pa, pb) << ta << " ms against " << tb << " ms";
            }
            if (ta == tb) {
                EXPECT_EQ(pa, pb) << "equal times " << ta << " ms";
            }
        }
    std::vector<long> times;
    for (const auto& r : ranked)
        times.push_back(r.first);
    std::sort(times.begin(), times.end());
    if (std::adjacent_find(times.begin(), times.end()) == times.end()) {
        std::vector<int> places = {player};
        for (const auto& r : ranked)
            places.push_back(r.second);
        std::sort(places.begin(), places.end());
        std::vector<int> every(static_cast<std::size_t>(racers) + 1);
        for (std::size_t i = 0; i < every.size(); ++i)
            every[i] = static_cast<int>(i);
        EXPECT_EQ(places, every) << "the player's and the racers' places, each once";
    }
    // The product's spare line after the racers' (the set-up takes it when a line names the
    // player's car) is left as it came: no result is written beyond the race's racers.
    const fs::path product = testsupport::product_dir() / "Game";
    EXPECT_EQ(value("RACERS", std::to_string(racers)),
              ini_value(product, "GAME.INI", "RACERS", std::to_string(racers).c_str()))
        << "no result line beyond the race's racers";
}

// The copies of a race with three racers (run side by side, each in its own Game folder)
// each ended normally (`End` has the exit_code and stderr_text of the run) with the player
// and every racer finished by their own laps, `more` checks the rest of a copy, and the
// places and times hold; a second copy wrote the first's result.
template <class End>
void expect_three_racers_finished(const std::vector<fs::path>& games, const std::vector<End>& ends,
                                  const std::function<void(const fs::path& game, const std::string& log)>& more)
{
    ASSERT_EQ(ends.size(), games.size());
    std::vector<std::string> lines[2];
    for (std::size_t copy = 0; copy < games.size() && copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        const fs::path& game = games[copy];
        ASSERT_EQ(ends[copy].exit_code, 0) << ends[copy].stderr_text;
        const std::string log = debug_log(game);
        EXPECT_EQ(count_of(log, "racer car added"), 3u);
        EXPECT_EQ(count_of(log, "not yet finished"), 0u) << "every racer finishes by its own laps";
        EXPECT_EQ(ini_value(game, "GAME.INI", "PLAYER", "finished"), "1");
        EXPECT_EQ(ini_value(game, "GAME.INI", "PLAYER", "lapcount"), "3");
        more(game, log);
        expect_racers_result(game, 3, lines[copy]);
    }
    if (games.size() == 2) {
        EXPECT_EQ(lines[0], lines[1]);
    }
}

} // namespace racetest
