/*
 * Chooses which flow of menu pages runs, from the command-line switches, the game type and the
 * outcome of the last race. DoAnalize makes the first choice at start-up; UpdateFlow later changes
 * the flow according to the flow mode kept in the database. The current state and page index live
 * in the flow matrix, which DoCreated makes and DoInitialize fills from the menu INI, so both have
 * to run before a flow is chosen.
 */
#include "menu/mdlwizard.hpp"

#include "menu/gamemenuutils.hpp"
#include "menu/gametypes.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/menumanager.hpp"
#include "plat/crt.hpp"

namespace menu {
namespace {

namespace U = GameMenuUtils;

// These values are compared with the database's GetGameType(), so their order is fixed: 0, 1 and
// 2.
enum TGameType : int { GT_QUICKRACE, GT_CHAMPIONSHIP, GT_ADVENTURE };

// Looks the module up through the manager on each call, so no pointer is kept that could outlive
// it.
TDatabaseModule& db(const TModule& m)
{
    TMenuManager* manager = MenuManagerOf(m);
    dsk::Assert(manager && manager->DatabaseModule(), "TWizardModule: DatabaseModule not available");
    return *manager->DatabaseModule();
}

TGameInterfaceModule& game_interface(const TModule& m)
{
    TMenuManager* manager = MenuManagerOf(m);
    dsk::Assert(manager && manager->GameInterfaceModule(), "TWizardModule: GameInterfaceModule not available");
    return *manager->GameInterfaceModule();
}

// The flow after a series race: not finished, qualified for the next stage (a chase
// qualifies whenever finished, except on the last stage), the series won, or not.
TFlowState series_flow(const TSeriesRace& stage, int difficulty, bool lastStage, const TRaceResults& r,
                       TFlowState escaped, TFlowState qualifiedFlow, TFlowState disqualified, TFlowState won)
{
    // The difficulty indexes QualifyPlace, so it is checked to be one of three values first.
    TBaseInfoModule::CheckIndex(difficulty, 3);
    // The comparison is strict: with a QualifyPlace of 3, position 2 qualifies and position 3 does
    // not.
    const bool qualified = r.Finished && r.Position < stage.QualifyPlace[static_cast<std::size_t>(difficulty)];
    // This comes before the chase rule below, so an abandoned chase counts as escaped and not as
    // qualified.
    if (!r.Finished)
        return escaped;
    if (!lastStage)
        return stage.RaceType == QR_CHASE || qualified ? qualifiedFlow : disqualified;
    // The chase exemption does not reach this point: on the last stage a chase also needs a
    // qualifying place to win the series.
    return qualified ? won : disqualified;
}

} // namespace

TFlowMatrix& TWizardModule::FlowMatrix() const
{
    dsk::Assert(m_matrix != nullptr, "[TWizardModule.FlowMatrix], FFlowMatrix was not assigned!");
    return *m_matrix;
}

void TWizardModule::DoCreated()
{
    m_matrix = std::make_unique<TFlowMatrix>();
}

void TWizardModule::DoDestroying()
{
    m_matrix.reset();
}

void TWizardModule::DoInitialize()
{
    FlowMatrix().Init(U::GetMenuIniFileName());
}

void TWizardModule::DoAnalize()
{
    // /FIRSTTIME is tested first and wins when both switches are given. Flow mode 0 also makes
    // UpdateFlow leave the flow alone until another mode is set.
    if (U::HasSwitch("/FIRSTTIME")) {
        db(*this).SetFlowMode(0);
        FlowMatrix().SetFlowAndIndex(FS_FIRSTTIME, 0);
    } else if (U::HasSwitch("/DEFAULT")) {
        ChoosePostRaceFlow();
    } else {
        FlowMatrix().ResetIndex();
    }
}

void TWizardModule::DoFinalize()
{
    FlowMatrix().ReleaseWizard();
}

void TWizardModule::UpdateFlow()
{
    // Mode 1 picks the pages that lead into a game. Mode 2, which SeriesRules::AdvanceStage sets
    // when no stage is left, picks the winning pages.
    switch (db(*this).GetFlowMode()) {
    case 1:
        ChooseGameFlow();
        break;
    case 2:
        ChooseEndFlow();
        break;
    default:
        break;
    }
}

void TWizardModule::ChooseGameFlow()
{
    TDatabaseModule& d = db(*this);
    // Starting from the present state means that an unmatched game or race type passes that same
    // state to ChangeFlow.
    TFlowState state = FlowMatrix().GetState();
    switch (d.GetGameType()) {
    case GT_QUICKRACE:
        switch (d.GetQuickRaceSettings().RaceType) {
        case QR_TRACK:
        case QR_TIMETRIAL:
        case QR_SUDDENDEATH:
            state = FS_QRSTANDARD;
            break;
        case QR_DUEL:
            state = FS_QRDUEL;
            break;
        default:
            break;
        }
        break;
    case GT_CHAMPIONSHIP:
        // A new series gets its own flow, separate from that of a series already under way.
        state = d.IsNewSeries() ? FS_CHNEW : FS_CHSTANDARD;
        break;
    case GT_ADVENTURE:
        state = d.IsNewSeries() ? FS_ADNEW : FS_ADSTANDARD;
        break;
    default:
        break;
    }
    FlowMatrix().ChangeFlow(state);
}

void TWizardModule::ChooseEndFlow()
{
    // Only the two series types have an end flow; for a quick race nothing changes.
    switch (db(*this).GetGameType()) {
    case GT_CHAMPIONSHIP:
        FlowMatrix().ChangeFlow(FS_CHWIN);
        break;
    case GT_ADVENTURE:
        FlowMatrix().ChangeFlow(FS_ADWIN);
        break;
    default:
        break;
    }
}

void TWizardModule::ChoosePostRaceFlow()
{
    TGameInterfaceModule& gi = game_interface(*this);
    // The results have to be imported before GetResults is read, since the whole choice below
    // depends on them.
    gi.ImportResults();
    const TRaceResults& r = gi.GetResults();
    TDatabaseModule& d = db(*this);
    const TTrackInfoModule& tracks = TrackInfoOf(*this);
    TFlowState state = FlowMatrix().GetState();
    switch (d.GetGameType()) {
    case GT_QUICKRACE:
        state = r.Finished ? FS_QRWIN : FS_QRESC;
        break;
    case GT_CHAMPIONSHIP: {
        const int carType = d.GetCurrentCarType();
        const int stage = d.GetCurrentChampionship().Stage;
        // Stage counts from zero, so stage + 1 is compared with the count: of 10 stages, stage 9
        // is the last.
        state = series_flow(tracks.GetChampionshipTrack(carType, stage), d.GetCurrentDifficulty(),
                            stage + 1 >= tracks.GetChampionshipCount(carType), r, FS_CHESC, FS_CHQUALIFIED,
                            FS_CHDISQUALIFIED, FS_CHWIN);
        break;
    }
    case GT_ADVENTURE: {
        const int stage = d.GetCurrentAdventure().Stage;
        state = series_flow(tracks.GetAdventureTrack(stage), d.GetCurrentDifficulty(),
                            stage + 1 >= tracks.GetAdventureCount(), r, FS_ADESC, FS_ADQUALIFIED, FS_ADDISQUALIFIED,
                            FS_ADWIN);
        break;
    }
    default:
        break;
    }
    // The chosen flow starts at its first page, index 0, even when the state is unchanged.
    FlowMatrix().SetFlowAndIndex(state, 0);
}

bool TWizardModule::IsNextRace() const
{
    const TFlowMatrix& m = FlowMatrix();
    // Keeps the index + 1 below from running past the end of the flow.
    if (m.IsLastWizard())
        return false;
    // The name is lower-cased before comparing, so the spelling of capitals in the matrix does not
    // matter.
    return plat::to_lower(m.GetFlow(m.GetState()).GetNameWizard(m.GetIndex() + 1)) == "tfrmrace";
}

} // namespace menu
