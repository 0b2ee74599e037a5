/*
 * Builds a complete, small set of INI files in memory and writes it to disk for the race's
 * loaders. Constructing RaceFiles fills five IniText tables with defaults; a test then sets or
 * erases single keys and calls write(), which turns each table into text. Changes made after
 * write() reach the disk with the next write(). Section and key names compare without case, and
 * the order of first insertion is the order in the file.
 */
#pragma once
// The INI files of a quick race, as a table of sections the tests change key by key.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "plat/crt.hpp"
#include "testsupport/testsupport.hpp"

namespace gametest {

class IniText {
public:
    // Sets (or adds) a key; an empty value writes "key=".
    IniText& set(const std::string& section, const std::string& key, const std::string& value)
    {
        auto& keys = section_of(section);
        // The first key equal without case takes the new value but keeps its spelling and its
        // place, so set() does not create duplicates.
        for (auto& kv : keys)
            if (plat::iequals(kv.first, key)) {
                kv.second = value;
                return *this;
            }
        keys.emplace_back(key, value);
        return *this;
    }
    // Erasing a key that is not there changes no key, but section_of still adds the section if it
    // was new, and its header then appears in the text. Removing one match is enough because set()
    // keeps keys unique.
    IniText& erase(const std::string& section, const std::string& key)
    {
        auto& keys = section_of(section);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (plat::iequals(it->first, key)) {
                keys.erase(it);
                break;
            }
        return *this;
    }
    // Lines end in CR LF. A section left without keys still writes its header.
    std::string text() const
    {
        std::string out;
        for (const auto& [name, keys] : m_Sections) {
            out += "[" + name + "]\r\n";
            for (const auto& [k, v] : keys)
                out += k + "=" + v + "\r\n";
        }
        return out;
    }

private:
    // Finds the section without case or appends an empty one. The reference holds until another
    // section is added, since that may move the vector's elements; set() and erase() finish with
    // it before any further call.
    std::vector<std::pair<std::string, std::string>>& section_of(const std::string& name)
    {
        for (auto& s : m_Sections)
            if (plat::iequals(s.first, name))
                return s.second;
        m_Sections.emplace_back(name, std::vector<std::pair<std::string, std::string>>());
        return m_Sections.back().second;
    }
    // Vectors of pairs instead of maps, because a map would sort the names and lose the order of
    // insertion.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> m_Sections;
};

inline const char* kEightZeros = "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000";
inline const char* kEightNone = "-1,-1,-1,-1,-1,-1,-1,-1";

struct RaceFiles {
    IniText racer, game, cars, intel, stage;

    // Writes the five files into Ini\ of the current folder.
    void write() const
    {
        // The path is relative, so the test must have made its scratch folder the current one
        // before calling write().
        const std::filesystem::path dir = "Ini";
        std::filesystem::create_directories(dir);
        testsupport::write_text(dir / "RACER.INI", racer.text());
        testsupport::write_text(dir / "GAME.INI", game.text());
        testsupport::write_text(dir / "CARS.INI", cars.text());
        testsupport::write_text(dir / "INTEL.INI", intel.text());
        // The file name belongs to the E00 in row 0 of [MAPS]; a test that renames the stage there
        // needs a file to match.
        testsupport::write_text(dir / "E00.ini", stage.text());
    }

