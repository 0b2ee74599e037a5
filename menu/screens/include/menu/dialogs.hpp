#pragma once
// The menu's small modal pop-ups: the requester (a message or a question), the quit
// choice inside a flow, the dialog base (OK 1, Cancel 2), the player-name entries and the
// player lists (choose, add and delete players on a copy of the five slots, written to
// the player database only by OK).
#include <array>
#include <string>

#include "menu/basescreens.hpp"
#include "menu/gdiedit.hpp"

namespace menu {

class TFrmRequester : public TBaseFrmPopUpWindow {
public:
    explicit TFrmRequester(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmRequester"; }
    void TranslateForm() override;
    // Cancel 30 from the right and 20 from the bottom, OK 20 left of it; OK alone there.
    void LayoutControls() override;

protected:
    void BtnOkClick() override;
    void BtnCancelClick() override;
};

class TFrmReqQuit : public TFrmRequester {
public:
    explicit TFrmReqQuit(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmReqQuit"; }
    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;

protected:
    void DoShow() override;
    // 4 with the first choice (restart), else 1.
    void BtnOkClick() override;
};

class TFrmDialog : public TBaseFrmPopUpWindow {
public:
    using TBaseFrmPopUpWindow::TBaseFrmPopUpWindow;
    const char* ClassName() const override { return "TFrmDialog"; }

protected:
    void BtnOkClick() override;
    void BtnCancelClick() override;
};

class TFrmNameEntryNew : public TFrmDialog {
public:
    explicit TFrmNameEntryNew(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmNameEntryNew"; }
    void TranslateForm() override;
    void SetEditTitle(const std::string& text);
    TMenuEdit* EditBox = nullptr;
    TGDILabel* TxtEditTitle = nullptr;

protected:
    void DoShow() override;
    // With text: OK (1); empty: the no-name message, and the dialog stays.
    void BtnOkClick() override;
    // The first-player entry asks whether to leave the menu; only Yes cancels.
    void BtnCancelClick() override;
    void BtnQuitClick() override;
};

class TFrmNameEntryDlg : public TFrmNameEntryNew {
public:
    explicit TFrmNameEntryDlg(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmNameEntryDlg"; }
    void TranslateForm() override;
    // The base layout, then OK and Cancel 16 left and 16 up.
    void LayoutControls() override;

protected:
    void DoShow() override;
    void BtnCancelClick() override;
};

class TFrmPlayerList : public TFrmDialog {
public:
    explicit TFrmPlayerList(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmPlayerList"; }
    void TranslateForm() override;
    int GetHelpId() const override { return 20; }

    struct Entry {
        std::string Name;
        double Date = 0;
        bool Free = true;
        int Slot = 0;
        unsigned Changes = 0; // bit 0 deleted, bit 1 new
    };
    const std::array<Entry, 5>& Entries() const { return m_entries; }
    int Selected() const { return m_selected; }

    std::array<TGDIRadioButton*, 5> btnRadio{};
    std::array<TGDILabel*, 5> txtDate{};
    TGDILabel* txtName = nullptr;
    TGDILabel* txtDate_ = nullptr;
    TGDIButton* btnNewPlayer = nullptr;
    TGDIButton* btnDeletePlayer = nullptr;

protected:
    void DoShow() override;
    // Sorted (used entries newest first, free ones last), then one row per entry.
    void ShowList();
    void NewPlayerClick();
    void DeletePlayerClick();
    void BtnOkClick() override;
    void BtnCancelClick() override;
    void BtnQuitClick() override;
    virtual void CancelList();

private:
    std::array<Entry, 5> m_entries{};
    int m_selected = 0;
};

class TFrmPlayerListDlg : public TFrmPlayerList {
public:
    using TFrmPlayerList::TFrmPlayerList;
    const char* ClassName() const override { return "TFrmPlayerListDlg"; }

protected:
    void CancelList() override;
};

} // namespace menu
