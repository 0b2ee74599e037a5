// The loading screen's events; see ovl_events.hpp.
#include "game/overlay/ovl_events.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <strings.h>

#include "ovl_assert.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

constexpr const char* kEventsFile = "ovl_events.ini";
constexpr const char* kTextsFile = "events.ini";
constexpr const char* kLineMissing = "error: line missing";

bool events_debug()
{
    return GetDebugOverlay().GetInt() != 0;
}

// The key of a list entry: its number, in the caller's buffer.
std::string_view entry_key(int i, char (&buffer)[16])
{
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, i).ptr;
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

// The value of a list entry, or null when the file has no such key. Read without a
// default, so a missing key is never written back into the file.
const std::string* find_entry(const CQuorSettingsFile& file, std::string_view section, int i)
{
    char buffer[16];
    return file.Find(section, entry_key(i, buffer));
}

// A list section's Count: a number whose integer part counts; a missing one is 0. Each
// entry is read (a missing one too, as a marked line): past kMaxOverlayListEntries the
// count is refused, naming the file and the key.
int read_count(const CQuorSettingsFile& file, const std::string& section)
{
    const std::string* value = file.Find(section, "Count");
    if (!value)
        return 0;
    const float count = ParseFloat(*value, nullptr);
    if (!(count > 0.0f))
        return 0;
    const int whole = TruncateToInt(std::floor(static_cast<double>(count)));
    if (whole > kMaxOverlayListEntries)
        fatal_error("%s%s, [%s] Count=%s: more than %d entries", CQuorSettings::GetIniFolder().c_str(), kEventsFile,
                    section.c_str(), value->c_str(), kMaxOverlayListEntries);
    return whole;
}

// The entries 0 .. count-1 of a list section, a missing one as a marked line. A count may
// ask thousands of entries of a file that holds none: each costs one copy of its text.
std::vector<std::string> read_list(const CQuorSettingsFile& file, const std::string& section, int count)
{
    static const std::string missing = kLineMissing;
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string* value = find_entry(file, section, i);
        out.push_back(value ? *value : missing);
    }
    return out;
}

bool read_flag(const CQuorSettingsFile& file, const std::string& section, const char* key, bool fallback)
{
    const std::string* value = file.Find(section, key);
    return value ? plat::atoi(*value) != 0 : fallback;
}

