#pragma once
// The sample catalogue shared by the game's RACER.INI [MAPS] and the menu's GameMenu.ini:
// one track per map line, in the same order (the menu's track index is the game's stage
// number), and the menu's cars and clubs taken from the vehicle table the game's
// CARS.INI is written from.
#include <cstdio>
#include <string>
#include <vector>

#include "vehicletable/sample_vehicles.hpp"

namespace gen {

struct SampleTrack {
    int region = 0;                            // 0..2 Europe's west, middle and south; 3 downloaded
    int car_type = 0;                          // 0 standard, 1 all-terrain, 2 sport, 3 downloaded
    std::string name, series_info, quick_info; // text-id names, or literal texts
    std::string map_text;                      // the name text of the game's map line
};

// 21 tracks covering every region and car class, then one downloaded track with
// literal texts.
inline std::vector<SampleTrack> sample_tracks()
{
    std::vector<SampleTrack> out;
    for (int i = 0; i < 21; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "%02d", i);
        out.push_back({i % 3, (i / 3) % 3, std::string("LT_TRACK") + n, std::string("LT_INF_TRACK") + n,
                       std::string("LT_INF_QRTRACK") + n, std::string("Sample stage ") + n});
    }
    out.push_back(
        {3, 3, "Downloaded Ring", "A track from the internet", "Race the downloaded ring", "Downloaded Ring"});
    return out;
}

// The menu's car type of a vehicle: its engine class (car type mod 4: 1 sport, 3
// all-terrain, others standard) as the menu's CT_ value.
inline int menu_car_type(const vehicletable::Vehicle& v)
{
    switch (v.car_type % 4) {
    case 1:
        return 2; // CT_SPORT
    case 3:
        return 1; // CT_ATV
    default:
        return 0; // CT_STANDARD
    }
}

// The menu lists the first 32 racer cars (one information text each, LT_INF_CAR00..31);
// the police chief's car is line 44.
inline constexpr int kMenuCarCount = 32;
inline constexpr int kPoliceChiefCar = vehicletable::kRacerCarLines - 1;

} // namespace gen
