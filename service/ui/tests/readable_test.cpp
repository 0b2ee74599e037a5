// Every window of the tool shows its texts whole: each label's text fits the box it is
// drawn in and that box lies inside its parent, and each button's caption (push buttons,
// the wizards' glyph buttons, speed buttons) shows whole beside its glyph inside the
// button's frame, with every text a window takes on (the wizards' page titles and buttons,
// the texts set as pages are entered, each contact option's lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "desktop/appobj.hpp"
#include "desktop/formclasses.hpp"
#include "desktop/quorbutton2.hpp"
#include "desktop/quorbuttons.hpp"
#include "plat/canvas.hpp"
#include "service/aboutform.hpp"
#include "service/downloadform.hpp"
#include "service/enews.hpp"
#include "service/mailserverform.hpp"
#include "service/mainform.hpp"
#include "service/onlineupdate.hpp"
#include "service/problemsolverform.hpp"
#include "support.hpp"

namespace {

// "Form.label: text" for each label whose text does not show whole now.
void CheckLabels(const dsk::TComponent* owner, const std::string& form, std::vector<std::string>& cut)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        const dsk::TComponent* component = owner->Component(i);
        CheckLabels(component, form, cut);
        const auto* l = dynamic_cast<const dsk::TLabel*>(component);
        if (!l || l->Caption().empty())
            continue;
        plat::PixelBuffer scratch(1, 1);
        plat::Canvas c(scratch.View());
        c.Font = l->Font();
        plat::PixRect need{0, 0, l->Width(), 0};
        c.DrawText(l->Caption(), need, plat::DT_CALCRECT | (l->WordWrap() ? plat::DT_WORDBREAK : plat::DT_SINGLELINE));
        const dsk::TWinControl* parent = l->Parent();
        const bool fits = need.Width() <= l->Width() && need.Height() <= l->Height();
        const bool inside = !parent || (l->Left() >= 0 && l->Top() >= 0 &&
                                        l->Left() + std::min(need.Width(), l->Width()) <= parent->ClientWidth() &&
                                        l->Top() + std::min(need.Height(), l->Height()) <= parent->ClientHeight());
        if (!fits || !inside)
            cut.push_back(form + "." + (l->Name().empty() ? std::string("(label)") : l->Name()) + ": " + l->Caption() +
                          " (" + std::to_string(need.Width()) + "x" + std::to_string(need.Height()) + " in " +
                          std::to_string(l->Width()) + "x" + std::to_string(l->Height()) + ")");
    }
}

// "Form.button: caption" for each push button whose glyph and caption do not fit inside its
// frame as it paints them (the raised frame, and the focus lines a focused or default
// button draws inside it).
void CheckButtons(dsk::TComponent* owner, const std::string& form, std::vector<std::string>& cut)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        dsk::TComponent* component = owner->Component(i);
        CheckButtons(component, form, cut);
        auto* b = dynamic_cast<dsk::TQuorButton*>(component);
        if (!b || b->Caption().empty())
            continue;
        plat::PixelBuffer scratch(1, 1);
        plat::Canvas c(scratch.View());
        c.Font = b->Font();
        const plat::PixRect inside{3, 2, b->Width() - 3, b->Height() - 2};
        plat::PixRect text{0, 0, inside.Width(), 0};
        c.DrawText(b->Caption(), text, plat::DT_CALCRECT);
        const int gw = b->Glyph().Empty() ? 0 : b->Glyph().Width() / std::max(1, b->NumGlyphs());
        const int gh = b->Glyph().Empty() ? 0 : b->Glyph().Height();
        const dsk::TGlyphLayout l =
            dsk::LayoutGlyph(inside, 0, 0, gw, gh, text, b->Layout(), b->Margin(), b->Spacing());
        const bool fits = l.TextBounds.left >= inside.left && l.TextBounds.right <= inside.right &&
                          l.TextBounds.top >= inside.top && l.TextBounds.bottom <= inside.bottom &&
                          l.GlyphX >= inside.left && l.GlyphX + gw <= inside.right;
        if (!fits)
            cut.push_back(form + "." + (b->Name().empty() ? std::string("(button)") : b->Name()) + ": " + b->Caption() +
                          " (glyph " + std::to_string(gw) + ", text " + std::to_string(text.Width()) + "x" +
                          std::to_string(text.Height()) + " in " + std::to_string(b->Width()) + "x" +
                          std::to_string(b->Height()) + ")");
    }
}

void AddOnce(std::vector<std::string>& list, const std::string& text)
{
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

// Where a control's caption shows: the pixels a change of the caption's colour changes
// (found with the control enabled: a disabled caption is embossed in fixed colours).
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
    int Width() const { return Empty() ? 0 : right - left; }
    int Height() const { return Empty() ? 0 : bottom - top; }
};

