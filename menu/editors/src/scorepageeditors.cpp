/*
 * Switches between score pages by a row of radio buttons and fills the table on the page being
 * shown. A click sets m_current and calls RefreshAll, and UpdateControls then shows the page at
 * that index and checks its tab. The two derived editors call the base UpdateControls first, then
 * ask their table for the scores that belong to the tab. Their tables are created on the current
 * page in InitEditor, so a valid tab with a page has to be set before that call.
 */
#include "menu/scorepageeditors.hpp"

#include <algorithm>

#include "menu/gametypes.hpp"
#include "menu/gdibutton.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/menumanager.hpp"
#include "menu/scorecontrols.hpp"
#include "menu/soundcalls.hpp"
#include "menu/targa.hpp"

namespace menu {

TScorePageControlEditor::TScorePageControlEditor(plat::gui::TComponent* owner, plat::gui::TWinControl* panel,
                                                 std::vector<TGDIRadioButton*> tabs)
{
    dsk::Assert(owner != nullptr && panel != nullptr, "Invalid Owner, or Panel given!");
    m_owner = owner;
    dsk::Assert(!tabs.empty(), "TScorePageControlEditor.Create,- No Tabs defined to create page control");
    m_tabs = std::move(tabs);
    // Until SetPage gives a tab its own page, all tabs share this one panel.
    m_pages.assign(m_tabs.size(), panel);
    // The handlers capture this, so the destructor has to unhook them, and the buttons must still
    // exist when it runs.
    for (TGDIRadioButton* t : m_tabs)
        t->OnClick = [this](dsk::TObject* sender) { TabClick(sender); };
    ArrangeTabs();
    panel->SetVisible(false);
}

TScorePageControlEditor::~TScorePageControlEditor()
{
    m_owner = nullptr;
    for (TGDIRadioButton* t : m_tabs)
        t->OnClick = nullptr;
}

void TScorePageControlEditor::ArrangeTabs()
{
    // The first tab keeps its place and the others line up from it, so order matters: with the
    // first at left 10 and width 80, the second lands at 94.
    for (std::size_t i = 1; i < m_tabs.size(); ++i) {
        const TGDIRadioButton* prev = m_tabs[i - 1];
        m_tabs[i]->SetBounds(prev->Left() + prev->Width() + 4, prev->Top(), m_tabs[i]->Width(), m_tabs[i]->Height());
    }
}

void TScorePageControlEditor::SetPage(TGDIRadioButton* tab, plat::gui::TWinControl* page)
{
    const auto it = std::find(m_tabs.begin(), m_tabs.end(), tab);
    dsk::Assert(it != m_tabs.end(), "TScorePageControlEditor.SetPage: the tab is not one of this editor's");
    // A null page is accepted here, but GetCurrentPage asserts if that tab is current when the
    // controls are updated.
    m_pages[static_cast<std::size_t>(it - m_tabs.begin())] = page;
    if (page)
        page->SetVisible(false);
}

plat::gui::TWinControl* TScorePageControlEditor::GetCurrentPage() const
{
    dsk::Assert(m_current >= 0 && m_current < static_cast<int>(m_tabs.size()), "Illegal Tab");
    plat::gui::TWinControl* page = m_pages[static_cast<std::size_t>(m_current)];
    dsk::Assert(page != nullptr, "No Panel found");
    return page;
}

void TScorePageControlEditor::SetCurrentTab(int index)
{
    dsk::Assert(index >= 0 && index < static_cast<int>(m_tabs.size()), "Illegal Tab");
    m_current = index;
}

void TScorePageControlEditor::UpdateControls()
{
    plat::gui::TWinControl* current = GetCurrentPage();
    current->SetVisible(true);
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->SetChecked(static_cast<int>(i) == m_current);
        // Pages are compared by pointer and not by index because tabs may share a panel. If tabs 0
        // and 1 both use it and 0 is current, hiding the page of tab 1 would hide the one just
        // shown.
        if (m_pages[i] && m_pages[i] != current)
            m_pages[i]->SetVisible(false);
    }
}

void TScorePageControlEditor::TabClick(dsk::TObject* sender)
{
    const auto it = std::find(m_tabs.begin(), m_tabs.end(), sender);
    if (it == m_tabs.end())
        return;
    sound::PlayPlayerEffect(SNDFX_OK);
    const int index = static_cast<int>(it - m_tabs.begin());
    // TabChanging gets the new index while m_current still holds the tab being left.
    TabChanging(index);
    m_current = index;
    RefreshAll();
}

void TTrackScorePageEditor::InitEditor()
{
    m_table = new TCtrlTrackScore(Owner(), GetCurrentPage());
    m_laps = false;
    m_table->ShowTrackTimes(TC_WESTEUROPE);
}

void TTrackScorePageEditor::DoneEditor()
{
    delete m_table;
    m_table = nullptr;
}

void TTrackScorePageEditor::UpdateControls()
{
    TScorePageControlEditor::UpdateControls();
    if (!m_table || !GetCurrentPage()->Visible())
        return;
    const int tab = GetCurrentTab();
    // The tab index is passed on as the TC_ value itself, so the order of the tabs must follow
    // those constants; tabs outside the range leave the table as it was.
    if (tab < TC_WESTEUROPE || tab > TC_SOUTHEUROPE)
        return;
    if (m_laps)
        m_table->ShowLapTimes(tab);
    else
        m_table->ShowTrackTimes(tab);
}

void TGameScorePageEditor::InitEditor()
{
    m_table = new TCtrlGameScore(Owner(), GetCurrentPage());
    m_table->ShowAdventure(2);
    m_track = nullptr;
    m_picture = new TTarga();
    if (GlobalMenuManager && GlobalMenuManager->GraphicsModule())
        GlobalMenuManager->GraphicsModule()->GetTargaFromFile("Record", m_picture);
    m_table->SetBackground(m_picture);
}

void TGameScorePageEditor::DoneEditor()
{
    // The table goes before the picture, since it was handed m_picture as its background. The null
    // pointers make a later UpdateControls stop early.
    delete m_table;
    m_table = nullptr;
    delete m_picture;
    m_picture = nullptr;
    m_track = nullptr;
}

void TGameScorePageEditor::UpdateControls()
{
    TScorePageControlEditor::UpdateControls();
    if (!m_table)
        return;
    switch (GetCurrentTab()) {
    case 0:
        m_table->ShowAdventure(2);
        break;
    case 1:
        m_table->ShowChampionship(CT_STANDARD);
        break;
    case 2:
        m_table->ShowChampionship(CT_ATV);
        break;
    case 3:
        m_table->ShowChampionship(CT_SPORT);
        break;
    case 4:
        if (m_track)
            m_track->ShowLapRecords();
        break;
    case 5:
        if (m_track)
            m_track->ShowTrackRecords();
        break;
    default:
        break;
    }
}

} // namespace menu
