/*
 * Remembers the vehicle of each added object; lookups give the earliest matching pair, or -1 for
 * none.
 */
#include "game/cars/path_car_vehicles.hpp"

CPathCarVehicles g_PathCarVehicles;

void CPathCarVehicles::Add(int object, int vehicle)
{
    m_Pairs.push_back({object, vehicle});
}

int CPathCarVehicles::FindVehicle(int object) const
{
    for (const Pair& p : m_Pairs)
        if (p.object == object)
            return p.vehicle;
    return -1;
}
