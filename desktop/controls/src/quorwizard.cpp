/*
 * Turns a form into a step-by-step dialog around the page control assigned to Pages. The first
 * show builds the header, progress bar, buttons and optional picture around the pages; each show
 * starts at the first usable page. After that Back, Next and the Page Up and Page Down keys all go
 * through ChangePage, which asks the exit handler, looks for the next page, activates it and
 * refreshes buttons and progress. The flag m_changingPage is set only during such a move, and the
 * page control's changing handler refuses a switch without it. Next with no page left ends the
 * dialog with mrOk.
 */
#include "desktop/quorwizard.hpp"

#include <cmath>

namespace dsk {

TQuorWizardForm::TQuorWizardForm(TComponent* owner) : TQuorForm(owner)
{
    SetBorderStyle(bsDialog);
    // The form has to see keys before the focused control does, or KeyDown would miss Page Up and
    // Page Down.
    KeyPreview = true;
}

void TQuorWizardForm::CheckPages(bool needActive) const
{
    // Callers that use the active page pass true. Layout, search and counting pass false, because
    // they also run while no page is active.
    Assert(Pages != nullptr, "FPages = nil");
    if (needActive)
        Assert(Pages->ActivePage() != nullptr, "FPages.ActivePage = nil");
}

void TQuorWizardForm::DoShow()
{
    try {
        // Without Pages the form shows as an ordinary one. The layout has to come before
        // EnterCurrentPage, since UpdateButtons does nothing until the buttons exist.
        if (Pages)
            BuildLayout();
        TQuorForm::DoShow();
        if (Pages && Pages->ActivePage())
            EnterCurrentPage();
    } catch (...) {
        AnnotateException(ClassName(), "DoShow", "");
        throw;
    }
}

void TQuorWizardForm::IsChangingPage(TObject* /*sender*/, bool& allowChange)
{
    // A switch that asks this handler passes only while ChangePage is at work, so the user cannot
    // jump to a page past the exit handler.
    allowChange = m_changingPage;
}

void TQuorWizardForm::BuildLayout()
{
    CheckPages(false);
    // There are two fixed sets of sizes, not a scale: a header of 33 and a title of 24 at 96
    // pixels per inch, 42 and 30 at any other value.
    const bool ppi96 = Screen().PixelsPerInch() == 96;
    const int hh = ppi96 ? 33 : 42;
    const int th = ppi96 ? 24 : 30;

    // Every show starts at the first page.
    Pages->SetActivePage(nullptr);
    // With no active page the index is -1, so the forward search begins at page 0 and takes the
    // first visible, enabled one.
    Pages->SetActivePage(FindNextPage(wdForward));
    // Later shows end here, as the controls are already in place. With no usable page nothing is
    // built and the flag stays false, so the next show tries again.
    if (!Pages->ActivePage() || m_layoutBuilt)
        return;

    // ic is the width of the picture column, ia the height of the picture area; both are 0 without
    // pictures.
    const int ic = Images ? 155 : 0;
    int ia = Images ? 225 : 0;
    int ph = 1;

    Pages->SetTabHeight(1);
    Pages->SetTabStop(false);
    Pages->OnChanging = [this](TObject* sender, bool& allow) { IsChangingPage(sender, allow); };
    Pages->SetButtonTabs(true);
    Pages->SetBounds(ic - 4, hh + 6, Pages->Width(), Pages->Height() - 17);

    // The page area: at least 432 wide without pictures, and with them at least as wide as
    // leaves the client 432 wide.
    TTabSheet* page = Pages->ActivePage();
    const int pw = std::max(page->Width(), Images ? 432 - ic : 432);
    // The page and the picture share the larger height. A page taller than 225 sets ph and the
    // picture area grows with the page control; a lower one raises the page control to 225 + 11 =
    // 236 and ph becomes 225.
    if (page->Height() > 1) {
        if (page->Height() > ia) {
            ph = page->Height();
            ia = Pages->Height() - 11;
        } else {
            ph = ia;
            Pages->SetHeight(ia + 11);
        }
    }
    // With pictures, a page 200 wide gives pw = 432 - 155 = 277 and a client width of 432. A ph of
    // 225 under a header of 33 gives a height of 327.
    const int cw = pw + ic;
    const int ch = ph + hh + 69;
    SetClientSize(cw, ch);

    // The controls made from here on belong to the owner passed to their constructors, so none is
    // deleted in this code.
    m_header = new TPanel(this);
    m_header->SetParent(this);
    m_header->SetBounds(0, 0, cw, hh);
    m_header->BevelOuter = bvLowered;
    m_header->SetColor(plat::clBtnShadow);
    m_header->SetCaption("");

    m_title = new TLabel(m_header);
    m_title->SetParent(m_header);
    m_title->SetAutoSize(false);
    // The width leaves 18 on both sides and room for the progress bar of 79 with 15 beside it: 432
    // gives 302.
    m_title->SetBounds(18, 4, m_header->ClientWidth() - 2 * 18 - 15 - 79, th);
    plat::FontSpec titleFont = m_title->Font();
    titleFont.color = 0x80000009; // clCaptionText
    titleFont.style |= plat::fsBold;
    // 14 points in pixels: at 96 per inch 18.67, rounded to 19. m_titleHeight keeps this full
    // size, from which FitTitle starts for each title.
    titleFont.height = static_cast<int>(std::lround(14.0 * Screen().PixelsPerInch() / 72.0));
    m_titleHeight = titleFont.height;
    m_title->SetFont(titleFont);
    m_title->SetTransparent(true);
    m_title->SetCaption("");

    m_progress = new TQuorProgressBar(m_header);
    m_progress->SetParent(m_header);
    m_progress->SetBounds(m_header->ClientWidth() - 15 - 79, (hh - 14) / 2, 79, 14);
    m_progress->SetPosition(0);
    m_progress->SetMin(0);
    m_progress->SetMax(0);
    m_progress->SetStep(1);

    // The gap panels cover the page control's one-pixel tab row and frame the pages.
    m_topGap = new TPanel(this);
    m_topGap->SetParent(this);
    m_topGap->SetBounds(0, m_header->Height(), cw, 13);
    m_topGap->BevelOuter = bvNone;
    m_topGap->SetColor(Color());
    m_topGap->SetCaption("");

    // From here down each strip takes its top from the one above it, so the order of creation
    // matters; the button panel gets the height that remains.
    m_bottomGap = new TPanel(this);
    m_bottomGap->SetParent(this);
    m_bottomGap->SetBounds(0, Pages->Top() + Pages->Height(), cw, 9);
    m_bottomGap->BevelOuter = bvNone;
    m_bottomGap->SetColor(Color());
    m_bottomGap->SetCaption("");

    m_bevel = new TBevel(this);
    m_bevel->SetParent(this);
    m_bevel->SetBounds(0, m_bottomGap->Top() + m_bottomGap->Height(), cw, 2);
    m_bevel->Shape = bsTopLine;

    m_buttonPanel = new TPanel(this);
    m_buttonPanel->SetParent(this);
    const int panelTop = m_bevel->Top() + m_bevel->Height();
    m_buttonPanel->SetBounds(0, panelTop, cw, ch - panelTop);
    m_buttonPanel->BevelOuter = bvNone;
    m_buttonPanel->BevelInner = bvNone;
    m_buttonPanel->SetCaption("");

    // fromRight is the distance from the right edge to the button's left side. The steps of 100
    // equal the button width, so the four stand side by side; in a client 432 wide the first
    // starts at 16 and the last ends 16 before the edge.
    auto makeButton = [this, cw](int fromRight, const std::string& name, void (TQuorWizardForm::*click)()) {
        auto* b = new TQuorGlyphButton2(this);
        b->SetName(name);
        b->SetParent(m_buttonPanel);
        b->SetBounds(cw - fromRight, 9, 100, 24);
        b->OnClick = [this, click](TObject*) { (this->*click)(); };
        return b;
    };
    m_back = makeButton(416, "BackButton", &TQuorWizardForm::BackClick);
    m_back->SetKind("QK_LEFT");
    m_next = makeButton(316, "NextButton", &TQuorWizardForm::NextClick);
    SetNextButtonNext();
    m_cancel = makeButton(216, "CancelButton", &TQuorWizardForm::CancelClick);
    SetCancelButtonCancel();
    m_help = makeButton(116, "HelpButton", &TQuorWizardForm::HelpClick);
    m_help->SetKind("QK_HELP");

    if (Images) {
        m_imageFrame = new TShape(this);
        m_imageFrame->SetParent(this);
        m_imageFrame->SetBounds(16, hh + 13, ic - 32, ia);
        m_imageFrame->BrushColor = Color();
        m_imageFrame->PenColor = plat::clBtnHighlight;

        m_imageBack = new TQuorGradient(this);
        m_imageBack->SetParent(this);
        m_imageBack->SetBounds(17, hh + 14, ic - 34, ia - 2);
        m_imageBack->SetCaption("");
        m_imageBack->SetBorderWidth(0);
        m_imageBack->SetColor(Color());
        m_imageBack->SetFromColor(Color());

        // The first picture sets the size and the centred place for all of them, as UpdateButtons
        // changes only the content. An empty list gives a size of 0.
        const int iw = Images->empty() ? 0 : Images->front().Width();
        const int ih = Images->empty() ? 0 : Images->front().Height();
        m_image = new TImage(this);
        m_image->SetParent(m_imageBack);
        m_image->SetBounds((m_imageBack->Width() - iw) / 2, (m_imageBack->Height() - ih) / 2, iw, ih);
        m_image->Transparent = true;
    }
    m_layoutBuilt = true;
}

void TQuorWizardForm::EnterCurrentPage()
{
    // The first page is entered without an exit event and reported as a forward move. The order is
    // that of ChangePage: buttons first, so the handler can still alter them, and progress last,
    // so it counts pages the handler enabled or disabled.
    CheckPages(true);
    UpdateButtons();
    if (OnEnterPage)
        OnEnterPage(Pages, Pages->ActivePage(), wdForward);
    UpdateProgress();
}

TTabSheet* TQuorWizardForm::FindNextPage(TWizardDirection direction) const
{
    CheckPages(false);
    // Hidden and disabled pages are stepped over. With page 1 of 0 to 3 disabled, forward from 0
    // gives 2 and backward from 2 gives 0; running off either end gives null.
    const int step = direction == wdForward ? 1 : -1;
    for (int i = Pages->ActivePageIndex() + step; i >= 0 && i < Pages->PageCount(); i += step) {
        TTabSheet* p = Pages->Page(i);
        if (p->TabVisible() && p->Enabled())
            return p;
    }
    return nullptr;
}

int TQuorWizardForm::CountEnabledPages(TTabSheet* page) const
{
    CheckPages(false);
    // Counts the enabled pages in front of the given one. Null matches no page, so the loop runs
    // to the end and counts them all.
    int n = 0;
    for (int i = 0; i < Pages->PageCount() && Pages->Page(i) != page; ++i)
        if (Pages->Page(i)->Enabled())
            ++n;
    return n;
}

void TQuorWizardForm::ChangePage(TWizardDirection direction)
{
    CheckPages(true);
    // Only Next on the last page finishes; Back with no earlier page has nowhere to go.
    if (direction == wdBackward && !FindNextPage(wdBackward))
        return;
    // The destructor clears the flag on every way out, also when a handler throws; otherwise the
    // tabs would stay open to direct switching.
    struct ChangingFlag {
        bool& flag;
        explicit ChangingFlag(bool& f) : flag(f) { flag = true; }
        ~ChangingFlag() { flag = false; }
    } changing(m_changingPage);

    bool allow = true;
    if (OnExitPage)
        OnExitPage(Pages, Pages->ActivePage(), direction, allow);
    if (!allow)
        return;
    // The search comes after the exit handler, so by enabling, disabling or hiding pages the
    // handler can decide where the move leads.
    TTabSheet* next = FindNextPage(direction);
    if (!next) {
        SetModalResult(mrOk);
        return;
    }
    Pages->SetActivePage(next);
    UpdateButtons();
    if (OnEnterPage)
        OnEnterPage(Pages, next, direction);
    UpdateProgress();
}

void TQuorWizardForm::FitTitle()
{
    // A title longer than its place is drawn smaller, down to two thirds of its size, so
    // that it shows whole.
    plat::FontSpec font = m_title->Font();
    // Starting again from the full size lets a short title grow back after a long one. From 19 the
    // loop goes down to 12 at most, as 12 * 3 = 36 is the first value not above 38. The one-pixel
    // canvas serves only for measuring.
    font.height = m_titleHeight;
    plat::PixelBuffer scratch(1, 1);
    plat::Canvas c(scratch.View());
    for (;;) {
        c.Font = font;
        if (font.height * 3 <= m_titleHeight * 2 || c.TextWidth(m_title->Caption()) <= m_title->Width())
            break;
        --font.height;
    }
    m_title->SetFont(font);
}

void TQuorWizardForm::UpdateButtons()
{
    CheckPages(true);
    if (!m_layoutBuilt)
        return;
    // Captions and enabled states are set afresh for every page, so what an enter handler changes
    // on the buttons lasts until the next move.
    if (FindNextPage(wdForward))
        SetNextButtonNext();
    else
        SetNextButtonFinish();
    SetCancelButtonCancel();
    TTabSheet* page = Pages->ActivePage();
    m_back->SetEnabled(FindNextPage(wdBackward) != nullptr);
    m_cancel->SetEnabled(true);
    m_help->SetEnabled(page->HelpContext != 0 || Pages->HelpContext != 0);
    m_title->SetCaption(page->Caption());
    FitTitle();
    if (Images && m_image) {
        // Without a handler the first picture is shown. An index outside the list leaves the
        // previous picture standing.
        int index = 0;
        if (OnImageRequest)
            OnImageRequest(Pages, page, index);
        if (index >= 0 && index < static_cast<int>(Images->size())) {
            TBitmap picture = (*Images)[static_cast<std::size_t>(index)];
            m_image->Picture = plat::PixelBuffer(picture.Width(), picture.Height(), 4);
            plat::Canvas c(m_image->Picture.View());
            c.BrushColor = Color();
            c.FillRect({0, 0, picture.Width(), picture.Height()});
            c.CopyRect({0, 0, picture.Width(), picture.Height()}, picture.Pixels().View(),
                       {0, 0, picture.Width(), picture.Height()});
            m_image->Repaint();
        }
    }
}

void TQuorWizardForm::UpdateProgress()
{
    CheckPages(true);
    if (!m_progress)
        return;
    // The maximum goes first, because it starts at 0 and a position of 1 would lie beyond it. On
    // the third of five enabled pages the bar stands at 3 of 5.
    m_progress->SetMax(CountEnabledPages(nullptr));
    m_progress->SetPosition(CountEnabledPages(Pages->ActivePage()) + 1);
}

void TQuorWizardForm::BackClick()
{
    ChangePage(wdBackward);
}

void TQuorWizardForm::NextClick()
{
    ChangePage(wdForward);
}

void TQuorWizardForm::CancelClick()
{
    // A handler replaces the default entirely: the form then stays open unless the handler ends
    // it.
    if (OnCancelClick)
        OnCancelClick(m_cancel);
    else
        SetModalResult(mrCancel);
}

void TQuorWizardForm::FrameClose()
{
    // The frame's close box counts as a click on Cancel, so a disabled Cancel button also blocks
    // closing. Only before the buttons exist does the inherited behaviour apply.
    if (m_cancel && m_cancel->Enabled())
        CancelClick();
    else if (!m_cancel)
        TQuorForm::FrameClose();
}

void TQuorWizardForm::HelpClick()
{
    if (OnHelpClick) {
        OnHelpClick(m_help);
        return;
    }
    if (!Pages || !Pages->ActivePage())
        return;
    // The page's own help context goes before that of the page control.
    const int context = Pages->ActivePage()->HelpContext != 0 ? Pages->ActivePage()->HelpContext : Pages->HelpContext;
    Application().HelpContext(context);
}

void TQuorWizardForm::SetCancelButtonCancel()
{
    if (!m_cancel)
        return;
    m_cancel->SetKind("QK_CANCEL");
    m_cancel->Cancel = true;
    // The button must not end the dialog by itself, as CancelClick decides that. Setting this
    // after SetKind makes it hold whatever the kind brings along.
    m_cancel->ModalResult = mrNone;
}

void TQuorWizardForm::SetCancelButtonClose()
{
    if (!m_cancel)
        return;
    // Lasts until the next UpdateButtons, which puts Cancel back.
    m_cancel->SetKind("QK_CLOSE");
    m_cancel->Cancel = true;
    m_cancel->ModalResult = mrNone;
}

void TQuorWizardForm::SetNextButtonNext()
{
    if (!m_next)
        return;
    m_next->SetKind("QK_RIGHT");
    m_next->SetDefault(true);
    m_next->ModalResult = mrNone;
}

void TQuorWizardForm::SetNextButtonFinish()
{
    if (!m_next)
        return;
    m_next->SetKind("QK_OK");
    // Set after the kind, so that this caption is the one that stays.
    m_next->SetCaption("Voltooien");
    m_next->SetDefault(true);
    // No result of its own here either: the last step must pass through ChangePage, where the exit
    // handler can still refuse it.
    m_next->ModalResult = mrNone;
}

void TQuorWizardForm::KeyDown(int& key, unsigned shift)
{
    // Going through Click with a check on Enabled gives the keys the same limits as the mouse. The
    // key is passed on to the inherited method afterwards, unchanged.
    if (key == VK_PRIOR && m_back && m_back->Enabled())
        m_back->Click();
    else if (key == VK_NEXT && m_next && m_next->Enabled())
        m_next->Click();
    TQuorForm::KeyDown(key, shift);
}

} // namespace dsk
