/*
 * Turns the numbered lines of ini sections into tables of tracks, series races, quick races, cars
 * and clubs, and answers lookups on them. The track and car tables live in vectors that
 * CreateLists must make before ReadLists fills them and that FreeLists drops again; a query
 * outside that span fails its check. Series and quick races hold just a track number, so their car
 * type or region is looked up through the track list. Clubs sit in a fixed array of eight and take
 * their upgrade paths from the menu ini. A line is parsed by taking items off its front, so the
 * order of the extract calls is the order of the fields.
 */
#include "menu/mdlinfo.hpp"

#include "menu/gamemenuutils.hpp"
#include "menu/languagetext.hpp"
#include "menu/menumanager.hpp"

namespace menu {
namespace {

namespace U = GameMenuUtils;

// Being [[noreturn]], it can end a search function that found nothing, without a dummy return
// value behind it.
[[noreturn]] void out_of_bounds()
{
    throw dsk::EAssertionFailed("Index out of bounds!");
}

// A text token: the id of a text-id name, else the literal.
void read_text(std::string& line, int& id, std::string& literal)
{
    const std::string token = U::ExtractListItem(line);
    // Both outputs are written on either path, so no id or literal from earlier use is left beside
    // the new one.
    if (const auto t = FindLanguageText(token)) {
        id = static_cast<int>(*t);
        literal.clear();
    } else {
        id = 0;
        literal = token;
    }
}

// Needs a live menu manager with its translation module. The club getters below go through here,
// so they fail the assertion when called before that exists.
std::string translated(int id)
{
    dsk::Assert(GlobalMenuManager && GlobalMenuManager->TranslationModule(),
                "TClubInfoModule: TranslationModule not available");
    std::string text;
    GlobalMenuManager->TranslationModule()->GetText(static_cast<TLanguageText>(id), text);
    return text;
}

} // namespace

// --- tracks -------------------------------------------------------------------------

void TTrackInfoModule::CreateLists()
{
    // The second argument is the state expected: false here, so a second CreateLists without
    // FreeLists between is refused, and true in CheckLists. The track list stands for all four, as
    // they are made and freed together.
    CheckField(m_tracks != nullptr, false, "FTrackList");
    m_tracks = std::make_unique<std::vector<TTrackInfo>>();
    m_adventure = std::make_unique<std::vector<TSeriesRace>>();
    m_championship = std::make_unique<std::vector<TSeriesRace>>();
    m_quickrace = std::make_unique<std::vector<TQuickRaceInfo>>();
}

void TTrackInfoModule::FreeLists()
{
    m_championship.reset();
    m_quickrace.reset();
    m_adventure.reset();
    m_tracks.reset();
}

void TTrackInfoModule::CheckLists() const
{
    CheckField(m_tracks != nullptr, true, "FTrackList");
    CheckField(m_adventure != nullptr, true, "FAdventureList");
    CheckField(m_championship != nullptr, true, "FChampionshipList");
    CheckField(m_quickrace != nullptr, true, "FQuickraceList");
}

// Appends the races of one section, whose keys run from "0" to count - 1. The length of a line
// depends on its race type: the qualifying places or chase times sit between the type and the
// three cop flags, and other types have neither.
void TTrackInfoModule::ReadSeries(const std::string& section, std::vector<TSeriesRace>& list)
{
    const int count = GetSectionCount(section);
    for (int i = 0; i < count; ++i) {
        std::string line = GetIniFile().ReadString(section, std::to_string(i), "");
        TSeriesRace r;
        r.Track = U::ExtractListInt(line);
        r.Laps = U::ExtractListInt(line);
        r.Third = U::ExtractListInt(line);
        // A race type name that is not in the table counts as QR_NORMAL, so the items after it are
        // then read as qualifying places.
        r.RaceType = FindEnumName(kRaceTypeNames, U::ExtractListItem(line)).value_or(QR_NORMAL);
        // Chase times are stored a thousand times the number in the file: 90 becomes 90000.
        if (r.RaceType == QR_NORMAL)
            for (int& q : r.QualifyPlace)
                q = U::ExtractListInt(line);
        else if (r.RaceType == QR_CHASE)
            for (int& t : r.ChaseTime)
                t = U::ExtractListInt(line) * 1000;
        // Three items become three bits, the first item being the lowest bit. Starting from 0, the
        // items 1, 0, 1 give 1 + 4 = 5. A value other than 1 leaves its bit as it was.
        for (int bit = 0; bit < 3; ++bit)
            if (U::ExtractListInt(line) == 1)
                r.Cops |= static_cast<std::uint8_t>(1 << bit);
        list.push_back(r);
    }
}

// Appends without clearing, so the lists must be fresh from CreateLists; a second read into filled
// lists would double the entries.
void TTrackInfoModule::ReadLists()
{
    CheckLists();
    const int tracks = GetSectionCount("TRACKS");
    for (int i = 0; i < tracks; ++i) {
        std::string line = GetIniFile().ReadString("TRACKS", std::to_string(i), "");
        TTrackInfo t;
        t.Region = EnumValue(kRaceRegionNames, U::ExtractListItem(line));
        t.CarType = EnumValue(kCarTypeNames, U::ExtractListItem(line));
        read_text(line, t.SeriesInfoId, t.SeriesInfoText);
        read_text(line, t.QuickRaceInfoId, t.QuickRaceInfoText);
        read_text(line, t.NameId, t.NameText);
        // The position in this list is the track number that the Track field of the other tables
        // refers to, so moving a line in TRACKS changes what those tables mean.
        m_tracks->push_back(std::move(t));
    }
    ReadSeries("ADVENTURE", *m_adventure);
    ReadSeries("CHAMPIONSHIP", *m_championship);
    const int quick = GetSectionCount("QUICKRACE");
    for (int i = 0; i < quick; ++i) {
        std::string line = GetIniFile().ReadString("QUICKRACE", std::to_string(i), "");
        TQuickRaceInfo q;
        q.Track = U::ExtractListInt(line);
        // The race type's enum value is the index into Laps, so the file's lap numbers must follow
        // the enum's order.
        for (int type = QR_TRACK; type <= QR_SUDDENDEATH; ++type)
            q.Laps[static_cast<std::size_t>(type)] = U::ExtractListInt(line);
        q.Word7 = U::ExtractListInt(line);
        q.Word10 = U::ExtractListInt(line);
        m_quickrace->push_back(q);
    }
}

// The reference points into the vector and holds until FreeLists, or until a further ReadLists
// makes the vector grow.
const TTrackInfo& TTrackInfoModule::GetTrack(int index) const
{
    CheckLists();
    CheckIndex(index, static_cast<int>(m_tracks->size()));
    return (*m_tracks)[static_cast<std::size_t>(index)];
}

int TTrackInfoModule::GetTrackCount() const
{
    CheckLists();
    return static_cast<int>(m_tracks->size());
}

const TSeriesRace& TTrackInfoModule::GetAdventureTrack(int stage) const
{
    CheckLists();
    CheckIndex(stage, static_cast<int>(m_adventure->size()));
    return (*m_adventure)[static_cast<std::size_t>(stage)];
}

int TTrackInfoModule::GetAdventureCount() const
{
    CheckLists();
    return static_cast<int>(m_adventure->size());
}

// The first race on the track wins if several use it; a track that no race uses raises the error.
const TSeriesRace& TTrackInfoModule::FindAdventureByTrack(int track) const
{
    CheckLists();
    for (const auto& r : *m_adventure)
        if (r.Track == track)
            return r;
    out_of_bounds();
}

// Here stage counts just the races whose track has this car type. With car types A, B, A in the
// list, stage 1 of A is the third race. A negative or too large stage matches nothing and raises
// the error.
const TSeriesRace& TTrackInfoModule::GetChampionshipTrack(int carType, int stage) const
{
    CheckLists();
    int n = 0;
    for (const auto& r : *m_championship)
        if (GetTrack(r.Track).CarType == carType && n++ == stage)
            return r;
    out_of_bounds();
}

// Gives the number of valid stages for GetChampionshipTrack, which accepts 0 up to this count less
// one.
int TTrackInfoModule::GetChampionshipCount(int carType) const
{
    CheckLists();
    int n = 0;
    for (const auto& r : *m_championship)
        n += GetTrack(r.Track).CarType == carType ? 1 : 0;
    return n;
}

const TSeriesRace& TTrackInfoModule::FindChampionshipByTrack(int track) const
{
    CheckLists();
    for (const auto& r : *m_championship)
        if (r.Track == track)
            return r;
    out_of_bounds();
}

// Unlike the stage above, i is the position in the whole championship list, over all car types.
int TTrackInfoModule::GetChampionshipCarType(int i) const
{
    CheckLists();
    CheckIndex(i, static_cast<int>(m_championship->size()));
    return GetTrack((*m_championship)[static_cast<std::size_t>(i)].Track).CarType;
}

// Picks the n-th quick race whose track lies in the region, counted from 0 in file order, the same
// way as GetChampionshipTrack does by car type.
const TQuickRaceInfo& TTrackInfoModule::GetQuickRaceTrack(int region, int n) const
{
    CheckLists();
    int k = 0;
    for (const auto& q : *m_quickrace)
        if (GetTrack(q.Track).Region == region && k++ == n)
            return q;
    out_of_bounds();
}

int TTrackInfoModule::GetQuickRaceCount(int region) const
{
    CheckLists();
    int k = 0;
    for (const auto& q : *m_quickrace)
        k += GetTrack(q.Track).Region == region ? 1 : 0;
    return k;
}

// Takes a position in the whole quick race list, not one within a region.
int TTrackInfoModule::GetQuickRaceRegion(int i) const
{
    CheckLists();
    dsk::Assert(i >= 0 && i < static_cast<int>(m_quickrace->size()), "Unknown QuickRaceId");
    return GetTrack((*m_quickrace)[static_cast<std::size_t>(i)].Track).Region;
}

// --- cars ---------------------------------------------------------------------------

void TCarInfoModule::CreateLists()
{
    CheckField(m_cars != nullptr, false, "FCarList");
    m_cars = std::make_unique<std::vector<TCarInfo>>();
}

void TCarInfoModule::FreeLists()
{
    m_cars.reset();
}

void TCarInfoModule::CheckList() const
{
    CheckField(m_cars != nullptr, true, "FCarList");
}

// Appends like the track module's ReadLists, so it too needs a list fresh from CreateLists.
void TCarInfoModule::ReadLists()
{
    CheckList();
    const int count = GetSectionCount("CARS");
    for (int i = 0; i < count; ++i) {
        std::string line = GetIniFile().ReadString("CARS", std::to_string(i), "");
        TCarInfo c;
        c.Id = U::ExtractListInt(line);
        c.CarType = EnumValue(kCarTypeNames, U::ExtractListItem(line));
        c.TextId = TextIdValue(U::ExtractListItem(line));
        // Keeps the low eight bits of each number: 300 is stored as 44.
        for (auto& level : c.Properties)
            for (auto& p : level)
                p = static_cast<std::uint8_t>(U::ExtractListInt(line) & 0xFF);
        m_cars->push_back(c);
    }
}

// Searches by the id written in the file, which need not be the car's position in the list. If two
// cars share an id, the first one is found.
const TCarInfo& TCarInfoModule::GetCar(int carId) const
{
    CheckList();
    for (const auto& c : *m_cars)
        if (c.Id == carId)
            return c;
    throw dsk::EAssertionFailed("TCarInfoModule.GetCar, Index out of bounds!");
}

// n counts from 0 among the cars of this type, in file order; GetCarCount gives the limit.
const TCarInfo& TCarInfoModule::GetCarByType(int carType, int n) const
{
    CheckList();
    int k = 0;
    for (const auto& c : *m_cars)
        if (c.CarType == carType && k++ == n)
            return c;
    out_of_bounds();
}

int TCarInfoModule::GetCarCount(int carType) const
{
    CheckList();
    int k = 0;
    for (const auto& c : *m_cars)
        k += c.CarType == carType ? 1 : 0;
    return k;
}

int TCarInfoModule::Count() const
{
    CheckList();
    return static_cast<int>(m_cars->size());
}

// --- clubs --------------------------------------------------------------------------

void TClubInfoModule::ReadLists()
{
    // The clubs' own lines come from this module's ini, but the upgrade paths from the menu ini,
    // so both files are needed here.
    TSafeIniFile menuIni(U::GetMenuIniFileName());
    for (int i = 0; i < 8; ++i) {
        std::string line = GetIniFile().ReadString("CLUBS", std::to_string(i), "");
        const std::string clubName = U::ExtractListItem(line);
        const int club = EnumValue(kClubNames, clubName);
        // The name in the line picks the slot, so the eight lines may stand in any order.
        TClubInfo& c = m_clubs[static_cast<std::size_t>(club)];
        // Starts the slot from default values, so that a repeated read keeps nothing of the
        // earlier one.
        c = TClubInfo{};
        // The order of the pointers is the order of the five text items in the line.
        for (int* id : {&c.Text1Id, &c.Text2Id, &c.NameId, &c.InfoId, &c.LabelId})
            *id = TextIdValue(U::ExtractListItem(line));
        c.Cars[CT_STANDARD] = U::ExtractListInt(line);
        c.Cars[CT_SPORT] = U::ExtractListInt(line);
        c.Cars[CT_ATV] = U::ExtractListInt(line);
        // The key is the table's spelling of the club's name, not the text just read from the
        // line.
        const std::string key(kClubNames[static_cast<std::size_t>(club)]);
        for (auto [section, path] :
             {std::pair{"CHUPGRADEPATH", &c.ChampionshipPath}, std::pair{"ADUPGRADEPATH", &c.AdventurePath}}) {
            std::string values = menuIni.ReadString(section, key, "");
            // The file has no value for column 0, which is set to 0 in each row. The nine values
            // fill columns 1 to 3 row by row: the first three go to row 0, and the fourth to row
            // 1, column 1.
            for (auto& row : *path)
                row[0] = 0;
            for (int row = 0; row < 3; ++row)
                for (int col = 1; col <= 3; ++col)
                    (*path)[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = U::ExtractListInt(values);
        }
    }
}

const TClubInfo& TClubInfoModule::GetClub(int club) const
{
    CheckIndex(club, 8);
    return m_clubs[static_cast<std::size_t>(club)];
}

int TClubInfoModule::GetClubCar(int club, int carType) const
{
    CheckIndex(carType, 4);
    return GetClub(club).Cars[static_cast<std::size_t>(carType)];
}

// The first club that has the car wins. An id that no club has gives 0, which is also the number
// of the first club.
int TClubInfoModule::FindClubByCar(int carId) const
{
    for (int club = 0; club < 8; ++club)
        for (int car : m_clubs[static_cast<std::size_t>(club)].Cars)
            if (car == carId)
                return club;
    return 0;
}

// GetClub checks the club number before the text is looked up; the two getters below work alike.
void TClubInfoModule::GetClubName(int club, std::string& text) const
{
    text = translated(GetClub(club).NameId);
}

void TClubInfoModule::GetClubInfo(int club, std::string& text) const
{
    text = translated(GetClub(club).InfoId);
}

void TClubInfoModule::GetClubLabel(int club, std::string& text) const
{
    text = translated(GetClub(club).LabelId);
}

} // namespace menu
