#pragma once
// The race hand-off: the menu and the game never run together and talk through two INI
// files. Before a race the module writes the whole race set-up into the game's race
// interface file (GAME.INI, named by [General] GameInterface of the menu INI); after the
// race ("/DEFAULT") it reads the result back. Each run of the menu ends with a result code
// in [General] ExitCode of the menu INI, which tells the launcher what to run next.
//
// Writes go key by key through the profile functions, so every other line of the
// interface file stays as it was. The file is open only inside one export or import and
// is closed whatever happens, so a failed export or import never blocks a later one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "menu/basemanager.hpp"
#include "menu/inifiles.hpp"

namespace menu {

struct TRacerResult {
    int Country = 0;
    int Position = 0; // 0 = first
    int Time = 0;     // milliseconds
};

struct TRaceResults {
    bool Finished = false;
    int Position = 0;
    int TrackTime = 0;
    int BestLap = 0; // the lowest lap time; 2147483647 without a lap
    int TurboAmount = 0;
    int Damage = 0;
    int Money = 0;
    int Upgrade = 0;
    std::array<TRacerResult, 8> Racers{}; // the first NrOpponents are filled
    int NrOpponents = 0;
};

// What the menu ends with.
enum TExitAction : std::uint8_t { EA_QUIT, EA_RACE, EA_DOWNLOAD, EA_PRODUCTPAGES };

// The police chief's car in a duel against the police.
inline constexpr int kPoliceChiefCar = 44;

class TGameInterfaceModule : public TModule {
public:
    const char* ClassName() const override { return "TGameInterfaceModule"; }

    // Open, write the race set-up, close; ExitAction becomes EA_RACE.
    void ExportRace();
    // Open, read the result, close.
    void ImportResults();
    // "No Data Imported!" before a successful import.
    const TRaceResults& GetResults() const;
    // 0 when the player won, else 1 + the index of the racer who won; "No winner!" when
    // nobody has place 0.
    int GetWinner() const;
    bool IsPlayerWinner() const { return GetWinner() == 0; }
    bool Imported() const { return m_imported; }

    // Set by the export (EA_RACE) and by the internet dialog (EA_DOWNLOAD,
    // EA_PRODUCTPAGES).
    std::uint8_t ExitAction = EA_QUIT;

    const std::string& InterfaceFileName() const { return m_fileName; }
    bool InterfaceOpen() const { return m_iniFile != nullptr; }
    // The start slots of the last export (a permutation of 0..4; slot 0 is the player's).
    const std::array<int, 5>& RacerSlots() const { return m_racerSlots; }

    // Draws a new permutation of the five start slots from the program's generator.
    void ShuffleRacerSlots();
    // The code written for an exit action: 255, 40, 50, 60.
    static int ExitCode(int exitAction);
    // [GameSim] Qualify: the place for QR_NORMAL, "mm:ss:hh" of the time limit for
    // QR_CHASE, "-" otherwise.
    static std::string QualifyText(int raceType, int position, int timeLimitMs);

protected:
    void DoCreated() override;
    void DoInitialize() override;
    void DoFinalize() override;

private:
    class OpenFile;
    void OpenInterfaceFile();
    void CloseInterfaceFile();
    TSafeIniFile& File();

    void WriteInterface();
    void WritePlayer();
    void WritePlayerCar();
    void WriteRacers();
    void WriteRacer(int index, int car, int upgrade, int country);
    int RacerCar(int car, int club);
    void WriteOptions();
    void WriteInput();
    std::string GetKeyBindingText(int controlType, int action);
    void WriteGfxOptions();
    void WriteDirectX();
    void WriteSound();
    void WriteQualify();
    void ReadResults();
    int QuickRaceUpgrade();
    void WriteExitCode(int code);

    std::string m_fileName;
    std::unique_ptr<TSafeIniFile> m_iniFile;
    TRaceResults m_results{};
    bool m_imported = false;
    std::array<int, 5> m_racerSlots{0, 1, 2, 3, 4};
    int m_playerCar = -1; // the player's car of the export under way
};

} // namespace menu
