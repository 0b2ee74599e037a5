// Sample player database and high scores (Menu/Samples/menu.VEL and menu.HS), written by
// the menu's own file writer, for tests and fuzz seeds; the menu never reads this folder.
// Slot 0 holds a player in a standard championship at its last stage, with a quick race
// chosen and the controls overview off; the other slots are free.
#include <string>

#include "gen/catalogue.hpp"
#include "gen/gen.hpp"
#include "menu/dbfiles.hpp"

namespace {

// A template because the championship records and the adventure record are separate arguments here
// that share these field names. It sets just the fields below, so stage, points and money keep
// what the record already held.
template <class R>
void new_series(R& r, int club)
{
    r.Club = club;
    r.Difficulty = 1;
    r.NewSeries = 1;
    // The rivals are the four clubs after the player's own, wrapping at 8: club 2 gets 3, 4, 5, 6
    // and club 6 gets 7, 0, 1, 2. Offsets 1 to 4 can't come back round to the club itself.
    for (int i = 0; i < 4; ++i)
        r.Rivals[static_cast<std::size_t>(i)] = (club + 1 + i) % 8;
    for (auto& s : r.Standings)
        s.Turbo = 100;
}

} // namespace

RUZI_GEN_STEP(menu_samples)
{
    const auto tracks = gen::sample_tracks();
    constexpr double kDate = 46000.5; // a fixed day, noon

    menu::TDatabaseBlock db;
    // Every slot gets the free-slot values first; slot 0 is then overwritten below, so this loop
    // has to run before it.
    for (auto& p : db.Players) {
        p.Free = 1;
        p.CreationDate = 46000;
        p.Reserved24 = p.Reserved25 = 1;
        for (auto& c : p.Championships)
            new_series(c, 0);
        new_series(p.Adventure, 0);
        p.QuickRace.Difficulty = 1;
        p.Reserved2808 = 10;
        p.ShowControls = 1;
        p.MusicVolume = p.EffectsVolume = p.PoliceVolume = 50;
        for (auto& set : p.ControlSets)
            set.Sensitivity = 50;
    }
    menu::TPlayerRecord& p = db.Players[0];
    p.Free = 0;
    p.Name.Set("Sample");
    p.CreationDate = kDate;
    p.ShowControls = 0;
    p.GameType = 1; // championship
    p.CurrentChampionship = 0;
    int stages = 0, secondWest = -1, westIndex = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        stages += tracks[t].car_type == 0 ? 1 : 0;
        // The && advances westIndex on region 0 tracks only, so the second of them is caught; with
        // fewer than two, secondWest stays -1.
        if (tracks[t].region == 0 && westIndex++ == 1)
            secondWest = static_cast<int>(t);
    }
    menu::TChampionshipRecord& c = p.Championships[0];
    // Replaces the club 0 setup from the loop, rivals included. It sets NewSeries to 1, so
    // clearing that flag must come after it.
    new_series(c, 2);
    c.NewSeries = 0;
    // Stages count from 0, one for each track with car_type 0.
    c.Stage = stages - 1;
    c.Standings[2].Points = 85;
    c.Standings[2].Money = 12500;
    menu::TQuickRaceSettings& q = p.QuickRace;
    q.CarType = 0;
    q.CarIndex = 1;
    q.Region = 0;
    q.TrackIndex = 1;
    // Track indexes the whole track list, while TrackIndex counts within the region; both must
    // point to the same track.
    q.Track = secondWest;
    q.RaceType = 1; // duel
    q.Opponent = 5;
    db.Globals.Filtering = db.Globals.AlphaBlending = db.Globals.Reserved14192 = db.Globals.SoundOn = 1;
    db.Globals.FlowMode = 1;
    ctx.write_bytes(std::string(gen::kMenuDir) + "/Samples/menu.VEL", menu::EncodeDatabaseFile(db));

    menu::TScoresBlock hs;
    const char* const names[] = {"Vanessa", "Rutger", "Ilse", "Bram", "Sample"};
    for (menu::TScoreTable* t : {&hs.Adventure, &hs.ATV, &hs.Sport, &hs.Standard})
        for (int i = 0; i < 5; ++i) {
            auto& e = (*t)[static_cast<std::size_t>(i)];
            e.Name.Set(names[i]);
            e.Points = 150 - 25 * i;
            e.Place = i;
            e.Club = i;
            e.Date = kDate;
            e.Time = 86399000;
        }
    for (auto* groups : {&hs.LapRecords, &hs.TrackRecords})
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            auto& g = (*groups)[static_cast<std::size_t>(tracks[t].region)];
            // Keeps the first two tracks of each region and skips later ones.
            if (g.Count >= 2)
                continue;
            auto& e = g.Entries[g.Count++];
            e.Track = static_cast<int>(t);
            e.Name.Set(names[t % 5]);
            e.CarType = tracks[t].car_type % 3;
            e.Date = kDate;
            e.Time = groups == &hs.LapRecords ? 61230 : 245670;
        }
    // Marks the entries past Count as unused, so it must follow the loop that fills them and
    // raises Count.
    for (auto* groups : {&hs.LapRecords, &hs.TrackRecords})
        for (auto& g : *groups)
            for (std::size_t i = g.Count; i < g.Entries.size(); ++i)
                g.Entries[i].Time = -1;
    ctx.write_bytes(std::string(gen::kMenuDir) + "/Samples/menu.HS", menu::EncodeScoresFile(hs));
}
