#pragma once
// `TQuorForm`, the library's base form, and `TQuorWizardForm`, which turns a form with a
// page control into a step-by-step wizard. At its first show the wizard hides the tabs and
// builds around the pages a header (page title and block progress bar), an optional picture
// column and the button row Back, Next ("Voltooien" on the last page), Cancel and Help. It
// keeps the user on the visible, enabled pages, asks OnExitPage before each page change and
// tells OnEnterPage after it; Page Up and Page Down press Back and Next from any control. A
// page title too long for the header is drawn smaller so that it shows whole.
#include <functional>
#include <string>
#include <vector>

#include "desktop/bitmap.hpp"
#include "desktop/quorbutton2.hpp"
#include "desktop/quorgradient.hpp"
#include "desktop/quorprogress.hpp"
#include "desktop/stdctrls.hpp"

namespace dsk {

class TQuorForm : public TForm {
public:
    explicit TQuorForm(TComponent* owner) : TForm(owner) {}
    const char* ClassName() const override { return "TQuorForm"; }
};

enum TWizardDirection { wdForward, wdBackward };

// The sender of the page events is the page control.
using TEnterPageEvent = std::function<void(TObject* sender, TTabSheet* page, TWizardDirection direction)>;
using TExitPageEvent =
    std::function<void(TObject* sender, TTabSheet* page, TWizardDirection direction, bool& allowChange)>;
using TImageRequestEvent = std::function<void(TObject* sender, TTabSheet* page, int& index)>;

class TQuorWizardForm : public TQuorForm {
public:
    explicit TQuorWizardForm(TComponent* owner);
    const char* ClassName() const override { return "TQuorWizardForm"; }

    // The wizard's pages and optional page pictures (all of one size); not owned.
    TPageControl* Pages = nullptr;
    const std::vector<TBitmap>* Images = nullptr;

    TEnterPageEvent OnEnterPage;
    TExitPageEvent OnExitPage;
    TImageRequestEvent OnImageRequest;
    // Replace the default help action (the page's help) and cancel action (mrCancel).
    TNotify OnHelpClick;
    TNotify OnCancelClick;

    // The button row's buttons.
    void SetCancelButtonCancel();
    void SetCancelButtonClose();
    void SetNextButtonNext();
    void SetNextButtonFinish();

    virtual void UpdateButtons();
    virtual void UpdateProgress();
    // The first visible, enabled page after (or before) the active one, or null.
    virtual TTabSheet* FindNextPage(TWizardDirection direction) const;
    // Enabled pages before the page (all enabled pages for null); tab visibility is not
    // considered.
    virtual int CountEnabledPages(TTabSheet* page) const;
    // Leaves the page for the next one in the direction, when OnExitPage allows. Next on
    // the last page finishes the wizard (mrOk); Back on the first page does nothing.
    virtual void ChangePage(TWizardDirection direction);
    virtual void BackClick();
    virtual void NextClick();
    virtual void CancelClick();
    virtual void HelpClick();

    // The layout's controls (null before the first show; the picture column's only with
    // Images).
    TQuorGlyphButton2* BackButton() const { return m_back; }
    TQuorGlyphButton2* NextButton() const { return m_next; }
    TQuorGlyphButton2* CancelButton() const { return m_cancel; }
    TQuorGlyphButton2* HelpButton() const { return m_help; }
    TPanel* HeaderPanel() const { return m_header; }
    TPanel* ButtonPanel() const { return m_buttonPanel; }
    TLabel* TitleLabel() const { return m_title; }
    TQuorProgressBar* ProgressBar() const { return m_progress; }
    TImage* PageImage() const { return m_image; }
    TQuorGradient* ImageBackground() const { return m_imageBack; }
    // True while ChangePage runs.
    bool ChangingPage() const { return m_changingPage; }

protected:
    void DoShow() override;
    void KeyDown(int& key, unsigned shift) override;
    // Closing the wizard by its window's frame is its Cancel (or Close) button.
    void FrameClose() override;
    // The page control's own tab switching: refused unless ChangePage switches.
    virtual void IsChangingPage(TObject* sender, bool& allowChange);
    virtual void BuildLayout();
    virtual void EnterCurrentPage();

private:
    void CheckPages(bool needActive) const;
    void FitTitle();

    bool m_layoutBuilt = false;
    bool m_changingPage = false;
    TQuorGlyphButton2 *m_back = nullptr, *m_next = nullptr, *m_cancel = nullptr, *m_help = nullptr;
    TPanel *m_buttonPanel = nullptr, *m_header = nullptr, *m_topGap = nullptr, *m_bottomGap = nullptr;
    TBevel* m_bevel = nullptr;
    TLabel* m_title = nullptr;
    TQuorProgressBar* m_progress = nullptr;
    TImage* m_image = nullptr;
    TQuorGradient* m_imageBack = nullptr;
    TShape* m_imageFrame = nullptr;
    int m_titleHeight = 0; // the title font's height as designed
};

} // namespace dsk