Ink CaptionInk(dsk::TControl* c)
{
    const plat::FontSpec font = c->Font();
    const bool enabled = c->Enabled();
    c->SetEnabled(true);
    plat::FontSpec coloured = font;
    coloured.color = plat::TColor(0x0000FF);
    c->SetFont(coloured);
    const dsk::TGrab red = c->Grab();
    coloured.color = plat::TColor(0x00FF00);
    c->SetFont(coloured);
    const dsk::TGrab green = c->Grab();
    c->SetFont(font);
    c->SetEnabled(enabled);
    Ink ink;
    for (int y = 0; y < std::min(red.Height, green.Height); ++y)
        for (int x = 0; x < std::min(red.Width, green.Width); ++x)
            if (red.At(x, y) != green.At(x, y)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// "Form.button: caption" for each shown button of the tool's kinds (push buttons, the
// wizards' glyph buttons, speed buttons) whose caption the screen does not show whole:
// its pixels must lie inside the frame (two pixels in from every edge) and span what the
// same button shows when it is wide enough for it.
void CheckButtonCaptions(dsk::TComponent* owner, const std::string& form, std::vector<std::string>& cut)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        dsk::TComponent* component = owner->Component(i);
        CheckButtonCaptions(component, form, cut);
        auto* c = dynamic_cast<dsk::TControl*>(component);
        auto* speed = dynamic_cast<dsk::TQuorSpeedButton*>(component);
        const bool button = dynamic_cast<dsk::TQuorButton*>(component) || dynamic_cast<dsk::TQuorButton2*>(component) ||
                            (speed && speed->ShowCaption());
        if (!button || c->Caption().empty() || !c->Showing())
            continue;
        const Ink shown = CaptionInk(c);
        const int width = c->Width();
        c->SetWidth(width + 400);
        const Ink whole = CaptionInk(c);
        c->SetWidth(width);
        const bool inside = !shown.Empty() && shown.left >= 2 && shown.top >= 2 && shown.right <= c->Width() - 2 &&
                            shown.bottom <= c->Height() - 2;
        if (!inside || shown.Width() < whole.Width() - 1 || shown.Height() < whole.Height())
            AddOnce(cut, form + "." + (c->Name().empty() ? std::string("(button)") : c->Name()) + ": " + c->Caption() +
                             " (" + c->ClassName() + ", caption " + std::to_string(shown.Width()) + "x" +
                             std::to_string(shown.Height()) + " at " + std::to_string(shown.left) + "," +
                             std::to_string(shown.top) + " of " + std::to_string(whole.Width()) + "x" +
                             std::to_string(whole.Height()) + " in " + std::to_string(c->Width()) + "x" +
                             std::to_string(c->Height()) + ")");
    }
}

class Readable : public servicestest::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        svc::RegisterMakerProductTables();
        svc::RegisterProblemSolverForm();
        svc::RegisterOnlineForms();
    }
    // Shows the form, lets `walk` bring it through its states (checking after each) and
    // frees it.
    void Check(dsk::TCustomForm* f, const std::function<void(const std::function<void()>&)>& walk = nullptr)
    {
        f->Show();
        dsk::Application().ProcessMessages();
        const auto check = [&] {
            dsk::Application().ProcessMessages();
            CheckLabels(f, f->ClassName(), cut);
            CheckButtons(f, f->ClassName(), cut);
            CheckButtonCaptions(f, f->ClassName(), cut);
        };
        check();
        if (walk)
            walk(check);
        f->Hide();
        dsk::TObject::Free(f);
    }
    std::vector<std::string> cut;
};

TEST_F(Readable, EveryTextOfTheToolsWindowsShowsWhole)
{
    // The wizards: every page with its title, and the texts entering a page sets.
    auto* solver =
        dynamic_cast<svc::TfrmProblemSolver*>(dsk::CreateFormByClassName("TfrmProblemSolver", &dsk::Application()));
    ASSERT_NE(solver, nullptr);
    Check(solver, [&](const std::function<void()>& check) {
        for (int i = 0; i < solver->pageProblemSolver->PageCount(); ++i) {
            dsk::TTabSheet* page = solver->pageProblemSolver->Page(i);
            page->SetEnabled(true);
            solver->pageProblemSolver->SetActivePage(page);
            solver->UpdateButtons();
            if (page == solver->TabHelpdeskReport)
                for (dsk::TRadioButton* option : {solver->optContactEmail, solver->optContactMail,
                                                  solver->optContactFax, solver->optContactTelephone}) {
                    option->SetChecked(true);
                    solver->FormEnterPage(solver->pageProblemSolver, page, dsk::wdForward);
                    check();
                }
            else
                solver->FormEnterPage(solver->pageProblemSolver, page, dsk::wdForward);
            check();
        }
    });
    auto* update = new svc::TfrmOnlineUpdate(&dsk::Application());
    Check(update, [&](const std::function<void()>& check) {
        for (int i = 0; i < update->pgcPages->PageCount(); ++i) {
            update->pgcPages->SetActivePage(update->pgcPages->Page(i));
            update->UpdateButtons();
            check();
        }
    });
    // The dialogs.
    Check(new svc::TfrmENews(&dsk::Application()));
    Check(new svc::TfrmAddressChange(&dsk::Application()));
    Check(new svc::TfrmMailserver(&dsk::Application()));
    Check(new svc::TfrmAbout(&dsk::Application()));
    Check(new svc::TfrmHelpdeskFiles(&dsk::Application()));
    Check(new svc::TfrmUnknownApp(&dsk::Application()));
    Check(new svc::TfrmOnlineUpdateDownload(&dsk::Application()));
    Check(new svc::TfrmEnewsDownload(&dsk::Application()));
    EXPECT_TRUE(cut.empty()) << [&] {
        std::string all;
        for (const std::string& c : cut)
            all += c + "\n";
        return all;
    }();
}

// The main window makes the tool's model itself: the fixture's goes first.
class ReadableMainWindow : public Readable {
protected:
    void SetUp() override
    {
        Readable::SetUp();
        for (int i = dsk::GLOBAL_APP().GetModelCount() - 1; i >= 0; --i)
            if (dsk::GLOBAL_APP().GetModelByNum(i)->Name() == "Quor-Service")
                dsk::TObject::Free(dsk::GLOBAL_APP().GetModelByNum(i));
    }
};

TEST_F(ReadableMainWindow, ItsTextsShowWhole)
{
    Check(new svc::TfrmMain(&dsk::Application(), {}));
    EXPECT_TRUE(cut.empty()) << [&] {
        std::string all;
        for (const std::string& c : cut)
            all += c + "\n";
        return all;
    }();
}

} // namespace
