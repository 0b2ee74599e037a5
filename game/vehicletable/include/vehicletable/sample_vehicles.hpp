#pragma once
// The sample cars, one entry per line of section "cars" of CARS.INI, in line order.
//
// Lines 0-44 are the cars the player and the racers drive (kind 0; line 44 is the police
// chief's car of the front end); then the sample stage's local and European police cars
// and the low-detail "P" model of the local one (kind 2), the super cop's car and three
// traffic cars (kind 3), and "COP" (kind 1). The car type of a line is its number, so the
// three engine classes (car type mod 4: 1 sport, 3 all-terrain, others standard) and the
// AI classes 1-4 all occur; the dynamics record of a line is its number as well.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vehicletable {

inline constexpr std::string_view kLocalCopCar = "Police_Dutch";
inline constexpr std::string_view kEuroCopCar = "Police_Europol";
inline constexpr std::string_view kSuperCopCar = "Police_SuperCop";
inline constexpr int kRacerCarLines = 45; // lines 0-44

struct Vehicle {
    std::string name;
    std::string second_text;
    std::string sound_type;
    int mass = 1200;
    int car_type = 0;
    int third_number = 0;
    int dynamics_type = 0;
    std::string damage_model;
    float scale = 1.0f;
    int kind = 0;
    int ai_class = 1;

    // The animation section of the car in CARS.INI.
    std::string animation() const { return name + "_Anim"; }
    // The car's line of CARS.INI (its 12 tokens).
    std::string cars_ini_line() const
    {
        char scale_text[32];
        std::snprintf(scale_text, sizeof scale_text, "%f", static_cast<double>(scale));
        return name + "," + animation() + "," + second_text + "," + sound_type + "," + std::to_string(mass) + "," +
               std::to_string(car_type) + "," + std::to_string(third_number) + "," + std::to_string(dynamics_type) +
               "," + damage_model + "," + scale_text + "," + std::to_string(kind) + "," + std::to_string(ai_class);
    }
};

inline std::vector<Vehicle> sample_vehicles()
{
    static constexpr std::array<std::string_view, 22> kBase = {
        "Arrow", "Badger", "Comet", "Dart", "Ember", "Falcon", "Gale",  "Hornet", "Ibex",    "Jackal", "Kestrel",
        "Lynx",  "Mamba",  "Nomad", "Onyx", "Puma",  "Quill",  "Raven", "Sable",  "Tempest", "Viper",  "Zephyr"};
    std::vector<Vehicle> out;
    auto add = [&](std::string name, int kind) {
        Vehicle v;
        const int n = static_cast<int>(out.size());
        v.name = std::move(name);
        v.second_text = "-";
        v.sound_type = "ENGINE";
        v.car_type = n;
        v.dynamics_type = n;
        v.damage_model = v.name; // one damage model per car, named after it
        v.kind = kind;
        v.ai_class = 1 + n % 4;
        out.push_back(std::move(v));
    };
    for (int i = 0; i < kRacerCarLines - 1; ++i)
        add(std::string(kBase[static_cast<std::size_t>(i) % kBase.size()]) + (i < 22 ? "" : "_GT"), 0);
    add("Police_Chief", 0);
    add(std::string(kLocalCopCar), 2);
    add(std::string(kEuroCopCar), 2);
    add("P" + std::string(kLocalCopCar), 2);
    add(std::string(kSuperCopCar), 3);
    for (const char* traffic : {"Traffic_Van", "Traffic_Sedan", "Traffic_Truck"}) {
        add(traffic, 3);
        out.back().mass = 1500;
    }
    add("COP", 1);
    return out;
}

} // namespace vehicletable
