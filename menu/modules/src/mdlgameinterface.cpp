/*
 * Hands a race over from the menu to the game through an INI file and takes the results back from
 * the same file. An export opens the file, shuffles the starting slots, writes the settings held
 * by the database and info modules, and saves at the close; an import reads the results into a
 * local record and publishes it only once complete. The player's car has to be written before the
 * racers, because the racers are checked against it. A separate exit code in the menu INI tells
 * how the menu ended, and a finished export turns it into the race code.
 */
#include "menu/mdlgameinterface.hpp"

#include <algorithm>

#include "gameini/keys.hpp"
#include "menu/format.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/gametypes.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/menumanager.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"

namespace menu {
namespace {

namespace U = GameMenuUtils;
namespace K = gameini;

// The numbers matter as well as the names: they are compared with the database's GetGameType, and
// WriteOptions puts that same number into the file.
enum TGameType : int { GT_QUICKRACE, GT_CHAMPIONSHIP, GT_ADVENTURE };

// Stands for a lap that has no time yet. ReadResults starts its search for the smallest lap time
// from it, so it has to be larger than a real lap time.
constexpr int kNoLapTime = K::kLapTimeUnset;
// Indexed by the menu's resolution setting: choice 0 is written as 3, choice 1 as 4 and choice 2
// as 7. A new choice needs an entry here, or WriteGfxOptions refuses it.
constexpr std::array<int, 3> kResolutionValues = {3, 4, 7};
// Indexed by control type. Types 2 and 3 give the game the same device text, but their
// sensitivity, force feedback and key bindings are still looked up separately by type.
constexpr std::array<const char*, 4> kInputDevices = {K::kDeviceKeyboard, K::kDeviceDigital, K::kDeviceAnalog,
                                                      K::kDeviceAnalog};

// Turns a missing manager into a failure that names the asking module, so the lookups below can
// work with references.
TMenuManager& manager_of(const TModule& m)
{
    TMenuManager* manager = MenuManagerOf(m);
    dsk::Assert(manager != nullptr, std::string(m.ClassName()) + ": no menu manager");
    return *manager;
}

// The one null check behind the module lookups; the name goes into the message, since the pointer
// alone would not tell which module was absent.
template <class T>
T& module(T* m, const char* name)
{
    dsk::Assert(m != nullptr, std::string("TGameInterfaceModule: ") + name + " not available");
    return *m;
}

// Like the three lookups after it, this asks the manager again on each call and keeps no pointer
// of its own.
TDatabaseModule& db(const TModule& m)
{
    return module(manager_of(m).DatabaseModule(), "DatabaseModule");
}

TTrackInfoModule& tracks(const TModule& m)
{
    return module(manager_of(m).TrackInfoModule(), "TrackInfoModule");
}

TCarInfoModule& cars(const TModule& m)
{
    return module(manager_of(m).CarInfoModule(), "CarInfoModule");
}

TClubInfoModule& clubs(const TModule& m)
{
    return module(manager_of(m).ClubInfoModule(), "ClubInfoModule");
}

// A club's standing in a series record.
template <class R>
TClubStanding& standing(R& record, int club)
{
    // The club number can come from a saved series record or a rival list, so it is held to 0..7
    // before it becomes an array index. The template lets championship and adventure records share
    // this check.
    TBaseInfoModule::CheckIndex(club, 8);
    return record.Standings[static_cast<std::size_t>(club)];
}

// Returns a reference into the standing itself, so a write through it would change the series
// record. Car types run from 0 to 3.
TCarState& car_state(TClubStanding& s, int carType)
{
    TBaseInfoModule::CheckIndex(carType, 4);
    return s.CarStates[static_cast<std::size_t>(carType)];
}

} // namespace

// The interface file is open for one export or import and closed again whatever
// happens in between. It is read once and written once, at the close: an export that
// fails part way still writes the keys set so far.
class TGameInterfaceModule::OpenFile {
public:
    // When opening throws, this object was never built and its destructor does not run. A file
    // that was already open therefore stays with the guard that opened it.
    explicit OpenFile(TGameInterfaceModule& m) : m_module(m) { m_module.OpenInterfaceFile(); }
    ~OpenFile()
    {
        // After a normal run CloseInterfaceFile has already let go of the file and nothing is left
        // to do here. Only a step that threw leaves it set.
        if (!m_module.m_iniFile)
            return;
        // The step failed: what it wrote still goes to the file; the step's own failure
        // is the one that travels on.
        try {
            m_module.CloseInterfaceFile();
        } catch (...) {
            // An exception leaving a destructor while another is under way would end the program.
            // The file is dropped instead, so that the next export or import can open it again.
            m_module.m_iniFile.reset();
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

private:
    TGameInterfaceModule& m_module;
};

// --- life cycle -------------------------------------------------------------------

void TGameInterfaceModule::DoCreated()
{
    m_fileName = U::GetGameInterfaceFileName();
    m_imported = false;
}

void TGameInterfaceModule::DoInitialize()
{
    // Quit is stored right at the start, so the menu INI already holds 255 if the menu ends
    // without reaching DoFinalize.
    ExitAction = EA_QUIT;
    WriteExitCode(ExitCode(EA_QUIT));
}

// Replaces the code stored by DoInitialize with the one for the last ExitAction: after a
// successful export that is EA_RACE, hence 40.
void TGameInterfaceModule::DoFinalize()
{
    WriteExitCode(ExitCode(ExitAction));
}

void TGameInterfaceModule::WriteExitCode(int code)
{
    TIniFile(U::GetMenuIniFileName()).WriteInteger("General", "ExitCode", code);
}

// Whoever reads the menu INI depends on these numbers. An action without a case of its own,
// EA_QUIT among them, gives 255.
int TGameInterfaceModule::ExitCode(int exitAction)
{
    switch (exitAction) {
    case EA_RACE:
        return 40;
    case EA_DOWNLOAD:
        return 50;
    case EA_PRODUCTPAGES:
        return 60;
    default:
        return 255;
    }
}

// --- the file -----------------------------------------------------------------------

void TGameInterfaceModule::OpenInterfaceFile()
{
    // Only one file may be open at a time; a nested open would replace the buffered one and lose
    // the keys set in it.
    TBaseInfoModule::CheckField(m_iniFile != nullptr, false, "FIniFile");
    // The name comes from the menu INI: it stays under the product's drive root.
    auto file = std::make_unique<TSafeIniFile>(plat::full_data_path(m_fileName));
    dsk::Assert(file->FileExists(), " File \"" + m_fileName + "\" not found");
    file->Buffer();
    // The member is set last, so a missing file leaves the module closed and a later attempt
    // starts clean.
    m_iniFile = std::move(file);
}

void TGameInterfaceModule::CloseInterfaceFile()
{
    TBaseInfoModule::CheckField(m_iniFile != nullptr, true, "FIniFile");
    // The update comes before the reset: if writing throws, m_iniFile is still set and OpenFile's
    // destructor deals with it.
    m_iniFile->UpdateFile();
    m_iniFile.reset();
}

// The read and write steps reach the file through here, so calling one of them outside an open and
// close pair fails at once instead of following a null pointer.
TSafeIniFile& TGameInterfaceModule::File()
{
    TBaseInfoModule::CheckField(m_iniFile != nullptr, true, "FIniFile");
    return *m_iniFile;
}

void TGameInterfaceModule::ExportRace()
{
    // Declared before the guard and therefore destroyed after it: the scope still holds while
    // OpenFile closes the file on a failure.
    const TIniReadScope scope;
    OpenFile open(*this);
    WriteInterface();
    // Closed by hand although the guard would do it, because the guard swallows a failed write
    // while this call lets the caller see it.
    CloseInterfaceFile();
}

void TGameInterfaceModule::ImportResults()
{
    const TIniReadScope scope;
    OpenFile open(*this);
    // If this throws, m_imported stays false and GetResults refuses to answer.
    ReadResults();
    CloseInterfaceFile();
}

// --- export -------------------------------------------------------------------------

void TGameInterfaceModule::WriteInterface()
{
    // Called for its check alone: with no file open the export stops before the slots are
    // shuffled.
    File();
    ShuffleRacerSlots();
    // Has to run before WriteRacers, since it sets m_playerCar, which RacerCar compares against.
    // The shuffle above has to come first too, as WriteRacer reads the slots.
    WritePlayer();
    WriteRacers();
    WriteOptions();
    WriteInput();
    WriteGfxOptions();
    WriteDirectX();
    WriteSound();
    WriteQualify();
    // Comes last so that an export that throws leaves the exit action as it was.
    ExitAction = EA_RACE;
}

// Gives each entry a different number from 0 to 4. A number already taken moves on to the next
// free one, wrapping after 4: with 2 and 3 gone, a draw of 2 ends at 4. The search ends only while
// a number is free, so m_racerSlots may not grow beyond five entries.
void TGameInterfaceModule::ShuffleRacerSlots()
{
    std::array<bool, 5> taken{};
    for (int& slot : m_racerSlots) {
        int r = U::Random(4);
        while (taken[static_cast<std::size_t>(r)])
            r = (r + 1) % 5;
        taken[static_cast<std::size_t>(r)] = true;
        slot = r;
    }
}

void TGameInterfaceModule::WritePlayer()
{
    TSafeIniFile& f = File();
    // The finished flag and the money are reset along with the name, so values from an earlier
    // race do not pass for results of this one.
    f.WriteString(K::kPlayer, K::kName, db(*this).GetCurrentPlayerName());
    f.WriteBool(K::kPlayer, K::kFinished, false);
    f.WriteInteger(K::kPlayer, K::kMoney, 0);
    WritePlayerCar();
}

int TGameInterfaceModule::QuickRaceUpgrade()
{
    // A text that names no upgrade level is refused here: the game cannot race with it.
    TSafeIniFile menuIni(U::GetMenuIniFileName());
    return TBaseInfoModule::EnumValue(kUpgradeTypeNames, menuIni.ReadString("TWEAK", "QR_UPGRADE", ""));
}

// A quick race takes the player's own choices, with no damage and a turbo amount of 100. In a
// championship or adventure the club comes from the series record, and damage, turbo and upgrade
// from that club's standing, so wear carries over between races.
void TGameInterfaceModule::WritePlayerCar()
{
    TSafeIniFile& f = File();
    TDatabaseModule& d = db(*this);
    const int track = d.GetCurrentTrack();
    // A track with a NameId is named in the menu's language; an id of 0 means the track brings its
    // own text in NameText.
    const TTrackInfo& info = tracks(*this).GetTrack(track);
    const std::string name = info.NameId != 0 ? module(manager_of(*this).TranslationModule(), "TranslationModule")
                                                    .Text(static_cast<TLanguageText>(info.NameId))
                                              : info.NameText;
    f.WriteInteger(K::kEtappe, K::kEtappeNumber, track);
    f.WriteString(K::kEtappe, K::kEtappeName, name);
    const int carType = d.GetCurrentCarType();
    int car = 0, country = 0, damage = 0, turbo = 0, upgrade = 0;
    switch (d.GetGameType()) {
    case GT_QUICKRACE:
        car = cars(*this).GetCarByType(carType, d.GetCurrentCarIndex()).Id;
        country = d.GetCurrentClub();
        damage = 0;
        turbo = 100;
        upgrade = QuickRaceUpgrade();
        break;
    case GT_CHAMPIONSHIP:
    case GT_ADVENTURE: {
        const bool champ = d.GetGameType() == GT_CHAMPIONSHIP;
        const int club = champ ? d.GetCurrentChampionship().Club : d.GetCurrentAdventure().Club;
        TClubStanding& s = champ ? standing(d.GetCurrentChampionship(), club) : standing(d.GetCurrentAdventure(), club);
        car = clubs(*this).GetClubCar(club, carType);
        country = club;
        damage = car_state(s, carType).Damage;
        turbo = s.Turbo;
        upgrade = car_state(s, carType).Upgrade;
        break;
    }
    default:
        UnhandledCasePart(ClassName(), "WritePlayerCar");
    }
    // Kept for RacerCar, which must not hand the player's car to a racer.
    m_playerCar = car;
    f.WriteInteger(K::kPlayer, K::kCar, car);
    f.WriteInteger(K::kPlayer, K::kCountry, country);
    f.WriteInteger(K::kPlayer, K::kDamage, damage);
    f.WriteInteger(K::kPlayer, K::kTurboAmount, turbo);
    f.WriteInteger(K::kUpgrades, K::kUpgradePlayer, upgrade);
}

void TGameInterfaceModule::WriteRacers()
{
    TDatabaseModule& d = db(*this);
    const int n = d.GetNrOfOpponents();
    // The count is checked before it is used to index the picks, the rivals and the racer slots.
    dsk::Assert(n >= 0 && n <= K::kMenuMaxOpponents,
                Format("TGameInterfaceModule.WriteRacers: Illegal number of opponents (%d)", {n}));
    File().WriteInteger(K::kOptions, K::kNrOpponents, n);
    const int trackCarType = tracks(*this).GetTrack(d.GetCurrentTrack()).CarType;
    switch (d.GetGameType()) {
    case GT_QUICKRACE: {
        const int raceType = d.GetCurrentRaceType();
        // A time trial writes no racer lines; only the opponent count above goes into the file.
        if (raceType == QR_TIMETRIAL)
            break;
        if (raceType == QR_DUEL) {
            switch (d.GetCurrentOpponentType()) {
            case 0: {
                const int club = d.GetCurrentOpponent();
                int carType = trackCarType;
                // The same club and the same class would be the player's car. One of the other two
                // classes is drawn: for class 1, a draw of 1 gives class 2 and a draw of 0 gives
                // class 0. WriteRacer still passes the outcome through RacerCar.
                if (club == d.GetCurrentClub() && carType == d.GetCurrentCarType()) {
                    // Never the player's own car: another class of the same club.
                    U::Randomize();
                    const bool one = U::Random(2) == 1;
                    switch (carType) {
                    case 0:
                        carType = one ? 2 : 1;
                        break;
                    case 1:
                        carType = one ? 2 : 0;
                        break;
                    case 2:
                        carType = one ? 0 : 1;
                        break;
                    default:
                        break;
                    }
                }
                WriteRacer(0, clubs(*this).GetClubCar(club, carType), 0, club);
                break;
            }
            case 1:
                WriteRacer(0, kPoliceChiefCar, 0, CB_RUSSIA);
                break;
            default:
                dsk::Assert(false, " Parameter 'OpponentType'has an illegal value");
            }
            break;
        }
        U::Randomize();
        std::array<bool, 8> taken{};
        // The player's club counts as taken from the start, so no opponent drives for it. The mask
        // keeps the index within 0..7.
        taken[static_cast<std::size_t>(d.GetCurrentClub() & 7)] = true;
        // Holds four clubs, drawn without repeats: with club 3 taken, a draw of 3 becomes 4. The
        // loop below indexes it by opponent, so a higher opponent limit needs a larger array.
        std::array<int, 4> picked{};
        for (int& club : picked) {
            int p = U::Random(8);
            for (int step = 0; step < 8 && taken[static_cast<std::size_t>(p)]; ++step)
                p = (p + 1) % 8;
            taken[static_cast<std::size_t>(p)] = true;
            club = p;
        }
        // The opponents get the same upgrade level that WritePlayerCar gives the player in a quick
        // race.
        const int upgrade = n > 0 ? QuickRaceUpgrade() : 0;
        for (int i = 0; i < n; ++i) {
            const int club = picked[static_cast<std::size_t>(i)];
            WriteRacer(i, clubs(*this).GetClubCar(club, trackCarType), upgrade, club);
        }
        break;
    }
    case GT_CHAMPIONSHIP:
    case GT_ADVENTURE: {
        const bool champ = d.GetGameType() == GT_CHAMPIONSHIP;
        const int playerCarType = d.GetCurrentCarType();
        for (int i = 0; i < n; ++i) {
            const int rival = champ ? d.GetCurrentChampionship().Rivals[static_cast<std::size_t>(i)]
                                    : d.GetCurrentAdventure().Rivals[static_cast<std::size_t>(i)];
            TClubStanding& s =
                champ ? standing(d.GetCurrentChampionship(), rival) : standing(d.GetCurrentAdventure(), rival);
            WriteRacer(i, clubs(*this).GetClubCar(rival, trackCarType), car_state(s, playerCarType).Upgrade, rival);
        }
        break;
    }
    default:
        UnhandledCasePart(ClassName(), "WriteRacers");
    }
}

// The game races no racer on the player's car: it passes over that racer line and takes
// the next line of the file, a racer the menu did not hand over, whose result then goes
// under a key the menu does not read (and with too few lines left the game refuses the
// race). Every club's car of the downloaded class is the same car, which may be the
// player's own: such a racer takes its club's car of the first other class that is not
// the player's car.
int TGameInterfaceModule::RacerCar(int car, int club)
{
    // Only a clash with the player's car needs a change. A country outside 0..7 has no club cars
    // to choose from, so its car stays.
    if (car != m_playerCar || club < 0 || club >= 8)
        return car;
    for (int carType : {CT_STANDARD, CT_ATV, CT_SPORT}) {
        const int other = clubs(*this).GetClubCar(club, carType);
        if (other >= 0 && other != m_playerCar)
            return other;
    }
    // No class offers a different car, so the racer keeps the one it was given.
    return car;
}

void TGameInterfaceModule::WriteRacer(int index, int car, int upgrade, int country)
{
    car = RacerCar(car, country);
    TSafeIniFile& f = File();
    // The line holds car, slot and 0, in the places where ReadResults later expects car, position
    // and time. Racer 0 with car 12 and slot 3 becomes "12,3,0". Slots are taken from entry 1 on,
    // so n opponents need n + 1 entries.
    f.WriteString(K::kRacers, FormatString(K::kRacerKeyFormat, index),
                  Format("%d,%d,%d", {car, m_racerSlots[static_cast<std::size_t>(index + 1)], 0}));
    f.WriteInteger(K::kRacers, FormatString(K::kRacerCountryFormat, index), country);
    f.WriteInteger(K::kUpgrades, FormatString(K::kUpgradeRacerFormat, index), upgrade);
}

void TGameInterfaceModule::WriteOptions()
{
    TSafeIniFile& f = File();
    TDatabaseModule& d = db(*this);
    const int raceType = d.GetCurrentRaceType();
    // Covers the lookup in K::kRaceModeOptions further down as well, and stops before the first
    // option is written.
    TBaseInfoModule::CheckIndex(raceType, static_cast<int>(K::kRaceModeOptions.size()));
    int laps = 0;
    if (raceType == QR_TIMETRIAL)
        laps = TSafeIniFile(U::GetMenuIniFileName()).ReadInteger("TWEAK", "QR_TIMETRIAL_NR_LAPS", 5);
    else
        laps = d.GetCurrentNrOfLaps();
    f.WriteInteger(K::kOptions, K::kDifficulty, d.GetCurrentDifficulty());
    f.WriteInteger(K::kOptions, K::kGameType, d.GetGameType());
    f.WriteInteger(K::kOptions, K::kRaceMode, raceType);
    f.WriteInteger(K::kOptions, K::kNrLaps, laps);
    f.WriteInteger(K::kPlayer, K::kLapCount, laps);
    // Each lap of the coming race is marked as unset, so a time left from an earlier race cannot
    // become the best lap when the results are read.
    for (int lap = 1; lap <= laps; ++lap)
        f.WriteInteger(K::kPlayer, FormatString(K::kLapTimeFormat, lap), kNoLapTime);
    f.WriteBool(K::kOptions, K::kLocalCops, d.GetLocalCops());
    f.WriteBool(K::kOptions, K::kEuroCops, d.GetEuroCops());
    f.WriteBool(K::kOptions, K::kSuperCops, d.GetSuperCops());
    const K::RaceModeOptions& rules = K::kRaceModeOptions[static_cast<std::size_t>(raceType)];
    f.WriteInteger(K::kOptions, K::kTraffic, rules.traffic);
    f.WriteInteger(K::kOptions, K::kOpponents, rules.opponents);
    // The player's setting can only switch pedestrians off; otherwise the race mode decides.
    f.WriteInteger(K::kOptions, K::kPedestrians, d.GetNoPedestrians() == 1 ? 0 : rules.pedestrians);
    f.WriteInteger(K::kOptions, K::kGhostCar, rules.ghost_car);
    f.WriteInteger(K::kBonus, K::kRepairBonus, rules.repair_bonus);
    f.WriteInteger(K::kBonus, K::kMoneyBonus, rules.money_bonus);
    f.WriteInteger(K::kBonus, K::kTurboBonus, rules.turbo_bonus);
    f.WriteInteger(K::kBonus, K::kInvulnerableBonus, rules.invulnerable_bonus);
}

void TGameInterfaceModule::WriteInput()
{
    TSafeIniFile& f = File();
    TDatabaseModule& d = db(*this);
    const int t = d.GetControlType();
    TBaseInfoModule::CheckIndex(t, static_cast<int>(kInputDevices.size()));
    f.WriteString(K::kInputGeneral, K::kInputDevice, kInputDevices[static_cast<std::size_t>(t)]);
    f.WriteInteger(K::kInputGeneral, K::kSensitivity, d.GetSensitivity(t));
    const int level = d.GetForceFeedbackLevel(t);
    f.WriteInteger(K::kInputGeneral, K::kForceFeedback, level != 0 ? 1 : 0);
    // The menu counts levels from 1 with 0 for off, while the file has a separate switch and
    // counts from 0: level 3 is written as switch 1 and level 2. When off, the level key is left
    // untouched.
    if (level != 0)
        f.WriteInteger(K::kInputGeneral, K::kForceFeedbackLevel, level - 1);
    for (int a = 0; a < static_cast<int>(K::kKeyBindActions.size()); ++a)
        f.WriteString(K::kInputKeyBinds, K::kKeyBindActions[static_cast<std::size_t>(a)], GetKeyBindingText(t, a));
}

// Goes from the action to its bound command, then to that command's scan code, and lists the names
// of the commands with the same code. If commands 5 and 9 share it, the text is their two names in
// that order, joined by a comma.
std::string TGameInterfaceModule::GetKeyBindingText(int controlType, int action)
{
    const TScanCodesModule& codes = module(manager_of(*this).ScanCodesModule(), "ScanCodesModule");
    TInputCommandInfo bound;
    codes.GetCommandInfo(static_cast<TInputCommand>(db(*this).GetKeyBinding(controlType, action)), bound);
    // Without a scan code the action is unbound and its text empty; going on would match it with
    // other commands that have none either.
    if (bound.ScanCode <= 0)
        return {};
    std::string text;
    for (int c = 0; c < kInputCommandCount; ++c) {
        TInputCommandInfo row;
        codes.GetCommandInfo(static_cast<TInputCommand>(c), row);
        if (row.ScanCode != bound.ScanCode)
            continue;
        if (!text.empty())
            text += ',';
        text += kInputCommandNames[static_cast<std::size_t>(c)];
    }
    return text;
}

void TGameInterfaceModule::WriteGfxOptions()
{
    TSafeIniFile& f = File();
    TDatabaseModule& d = db(*this);
    const int resolution = d.GetResolution();
    TBaseInfoModule::CheckIndex(resolution, static_cast<int>(kResolutionValues.size()));
    f.WriteInteger(K::kOptions, K::kResolution, kResolutionValues[static_cast<std::size_t>(resolution)]);
    f.WriteInteger(K::kGfxOptions, K::kMipmapping, d.GetMipmapping());
    f.WriteInteger(K::kGfxOptions, K::kGamma, d.GetGamma());
    // The menu stores the opposite, "no particles", so 0 there becomes 1 in the file.
    f.WriteInteger(K::kGfxOptions, K::kParticles, 1 - d.GetNoParticles());
    f.WriteInteger(K::kGfxOptions, K::kFilter, d.GetFiltering() != 0 ? 2 : 0);
    f.WriteInteger(K::kGfxOptions, K::kAlphaBlending, d.GetAlphaBlending());
    f.WriteInteger(K::kGfxOptions, K::kWaitVbl, d.GetWaitVBL());
}

void TGameInterfaceModule::WriteDirectX()
{
    TSafeIniFile& f = File();
    const TDirectXInfoModule& dx = module(manager_of(*this).DirectXInfoModule(), "DirectXInfoModule");
    const int i = db(*this).GetDisplayDevice();
    std::string name, guid;
    dx.GetDeviceName(i, name);
    dx.GetDeviceGuid(i, guid);
    f.WriteInteger(K::kDirectX, K::kDxIndex, i);
    f.WriteString(K::kDirectX, K::kDxName, name);
    f.WriteString(K::kDirectX, K::kDxGuid, guid);
}

void TGameInterfaceModule::WriteSound()
{
    TSafeIniFile& f = File();
    TDatabaseModule& d = db(*this);
    f.WriteInteger(K::kSound, K::kMusicVolume, d.GetMusicVolume());
    f.WriteInteger(K::kSound, K::kSfxVolume, d.GetEffectsVolume());
    f.WriteInteger(K::kSound, K::kPoliceVolume, d.GetPoliceVolume());
    f.WriteInteger(K::kSound, K::kSoundHardware, d.GetSoundHardware());
    f.WriteInteger(K::kSound, K::kSoundSystemName, d.GetSoundSystem());
    f.WriteInteger(K::kSound, K::kSoundQuality, d.GetSoundQuality());
    f.WriteInteger(K::kSound, K::kSoundOn, d.GetSoundOn());
}

void TGameInterfaceModule::WriteQualify()
{
    TDatabaseModule& d = db(*this);
    // Both stay 0 in a quick race, which has no stage to qualify for; a normal quick race
    // therefore writes "0".
    int timeLimit = 0, position = 0;
    const int gameType = d.GetGameType();
    if (gameType == GT_CHAMPIONSHIP || gameType == GT_ADVENTURE) {
        const int track = d.GetCurrentTrack();
        const TSeriesRace& stage = gameType == GT_CHAMPIONSHIP ? tracks(*this).FindChampionshipByTrack(track)
                                                               : tracks(*this).FindAdventureByTrack(track);
        const int difficulty = d.GetCurrentDifficulty();
        TBaseInfoModule::CheckIndex(difficulty, 3);
        timeLimit = stage.ChaseTime[static_cast<std::size_t>(difficulty)];
        position = stage.QualifyPlace[static_cast<std::size_t>(difficulty)];
    }
    File().WriteString(K::kGameSim, K::kQualify, QualifyText(d.GetCurrentRaceType(), position, timeLimit));
}

// The same key carries a place or a time depending on the race type: a normal race with place 2
// gives "2", a chase gives its limit as a lap time text, and other types give "-".
std::string TGameInterfaceModule::QualifyText(int raceType, int position, int timeLimitMs)
{
    switch (raceType) {
    case QR_NORMAL:
        return std::to_string(position);
    case QR_CHASE:
        return U::FormatLapTime(timeLimitMs);
    default:
        return "-";
    }
}

// --- import -------------------------------------------------------------------------

void TGameInterfaceModule::ReadResults()
{
    TSafeIniFile& f = File();
    // Cleared first, so results of an earlier race are not served when this read fails.
    m_imported = false;
    TRaceResults r{};
    // The keys as the menu names them (K::kMenuReadBack), so a missing one is reported
    // under that name.
    auto rb = [](int i) { return K::kMenuReadBack[static_cast<std::size_t>(i)]; };
    // These positions index K::kMenuReadBack and have to follow its order; an entry added in one
    // place must be added in the other.
    enum { kFinished, kPosition, kTrackTime, kLapCount, kDamage, kTurbo, kMoney, kUpgrade, kNrOpponents };
    r.Finished = f.ReadBool(rb(kFinished).section, rb(kFinished).key, false);
    // Place 0 is the winner, so a missing position reads as -1 and not as a victory.
    r.Position = f.ReadInteger(rb(kPosition).section, rb(kPosition).key, -1);
    r.TrackTime = f.ReadInteger(rb(kTrackTime).section, rb(kTrackTime).key, 0);
    const int laps = f.ReadInteger(rb(kLapCount).section, rb(kLapCount).key, 0);
    // Laps still unset do not lower the minimum. If none was driven, BestLap stays kNoLapTime.
    r.BestLap = kNoLapTime;
    for (int lap = 1; lap <= laps; ++lap)
        r.BestLap = std::min(r.BestLap, f.ReadInteger(K::kPlayer, FormatString(K::kLapTimeFormat, lap), kNoLapTime));
    r.Damage = f.ReadInteger(rb(kDamage).section, rb(kDamage).key, 0);
    r.TurboAmount = f.ReadInteger(rb(kTurbo).section, rb(kTurbo).key, 0);
    r.Money = f.ReadInteger(rb(kMoney).section, rb(kMoney).key, 0);
    r.Upgrade = f.ReadInteger(rb(kUpgrade).section, rb(kUpgrade).key, 0);

    r.NrOpponents = f.ReadInteger(rb(kNrOpponents).section, rb(kNrOpponents).key, 0);
    // Has to come before the loop, which uses the count to index r.Racers.
    dsk::Assert(r.NrOpponents <= K::kMenuMaxOpponents, "There are too many racers to show on the result list!");
    for (int i = 0; i < r.NrOpponents; ++i) {
        const std::string key = FormatString(K::kRacerKeyFormat, i);
        dsk::Assert(f.ValueExists(K::kRacers, key),
                    Format("Error in interface file, key SECTION_RACERS. %d does not exist", {i}));
        // The numbers are taken off the front one by one, so the car must be extracted even though
        // it is not kept: "12,0,185000" gives position 0 and time 185000.
        std::string line = f.ReadString(K::kRacers, key, "");
        TRacerResult& racer = r.Racers[static_cast<std::size_t>(i)];
        U::ExtractListInt(line); // the car
        racer.Position = U::ExtractListInt(line);
        racer.Time = U::ExtractListInt(line);
        const std::string countryKey = FormatString(K::kRacerCountryFormat, i);
        racer.Country = f.ReadInteger(K::kRacers, countryKey, 0);
        // The series booking indexes the standings by it.
        dsk::Assert(
            racer.Country >= 0 && racer.Country < 8,
            Format("Error in interface file, key SECTION_RACERS. %s is no club (%d)", {countryKey, racer.Country}));
    }
    // Reached only when the whole file was read, so m_results never holds a half-read race.
    m_results = r;
    m_imported = true;
}

// The reference is to the module's own record, which the next successful import overwrites; copy
// what has to last longer.
const TRaceResults& TGameInterfaceModule::GetResults() const
{
    dsk::Assert(m_imported, "No Data Imported!");
    return m_results;
}

// Returns 0 for the player and i + 1 for racer i, so racer 1 in place 0 gives 2. Subtract one
// before indexing Racers with it. A result in which nobody holds place 0 is an error.
int TGameInterfaceModule::GetWinner() const
{
    const TRaceResults& r = GetResults();
    if (r.Position == 0)
        return 0;
    for (int i = 0; i < r.NrOpponents; ++i)
        if (r.Racers[static_cast<std::size_t>(i)].Position == 0)
            return i + 1;
    dsk::Assert(false, "No winner!");
    return -1;
}

} // namespace menu
