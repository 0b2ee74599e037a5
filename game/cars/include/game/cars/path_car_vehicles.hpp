#pragma once
// The vehicles of the police cars on stage paths: one pair (main object, vehicle data
// index) per path police car in creation order, so that the wheel code finds the dynamics
// of a car that no agent or racer owns.
#include <vector>

class CPathCarVehicles {
public:
    void Add(int object, int vehicle);
    int Count() const { return static_cast<int>(m_Pairs.size()); }
    // The vehicle of the first pair with the object, -1 when none.
    int FindVehicle(int object) const;
    // A new race's cars reuse object numbers: the list starts empty with each race.
    void Clear() { m_Pairs.clear(); }

private:
    struct Pair {
        int object;
        int vehicle;
    };
    std::vector<Pair> m_Pairs;
};

extern CPathCarVehicles g_PathCarVehicles;
