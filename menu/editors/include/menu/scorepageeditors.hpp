#pragma once
// The high-score dialog's page editors: tab buttons that switch pages, where several tabs
// may share one page (it stays shown while any of them is current). The game editor shows
// the adventure's or a championship's series; its record tabs switch the linked track
// editor between lap and race records, whose region tabs choose the region. Every editor
// starts on tab 0.
#include <vector>

#include "menu/menueditor.hpp"

namespace plat::gui {
class TComponent;
class TControl;
class TWinControl;
} // namespace plat::gui

namespace menu {

class TGDIRadioButton;
class TCtrlGameScore;
class TCtrlTrackScore;
class TTarga;

class TScorePageControlEditor : public TMenuEditor {
public:
    // Every tab starts on the panel; owner and panel must be given, and at least one tab.
    TScorePageControlEditor(plat::gui::TComponent* owner, plat::gui::TWinControl* panel,
                            std::vector<TGDIRadioButton*> tabs);
    ~TScorePageControlEditor() override;
    const char* ClassName() const override { return "TScorePageControlEditor"; }

    void UpdateControls() override;
    // Gives a tab another page.
    void SetPage(TGDIRadioButton* tab, plat::gui::TWinControl* page);
    plat::gui::TWinControl* GetCurrentPage() const;
    int GetCurrentTab() const { return m_current; }
    // Makes the tab current (a dialog that opens on another tab than the first); the
    // controls follow at the next refresh.
    void SetCurrentTab(int index);
    // Before the current tab changes to the new index: nothing here.
    virtual void TabChanging(int /*newIndex*/) {}
    // Each tab from the second on right of the one before it (4 pixels apart).
    virtual void ArrangeTabs();

protected:
    plat::gui::TComponent* Owner() const { return m_owner; }

private:
    void TabClick(dsk::TObject* sender);
    std::vector<TGDIRadioButton*> m_tabs;
    std::vector<plat::gui::TWinControl*> m_pages;
    int m_current = 0;
    plat::gui::TComponent* m_owner = nullptr;
};

class TTrackScorePageEditor : public TScorePageControlEditor {
public:
    using TScorePageControlEditor::TScorePageControlEditor;
    const char* ClassName() const override { return "TTrackScorePageEditor"; }
    void InitEditor() override;
    void DoneEditor() override;
    // Tabs 0, 1, 2: West, Middle and South Europe, lap or race records by the flag.
    void UpdateControls() override;
    // The table changes at the next UpdateControls.
    void ShowLapRecords() { m_laps = true; }
    void ShowTrackRecords() { m_laps = false; }
    bool LapRecords() const { return m_laps; }
    TCtrlTrackScore* Table() const { return m_table; }

private:
    TCtrlTrackScore* m_table = nullptr;
    bool m_laps = false;
};

class TGameScorePageEditor : public TScorePageControlEditor {
public:
    using TScorePageControlEditor::TScorePageControlEditor;
    const char* ClassName() const override { return "TGameScorePageEditor"; }
    // The series table with the picture "Record" behind it.
    void InitEditor() override;
    void DoneEditor() override;
    // Tab 0 the adventure, 1 to 3 the championship classes, 4 and 5 the linked track
    // editor's lap and race records.
    void UpdateControls() override;
    void SetTrackScoreEditor(TTrackScorePageEditor* editor) { m_track = editor; }
    TCtrlGameScore* Table() const { return m_table; }

private:
    TCtrlGameScore* m_table = nullptr;
    TTrackScorePageEditor* m_track = nullptr;
    TTarga* m_picture = nullptr;
};

} // namespace menu
