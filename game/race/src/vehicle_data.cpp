/*
 * Builds the list of vehicles a race needs from the numbered lines of a settings file. Load walks
 * the lines, and LoadVehicle checks each one, skips cars that neither their kind nor a driver
 * calls for, and stores the rest as records. The opponents' cars, the player's car and the ghost's
 * car must therefore be known before Load runs. Lookups afterwards go by name, ignoring case, or
 * by index into the list.
 */
#include "game/race/vehicle_data.hpp"

#include "game/race/config_files.hpp"
#include "game/race/cop_car_types.hpp"
#include "game/race/ghost_car.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_racers.hpp"
#include "gameini/keys.hpp"
#include "plat/crt.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

CVehicleDataList g_VehicleDataList;
// Line numbers of the cars accepted for the race, which are not indexes into g_VehicleDataList: a
// line with a repeated name is noted here but adds no record.
std::vector<int> g_RaceVehicleNumbers;

namespace {

// An assertion with the condition text as the loader reports it.
bool check(bool condition, const char* text, const char* file, int line, const std::string& message)
{
    // The handler may return, so the result is passed on and callers leave by themselves when the
    // condition fails.
    if (!condition)
        GetAssertHandler()(text, file, line, message);
    return condition;
}

float global_car_scale()
{
    CQuorSettings scale(gameini::kGlobalCarScale, "Options", 1.0f, config_files().GetFileName(kGameSettings));
    return scale.GetFloat();
}

// Whether the player, a racer or the ghost drives the car of this line.
bool driven_in_race(int number)
{
    const int racers = get_nr_opponents();
    for (int r = 0; r < racers; ++r) {
        if (seam_get_racer_car(r) == number)
            return true;
    }
    // The ghost's car type is asked for only when the race has a ghost.
    if (g_RaceInfo.ghost_car && get_ghost_car_type() == number)
        return true;
    return player_info.car_type == number;
}

float g_LoadScale = 1.0f; // GlobalCarScale of the running Load

} // namespace

void reset_vehicle_data_for_tests()
{
    g_VehicleDataList.Clear();
    g_RaceVehicleNumbers.clear();
    g_LoadScale = 1.0f;
}

bool is_vehicle_kind_needed(int kind, const std::vector<std::string>& tokens)
{
    // Police cars are judged by name below; the remaining kinds give false, and LoadVehicle then
    // keeps such a car only if somebody drives it.
    if (kind == VK_ALWAYS || kind >= VK_OTHER)
        return true;
    if (kind != VK_POLICE_CAR || tokens.empty())
        return false;
    std::string local;
    std::string euro;
    init_cop_car_types(TOB_LOCAL_COP_CAR, local);
    init_cop_car_types(TOB_EURO_COP_CAR, euro);
    const std::string& name = tokens[0];
    // Three names match: the local police car, the euro one, and the local name with a P in front.
    // Case is ignored.
    return plat::iequals(name, local) || plat::iequals(name, euro) || plat::iequals(name, "P" + local);
}

void CVehicleDataList::Load(const std::string& description)
{
    const std::string file = config_files().GetFileName(description);
    CQuorSettings count("COUNT", "cars", 0, file);
    // Read once for the whole run, before the first line, since LoadVehicle applies it to each
    // record.
    g_LoadScale = global_car_scale();
    const int n = count.GetInt();
    // Lines are numbered from 0 to COUNT - 1; a count of 0 or less loads nothing. The list is not
    // cleared first, so records from an earlier Load stay and win over later lines of the same
    // name.
    for (int i = 0; i < n; ++i)
        LoadVehicle(file, "cars", i);
}

void CVehicleDataList::LoadVehicle(const std::string& file, const std::string& section, int number)
{
    if (number < 0)
        return;
    CQuorSettings line(std::to_string(number), section, "", file);
    const std::string data = line.GetString();
    if (!check(data.length() > 0, "( data.length() > 0 )", __FILE__, __LINE__,
               FormatString("%s (%d) : No settings for vehicle %d, header %s, file %s", __FILE__, __LINE__, number,
                            section.c_str(), file.c_str())))
        return;

    std::vector<std::string> tokens;
    CString::Tokenize(data, ",;", tokens);
    // A line of another length is never read further: its tokens would not be where the
    // record expects them.
    if (!check(tokens.size() == CAR_CFG_LINE_ARGUMENTS, "( tokens.Count() == CAR_CFG_LINE_ARGUMENTS )", __FILE__,
               __LINE__,
               FormatString("%s (%d) Nr args incorrect. \nIni:%s\nHeader:%s\nCar:%d\nNr args: %d", __FILE__, __LINE__,
                            file.c_str(), section.c_str(), number, static_cast<int>(tokens.size()))))
        return;

    // Token 10 is the kind, and the length check above guarantees that it exists. A car not needed
    // by kind is still loaded when it is driven in the race.
    if (!is_vehicle_kind_needed(StringToInt(tokens[10]), tokens) && !driven_in_race(number))
        return;
    // Noted before the name test, so that lines sharing a name are all listed.
    g_RaceVehicleNumbers.push_back(number);
    if (FindVehicleIndex(tokens[0]) >= 0)
        return; // the first line of a name wins

    CVehicleData d;
    d.m_Name = tokens[0];
    d.m_AnimationName = tokens[1];
    d.m_SecondText = tokens[2];
    d.m_SoundTypeName = tokens[3];
    d.m_Mass = StringToInt(tokens[4]);
    d.m_CarType = StringToInt(tokens[5]);
    d.m_ThirdNumber = StringToInt(tokens[6]);
    d.m_DynamicsType = StringToInt(tokens[7]);
    d.m_DamageModelName = tokens[8];
    d.m_Scale = StringToFloat(tokens[9]);
    d.m_Kind = StringToInt(tokens[10]);
    d.m_AICarClass = StringToInt(tokens[11]);
    // The file's scale is multiplied, not replaced: 2.0 with a global scale of 1.5 is stored as
    // 3.0.
    if (g_LoadScale != 1.0f)
        d.m_Scale *= g_LoadScale;
    m_VehicleList.push_back(std::move(d));
}

int CVehicleDataList::FindVehicleIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < m_VehicleList.size(); ++i) {
        // Compares without regard to case and returns the first match, or -1, which LoadVehicle
        // uses to detect a repeated name.
        if (plat::iequals(m_VehicleList[i].m_Name, name))
            return static_cast<int>(i);
    }
    return -1;
}

const CVehicleData& CVehicleDataList::FindVehicle(const std::string& name) const
{
    const int index = FindVehicleIndex(name);
    // A missing name is fatal here, unlike in FindVehicleIndex, so callers with a doubtful name
    // should ask for the index first.
    if (index < 0)
        fatal_error("%s (%d) Cannot find vehicle named %s in vehicle data list!", __FILE__, __LINE__, name.c_str());
    return m_VehicleList[static_cast<std::size_t>(index)];
}

const CVehicleData& CVehicleDataList::GetVehicle(int index) const
{
    // Static, so that the reference returned for a bad index outlives the call; the caller then
    // reads a default record after the assertion was reported.
    static const CVehicleData none;
    if (!check(index >= 0 && index < Count(), "a_VehicleIndex >= 0 && a_VehicleIndex < m_VehicleList.Count()", __FILE__,
               __LINE__, std::string()))
        return none;
    return m_VehicleList[static_cast<std::size_t>(index)];
}

const CVehicleData& CVehicleDataList::Last() const
{
    // With an empty list this asks for index -1, which reports the assertion and gives the default
    // record.
    return GetVehicle(Count() - 1);
}