    // The COUNT keys and the numbered rows are set separately, so a test that adds or erases a row
    // has to change the count as well.
    RaceFiles()
    {
        racer.set("PROGRAM", "NAME", "Test").set("PROGRAM", "FOCUS", "1").set("PROGRAM", "WINDOWED", "0");
        racer.set("MOUSE", "TYPE", "1").set("IMG", "COUNT", "0").set("HELPDESK", "DEBUGON", "0");
        // Lands in the [HELPDESK] section made above, as the names differ in case alone.
        racer.set("helpdesk", "tweak_mode", "0");
        racer.set("MAPS", "COUNT", "1").set("MAPS", "0", "1,E00,R1,R2,R3,R4,S1,S2,Sample,0,300,160,150,140,0,1");
        racer.set("wait_hi", "0", "E00_WAIT.PCX").set("wait_lo", "0", "E00_LO.PCX");
        racer.set("MUSIC", "COUNT", "2").set("MUSIC", "0", "M0.MP3").set("MUSIC", "1", "M1.MP3");
        racer.set("MUSIC", "LAST", "0");

        game.set("PLAYER", "NAME", "P").set("PLAYER", "money", "1500").set("PLAYER", "CAR", "0");
        game.set("PLAYER", "turbo_amount", "100").set("PLAYER", "copland", "0");
        game.set("PLAYER", "RESETWAITTIME", "3");
        // The mesh list fills four of its eight slots and leaves -1 in the rest, while the value
        // list has numbers in the first, second and last slots, so a shifted or shortened read
        // shows.
        game.set("PLAYER", "DAMAGE_MESH", "0,1,2,3,-1,-1,-1,-1");
        game.set("PLAYER", "DAMAGE_VALUE", "0.5,1.5,0,0,0,0,0,2.25");
        game.set("ETAPPE", "ETAPPE", "0").set("ETAPPE", "DIRECTION", "1");
        game.set("OPTIONS", "GAMETYPE", "0").set("OPTIONS", "RACEMODE", "4").set("OPTIONS", "difficulty", "1");
        game.set("OPTIONS", "NRLAPS", "3").set("OPTIONS", "NrOpponents", "2").set("OPTIONS", "opponents", "1");
        game.set("OPTIONS", "VISIBLECHUNKS", "30").set("OPTIONS", "BACKGROUND", "1");
        game.set("OPTIONS", "STARTCHUNK", "7").set("OPTIONS", "GHOSTCAR", "1");
        game.set("RACERS", "COUNT", "3");
        // Row i begins with i + 1, so row 0 is "1,0,0" and row 2 is "3,0,0". Each row has its own
        // DAM and VAL list, DAM0 and VAL0 for the first.
        for (int i = 0; i < 3; ++i) {
            game.set("RACERS", std::to_string(i), std::to_string(i + 1) + ",0,0");
            game.set("RACERS", "DAM" + std::to_string(i), kEightNone);
            game.set("RACERS", "VAL" + std::to_string(i), kEightZeros);
        }
        game.set("GFX OPTIONS", "particles", "1").set("GFX OPTIONS", "WAITVBL", "1").set("GFX OPTIONS", "filter", "2");
        game.set("InputGeneral", "ForceFeedback", "1");
        game.set("BEST TIMES", "LAP_RECORD_E0_L0", "0").set("BEST TIMES", "RACE_RECORD_E0_L0", "123456");

        cars.set("cars", "COUNT", "4");
        // The index appears in both names and in two of the number fields, so cars can be told
        // apart: row 2 is "Car2,Car2_Anim,-,ENGINE,1200,2,0,2,Default,1.0,0,1".
        for (int i = 0; i < 4; ++i)
            cars.set("cars", std::to_string(i),
                     "Car" + std::to_string(i) + ",Car" + std::to_string(i) + "_Anim,-,ENGINE,1200," +
                         std::to_string(i) + ",0," + std::to_string(i) + ",Default,1.0,0,1");
        intel.set("Difficulty Parts", "0", "0.0")
            .set("Difficulty Parts", "1", "0.5")
            .set("Difficulty Parts", "2", "1.0");
        intel.set("GENERAL", "CopsPerPlayerEasy", "2.0").set("GENERAL", "CopsPerPlayerHard", "4.0");
        intel.set("SLOWDOWN", "catchupSpeedFactorEasy", "1.0").set("SLOWDOWN", "catchupSpeedFactorHard", "1.5");
        intel.set("VIOLATIONS", "MaxSpeed60", "60").set("VIOLATIONS", "MaxSpeed120", "120");
        intel.set("STEERING BEHAVIOR", "SteerFactor", "3");
        stage.set("Difficulty", "0", "1.0").set("Difficulty", "1", "0.5").set("Difficulty", "2", "1.0");
    }
};

} // namespace gametest