// The names of an event line: split at commas and blanks, a run of them counting as one;
// a separator at the start gives an empty first name.
std::vector<std::string> split_event_line(const std::string& line)
{
    std::vector<std::string> tokens;
    auto separator = [](char c) { return c == ',' || c == ' '; };
    std::size_t i = 0;
    if (!line.empty() && separator(line[0]))
        tokens.emplace_back();
    while (i < line.size()) {
        while (i < line.size() && separator(line[i]))
            ++i;
        if (i == line.size())
            break;
        const std::size_t start = i;
        while (i < line.size() && !separator(line[i]))
            ++i;
        tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// The first index of the name in the list, without regard to case; -1 when none.
int find_name(const std::vector<std::string>& list, const std::string& name)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (strcasecmp(list[i].c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

// find_name for many names asked of one list: each event line names a type, a speaker, a
// track and a club, and a file may hold thousands of events and of list entries. Past a
// few asks of a long list its indexes are sorted by name without case (equal names in list
// order), and a name is found by binary search.
class NameIndex {
public:
    explicit NameIndex(const std::vector<std::string>& list) : m_List(list) {}

    int Find(const std::string& name)
    {
        if (m_Order.empty() && (m_List.size() <= kLinear || ++m_Asks <= kLinear))
            return find_name(m_List, name);
        if (m_Order.empty()) {
            m_Order.resize(m_List.size());
            std::iota(m_Order.begin(), m_Order.end(), 0);
            std::stable_sort(m_Order.begin(), m_Order.end(),
                             [this](int a, int b) { return Compare(Name(a), Name(b)) < 0; });
        }
        const auto it = std::lower_bound(m_Order.begin(), m_Order.end(), name,
                                         [this](int i, const std::string& n) { return Compare(Name(i), n) < 0; });
        return it != m_Order.end() && Compare(Name(*it), name) == 0 ? *it : -1;
    }

private:
    static constexpr std::size_t kLinear = 16;
    static int Compare(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }
    const std::string& Name(int i) const { return m_List[static_cast<std::size_t>(i)]; }

    const std::vector<std::string>& m_List;
    std::size_t m_Asks = 0;
    std::vector<int> m_Order;
};

// FindTypeIndex's answer for the index found for the name.
int checked_type_index(int index, const std::string& name)
{
    OVL_CHECK(index >= 0, "false", "Unknown Type " + name);
    return index;
}

} // namespace

COvlEvents::COvlEvents()
{
    // The keys of the two files, read as settings objects without a default read them.
    const CQuorSettingsFile file(kEventsFile);
    const CQuorSettingsFile texts(kTextsFile);
    const bool debug = events_debug();
    m_TypeNames = read_list(file, "Types", read_count(file, "Types"));
    if (debug)
        LogDebug("%i type names read from ini", static_cast<int>(m_TypeNames.size()));

    int count = read_count(file, "Speakers");
    OVL_CHECK(count == ES_Count, "count == ES_Count", "Count of speakers does not match");
    m_SpeakerNames = read_list(file, "Speakers", count);
    if (debug)
        LogDebug("%i speaker names read from ini", static_cast<int>(m_SpeakerNames.size()));

    count = read_count(file, "Pictures");
    OVL_CHECK(count == ES_Count, "count == ES_Count", "Count of pictures does not match");
    m_PictureNames = read_list(file, "Pictures", count);
    if (debug)
        LogDebug("%i picture names read from ini", static_cast<int>(m_PictureNames.size()));

    count = read_count(file, "Clubs");
    OVL_CHECK(count == EC_Count, "count == EC_Count", "Count of clubs does not match");
    m_ClubNames = read_list(file, "Clubs", count);
    if (debug)
        LogDebug("%i club names read from ini", static_cast<int>(m_ClubNames.size()));

    m_TrackNames = read_list(file, "Tracks", read_count(file, "Tracks"));
    if (debug)
        LogDebug("%i track names read from ini", static_cast<int>(m_TrackNames.size()));

    m_Types.reserve(m_TypeNames.size());
    for (const std::string& name : m_TypeNames) {
        OvlEventType type;
        type.m_Name = name;
        // A type without its section (a missing Types entry is one) keeps the defaults:
        // none of its eight keys is there to read.
        if (!file.HasSection(name)) {
            m_Types.push_back(std::move(type));
            continue;
        }
        type.m_AllowAdventure = read_flag(file, name, "allowAdventure", true);
        type.m_AllowChampionship = read_flag(file, name, "allowChampionship", true);
        type.m_AllowSingleRace = read_flag(file, name, "allowSingleRace", true);
        type.m_AllowTimeTrial = read_flag(file, name, "allowTimeTrial", true);
        type.m_AllowDuel = read_flag(file, name, "allowDuel", true);
        type.m_AllowSuddenDeath = read_flag(file, name, "allowSuddenDeath", true);
        type.m_OnlyInChaseTrack = read_flag(file, name, "onlyInChaseTrack", false);
        type.m_SpeakerIsYourself = read_flag(file, name, "speakerIsYourself", false);
        m_Types.push_back(std::move(type));
    }
    if (debug)
        LogDebug("%i types read from ini", static_cast<int>(m_Types.size()));

    const int events = read_count(file, "Events");
    NameIndex types(m_TypeNames);
    NameIndex speakers(m_SpeakerNames);
    NameIndex tracks(m_TrackNames);
    NameIndex clubs(m_ClubNames);
    static const std::string empty;
    for (int n = 0; n < events; ++n) {
        const std::string* line = find_entry(file, "Events", n);
        const std::vector<std::string> tokens = split_event_line(line ? *line : empty);
        OVL_CHECK(static_cast<int>(tokens.size()) == nrTokens, "tokens.Count() == nrTokens",
                  FormatString("event line %i has not %i tokens", n, nrTokens));
        if (static_cast<int>(tokens.size()) != nrTokens)
            continue;
        OvlEvent event;
        event.m_TypeIndex = checked_type_index(types.Find(tokens[0]), tokens[0]);
        event.m_SpeakerIndex = speakers.Find(tokens[1]);
        event.m_TrackIndex = tracks.Find(tokens[2]);
        event.m_ClubIndex = clubs.Find(tokens[3]);
        event.m_SubjectIndex = speakers.Find(tokens[4]);
        if (const std::string* text = find_entry(texts, "Events", n))
            event.m_Text = *text;
        m_Events.push_back(std::move(event));
    }
    if (debug)
        LogDebug("%i events read from ini", static_cast<int>(m_Events.size()));
}

int COvlEvents::FindTypeIndex(const std::string& name) const
{
    return checked_type_index(find_name(m_TypeNames, name), name);
}

const OvlEvent& COvlEvents::GetEvent(int a_Index) const
{
    OVL_CHECK(0 <= a_Index && a_Index < GetEventCount(), "0 <= a_Index && a_Index < GetEventCount()",
              FormatString("GetEvent(): illegal event index %i", a_Index));
    if (a_Index < 0 || a_Index >= GetEventCount())
        fatal_error("%s(%d) - event index %i outside the events\n", __FILE__, __LINE__, a_Index);
    return m_Events[static_cast<std::size_t>(a_Index)];
}

const OvlEventType& COvlEvents::GetType(int a_Index) const
{
    OVL_CHECK(0 <= a_Index && a_Index < GetTypeCount(), "0 <= a_Index && a_Index < GetTypeCount()",
              FormatString("GetType(): illegal type index %i", a_Index));
    if (a_Index < 0 || a_Index >= GetTypeCount())
        fatal_error("%s(%d) - type index %i outside the types\n", __FILE__, __LINE__, a_Index);
    return m_Types[static_cast<std::size_t>(a_Index)];
}

const std::string& COvlEvents::GetPictureOf(int a_Speaker) const
{
    const int count = static_cast<int>(m_PictureNames.size());
    OVL_CHECK(0 <= a_Speaker && a_Speaker < count, "0 <= a_Speaker && a_Speaker < m_PictureNames.Count()",
              FormatString("GetPictureOf(): illegal picture index %i", a_Speaker));
    if (a_Speaker < 0 || a_Speaker >= count)
        fatal_error("%s(%d) - speaker %i has no picture\n", __FILE__, __LINE__, a_Speaker);
    return m_PictureNames[static_cast<std::size_t>(a_Speaker)];
}

bool COvlEvents::IsAllowed(const OvlEvent& event, const MatchInfo& match)
{
    const bool debug = events_debug();
    if (debug) {
        ++m_DebugEvent;
        if (m_DebugEvent >= GetEventCount())
            m_DebugEvent = 0;
    }
    auto refuse = [&](const char* why) {
        if (debug)
            LogDebug("Event %i: %s", m_DebugEvent, why);
        return false;
    };
    const OvlEventType& type = GetType(event.m_TypeIndex);
    if (event.m_SpeakerIndex == match.m_Player)
        return refuse("personal type events are not allowed");
    switch (match.m_Mode) {
    case 0:
        if (!type.m_AllowAdventure)
            return refuse("adventure mode not allowed");
        break;
    case 1:
        if (!type.m_AllowChampionship)
            return refuse("championship not allowed");
        break;
    case 2:
        if (!type.m_AllowSingleRace)
            return refuse("single race not allowed");
        break;
    case 3:
        if (!type.m_AllowTimeTrial)
            return refuse("time trial not allowed");
        break;
    case 4:
        if (!type.m_AllowDuel)
            return refuse("duel not allowed");
        break;
    case 5:
        if (!type.m_AllowSuddenDeath)
            return refuse("sudden death not allowed");
        break;
    default:
        break;
    }
    if (type.m_OnlyInChaseTrack && !match.m_ChaseTrack)
        return refuse("this is not a chase track");
    if (event.m_TrackIndex != -1 && event.m_TrackIndex != match.m_Track)
        return refuse("track does not match");
    if (event.m_ClubIndex != -1 && event.m_ClubIndex != match.m_Club)
        return refuse("club does not match");
    if (type.m_SpeakerIsYourself)
        return refuse("speaker does not match player");
    const auto bit = [](int speaker) { return 1u << (static_cast<unsigned>(speaker) & 31u); };
    const auto drivers = static_cast<unsigned>(match.m_DriverBits);
    if (event.m_SpeakerIndex < 8 && (drivers & bit(event.m_SpeakerIndex)) == 0)
        return refuse("speaker does not participate in race");
    if (event.m_SubjectIndex >= 0 && event.m_SubjectIndex <= 7) {
        if (event.m_SubjectIndex == match.m_Player)
            return refuse("subject matches player");
        if ((drivers & bit(event.m_SubjectIndex)) == 0)
            return refuse("subject does not participate in race");
    }
    if (debug)
        LogDebug("Event %i: allowed", m_DebugEvent);
    return true;
}
