#pragma once
// The error dialog: a plain dialog in the layer's standard look with the explanation, an
// error icon, the three choices (start the service tool, shut down, ignore), the details
// (the exception's text in a read-only memo, hidden until "&Details >>"; Ctrl+C copies it)
// and OK. Closing it by its frame counts as ignore.
#include <string>

#include "menu/exclogger.hpp"
#include "plat/gui_stdctrls.hpp"

namespace menu {

class TfrmException2 : public plat::gui::TForm {
public:
    explicit TfrmException2(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TfrmException2"; }
    // Caption, the explanation filled with the title, the text in the memo.
    void Prepare(const std::string& title, const std::string& text, bool hideIgnore);
    void BtnDetailsClick();
    void BtnOkClick();
    // The choice from the modal result: yes the service tool, no shut down, else ignore.
    TExceptionChoice Choice() const;
    int FullHeight() const { return m_fullHeight; }

    plat::gui::TLabel* lblError = nullptr;
    plat::gui::TImage* imgError = nullptr;
    plat::gui::TRadioButton* radioService = nullptr;
    plat::gui::TRadioButton* radioCloseApp = nullptr;
    plat::gui::TRadioButton* radioIgnore = nullptr;
    plat::gui::TButton* btnDetails = nullptr;
    plat::gui::TLabel* lblMessage = nullptr;
    plat::gui::TMemo* memoMsg = nullptr;
    plat::gui::TPanel* pnlBottom = nullptr;
    plat::gui::TOkButton* btnOk = nullptr;

    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;

protected:
    void DoShow() override;

private:
    int m_fullHeight = 0;
};

// The dialog shown modally; its choice.
TExceptionChoice RunExceptionDialog(const std::string& title, const std::string& text, bool hideIgnore);

} // namespace menu
