#pragma once
// The game's catalogue as the menu reads it from GameMenu.ini: tracks and the race lists
// of the three game types, the cars, and the eight clubs with their upgrade paths.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu/gametypes.hpp"
#include "menu/mdlbaseinfo.hpp"

namespace menu {

struct TTrackInfo {
    int NameId = 0, SeriesInfoId = 0, QuickRaceInfoId = 0; // text ids; 0 with a literal
    std::string NameText, SeriesInfoText, QuickRaceInfoText;
    int Region = 0;  // TRaceRegion
    int CarType = 0; // TCarType
};

struct TSeriesRace {
    int Track = 0;
    int Laps = 0;
    int Third = 0;
    int RaceType = QR_NORMAL;
    std::array<int, 3> ChaseTime{};    // ms per difficulty (QR_CHASE)
    std::array<int, 3> QualifyPlace{}; // per difficulty (QR_NORMAL)
    std::uint8_t Cops = 0;             // bit 0 local, bit 1 European, bit 2 super cop
};

struct TQuickRaceInfo {
    int Track = 0;
    std::array<int, 6> Laps{}; // by TRaceType; the line fills the first four
    int Word7 = 0, Word10 = 0;
};

struct TCarInfo {
    int Id = 0;
    int CarType = 0;
    int TextId = 0;
    std::array<std::array<std::uint8_t, 4>, 4> Properties{}; // [upgrade level][property]
};

struct TClubInfo {
    int Text1Id = 0, Text2Id = 0, NameId = 0, InfoId = 0, LabelId = 0;
    std::array<int, 4> Cars{};                            // by TCarType
    std::array<std::array<int, 4>, 4> ChampionshipPath{}; // [car type][upgrade level]
    std::array<std::array<int, 4>, 4> AdventurePath{};
};

class TTrackInfoModule : public TBaseInfoModule {
public:
    const char* ClassName() const override { return "TTrackInfoModule"; }
    const TTrackInfo& GetTrack(int index) const;
    int GetTrackCount() const;
    const TSeriesRace& GetAdventureTrack(int stage) const;
    int GetAdventureCount() const;
    const TSeriesRace& FindAdventureByTrack(int track) const;
    const TSeriesRace& GetChampionshipTrack(int carType, int stage) const;
    int GetChampionshipCount(int carType) const;
    const TSeriesRace& FindChampionshipByTrack(int track) const;
    int GetChampionshipCarType(int i) const;
    const TQuickRaceInfo& GetQuickRaceTrack(int region, int n) const;
    int GetQuickRaceCount(int region) const;
    int GetQuickRaceRegion(int i) const;

protected:
    void CreateLists() override;
    void FreeLists() override;
    void ReadLists() override;

private:
    void CheckLists() const;
    void ReadSeries(const std::string& section, std::vector<TSeriesRace>& list);
    std::unique_ptr<std::vector<TTrackInfo>> m_tracks;
    std::unique_ptr<std::vector<TSeriesRace>> m_adventure, m_championship;
    std::unique_ptr<std::vector<TQuickRaceInfo>> m_quickrace;
};

class TCarInfoModule : public TBaseInfoModule {
public:
    const char* ClassName() const override { return "TCarInfoModule"; }
    const TCarInfo& GetCar(int carId) const;
    const TCarInfo& GetCarByType(int carType, int n) const;
    int GetCarCount(int carType) const;
    int Count() const;

protected:
    void CreateLists() override;
    void FreeLists() override;
    void ReadLists() override;

private:
    void CheckList() const;
    std::unique_ptr<std::vector<TCarInfo>> m_cars;
};

class TClubInfoModule : public TBaseInfoModule {
public:
    const char* ClassName() const override { return "TClubInfoModule"; }
    const TClubInfo& GetClub(int club) const;
    int GetClubCar(int club, int carType) const;
    // The first club holding the car (each club's four slots in car-type order); 0 when
    // none does.
    int FindClubByCar(int carId) const;
    void GetClubName(int club, std::string& text) const;
    void GetClubInfo(int club, std::string& text) const;
    void GetClubLabel(int club, std::string& text) const;

protected:
    void ReadLists() override;

private:
    std::array<TClubInfo, 8> m_clubs{};
};

} // namespace menu
