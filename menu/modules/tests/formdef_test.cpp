/*
 * Checks how the definitions in Forms.ini and FormsA.ini change the controls of a form. The
 * fixture writes both files, then starts the menu manager; make_form builds a form with one
 * control of each tested kind, all with the same design values, and has the manager's form
 * definition module apply the section named after the form's class. The tests then tell apart
 * values from the section, values from [Default] and design values left alone. A last test,
 * without the fixture, covers the conversion between font styles and text.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "menu/gamemenuutils.hpp"
#include "menu/gdipanel.hpp"
#include "menu/menumanager.hpp"
#include "menufolder.hpp"
#include "plat/gui.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
using plat::gui::TComponent;

// A control of any row of the definition table.
class DefControl : public plat::gui::TWinControl, public IFormDefinable {
public:
    // The bounds and the font are values that the INI files do not use, so a property the
    // definition left alone can be recognised. The form must be a TWinControl, as the cast to the
    // parent is not checked.
    DefControl(TComponent* form, const char* name, TFormDefKind kind) : TWinControl(form), m_kind(kind)
    {
        SetName(name);
        SetParent(static_cast<plat::gui::TWinControl*>(form));
        SetBounds(1, 2, 30, 40);
        font = {"Design", 9, 0x123456, fsItalic};
    }
    // The kind decides which keys apply to the control. The setters below store what they are
    // given unchanged, so the tests see exactly what was passed in.
    TFormDefKind FormDefKind() const override { return m_kind; }
    std::string DefCaption() const override { return caption; }
    void SetDefCaption(const std::string& c) override { caption = c; }
    bool DefAntiAliased() const override { return antiAliased; }
    void SetDefAntiAliased(bool a) override { antiAliased = a; }
    TFontDef DefFont() const override { return font; }
    void SetDefFont(const TFontDef& f) override { font = f; }
    // This is the name of a text, so the tests can tell a caption that was translated from one
    // that was not touched.
    std::string caption = "lt_cancel";
    bool antiAliased = false;
    TFontDef font;

private:
    TFormDefKind m_kind;
};

// Gives each instantiation its own class name, which selects the INI section: kTestForm leads to
// [TFrmTest].
template <const char* FormClass>
class NamedForm : public TGDIForm {
public:
    explicit NamedForm(TComponent* owner) : TGDIForm(owner) {}
    const char* ClassName() const override { return FormClass; }
};
// Named arrays are needed because a string literal cannot be used directly as a template argument.
constexpr char kTestForm[] = "TFrmTest";
constexpr char kSecondForm[] = "TFrmSecond";
// Neither of the INI files written in SetUp has a section for this class.
constexpr char kBareForm[] = "TFrmBare";

class FormDef : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy comes before the test's own INI files are written, so it cannot replace them.
        menutest::copy_menu_data(dir.path());
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        // Some keys are there to be ignored: btn.Width, radio.FontStyles, bar.Width and the
        // captions of the edit and the graphic. The tests check that these properties keep their
        // design values.
        testsupport::write_text("Forms.ini",
                                "[Default]\r\nFontName=Tandrel\r\nFontColor=255\r\nColWidth3=7\r\nCaption=LT_OK\r\n"
                                "[TFrmTest]\r\n"
                                "lbl.Caption=lt_ok\r\nlbl.FontStyles=fsUnderline;fsBold\r\nlbl.FontHeight=20\r\n"
                                "lbl.Left=10\r\nlbl.Top=11\r\nlbl.Width=12\r\nlbl.Height=13\r\nlbl.AntiAliased=0\r\n"
                                "btn.Caption=Plain text\r\nbtn.Left=100\r\nbtn.Top=110\r\nbtn.Width=999\r\n"
                                "radio.Caption=LT_YES\r\nradio.FontStyles=fsBold\r\n"
                                "check.Left=5\r\n"
                                "pnl.Caption=LT_SOUND\r\npnl.Width=300\r\npnl.Height=200\r\n"
                                "edit.FontStyles=xfsItalicfsStrikeOutx\r\nedit.FontName=Arial\r\nedit.Left=70\r\n"
                                "edit.Caption=LT_NO\r\n"
                                "graphic.Left=50\r\ngraphic.Caption=LT_NO\r\n"
                                "slider.Top=60\r\ncombo.Top=61\r\nbar.Top=62\r\nbar.Width=500\r\n");
        testsupport::write_text("FormsA.ini", "[TFrmSecond]\r\nbtn.Caption=LT_NO\r\nbtn.Left=33\r\n");
        menutest::start_manager(manager);
    }
    void TearDown() override
    {
        // The manager is stopped while the application and its forms still exist.
        menutest::stop_manager(manager);
        plat::gui::FreeApplication();
    }
    // Expected captions come from the running manager, so the tests do not depend on the wording
    // of the texts.
    std::string text(TLanguageText id) const { return manager->TranslationModule()->Text(id); }
    // Creates the form, adds the controls and then applies the definition. The map it returns has
    // no "pnl" entry, because the real panel is kept in the panel member; asking the map for it
    // would insert a null pointer.
    template <const char* Name>
    std::map<std::string, DefControl*> make_form()
    {
        auto* f = plat::gui::Application().CreateForm<NamedForm<Name>>();
        // The names are the prefixes of the INI keys: "lbl" takes lbl.Caption, lbl.Left and so on.
        const std::pair<const char*, TFormDefKind> rows[] = {
            {"lbl", TFormDefKind::Label},         {"btn", TFormDefKind::Button},
            {"radio", TFormDefKind::RadioButton}, {"check", TFormDefKind::CheckBox},
            {"pnl", TFormDefKind::Panel},         {"edit", TFormDefKind::Edit},
            {"graphic", TFormDefKind::Graphic},   {"slider", TFormDefKind::Slider},
            {"combo", TFormDefKind::ComboBox},    {"bar", TFormDefKind::MultiProgressBar},
        };
        std::map<std::string, DefControl*> c;
        for (const auto& [name, kind] : rows) {
            if (kind != TFormDefKind::Panel) {
                c[name] = new DefControl(f, name, kind);
                continue;
            }
            // The panel's row with the real panel.
            panel = new TGDIPanel(f);
            panel->SetName(name);
            panel->SetParent(f);
            // Same bounds and caption as the DefControl rows, so the panel can be checked against
            // the same design values.
            panel->SetBounds(1, 2, 30, 40);
            panel->SetCaption("lt_cancel");
        }
        // Comes after the loop, since the controls must already be on the form with their names
        // set.
        manager->FormDefModule()->ApplyFormDefinition(*f);
        return c;
    }
    testsupport::ScratchDir dir;
    std::unique_ptr<TMenuManager> manager;
    // Each make_form call replaces it, so after two forms it is the panel of the second.
    TGDIPanel* panel = nullptr; // the last form's
};

TEST_F(FormDef, EveryRowTakesItsKeys)
{
    auto c = make_form<kTestForm>();
    using plat::gui::TRect;
    auto bounds = [](const plat::gui::TControl* d) {
        return std::array<int, 4>{d->Left(), d->Top(), d->Width(), d->Height()};
    };
    // Label: hint font first, then styles in any order, the [Default] face and colour.
    EXPECT_EQ(c["lbl"]->caption, text(LT_OK));
    // Height 20 and the two styles come from the section, face and colour 255 from [Default]. The
    // design font's italic is gone, so styles are replaced and not added to.
    EXPECT_EQ(c["lbl"]->font, (TFontDef{"Tandrel", 20, 255, fsBold | fsUnderline}));
    EXPECT_FALSE(c["lbl"]->antiAliased);
    EXPECT_EQ(bounds(c["lbl"]), (std::array<int, 4>{10, 11, 12, 13}));
    // Button: caption as written, anti-aliased by default, position but not size.
    EXPECT_EQ(c["btn"]->caption, "Plain text");
    // The control starts with false and the section has no such key, so the definition itself
    // turned this on.
    EXPECT_TRUE(c["btn"]->antiAliased);
    // Left and Top are taken, but the 999 given as width is not: the size stays at 30 by 40.
    EXPECT_EQ(bounds(c["btn"]), (std::array<int, 4>{100, 110, 30, 40}));
    EXPECT_EQ(c["radio"]->caption, text(LT_YES));
    EXPECT_EQ(c["radio"]->font.Styles, fsItalic); // buttons keep their font
    // A design-time caption that names a text is translated when Forms.ini has none.
    EXPECT_EQ(c["check"]->caption, text(LT_CANCEL));
    // Just Left is given, and the other three keep their design values one by one.
    EXPECT_EQ(bounds(c["check"]), (std::array<int, 4>{5, 2, 30, 40}));
    EXPECT_EQ(panel->Caption(), text(LT_SOUND));
    EXPECT_FALSE(panel->DefAntiAliased());
    // A panel does take its size. The section gives it no position, so that stays at 1, 2.
    EXPECT_EQ(bounds(panel), (std::array<int, 4>{1, 2, 300, 200}));
    // Edit: hint font, styles found inside other words, window-text colour, no caption.
    EXPECT_EQ(c["edit"]->font, (TFontDef{"Arial", ScreenHintFont().Height, 0, fsItalic | fsStrikeOut}));
    // Neither the LT_NO of the section nor a translation of the design caption reaches an edit.
    EXPECT_EQ(c["edit"]->caption, "lt_cancel");
    EXPECT_EQ(c["edit"]->Left(), 70);
    EXPECT_EQ(c["graphic"]->caption, "lt_cancel");
    EXPECT_EQ(c["graphic"]->Left(), 50);
    EXPECT_EQ(c["slider"]->Top(), 60);
    EXPECT_EQ(c["combo"]->Top(), 61);
    EXPECT_EQ(bounds(c["bar"]), (std::array<int, 4>{1, 62, 30, 40}));
    // [Default] is taken as written (the texts were not loaded yet).
    EXPECT_EQ(manager->FormDefModule()->Defaults().Caption, "LT_OK");
    // The number in the key ColWidth3 is the array index. Index 4 has no key and shows the
    // built-in width of 100, as the colour below shows its own built-in value.
    EXPECT_EQ(manager->FormDefModule()->Defaults().ColWidth[3], 7);
    EXPECT_EQ(manager->FormDefModule()->Defaults().ColWidth[4], 100);
    EXPECT_EQ(manager->FormDefModule()->Defaults().DisabledFontColor, 0xC0C0C0u);
}

TEST_F(FormDef, ASectionOfTheNextFileAndAFormWithoutOne)
{
    auto second = make_form<kSecondForm>();
    EXPECT_EQ(second["btn"]->caption, text(LT_NO));
    EXPECT_EQ(second["btn"]->Left(), 33);
    auto bare = make_form<kBareForm>();
    // With no section, position and size stay as designed, since [Default] holds none here.
    for (const char* name : {"btn", "slider", "graphic"}) {
        EXPECT_EQ(bare[name]->Left(), 1) << name;
        EXPECT_EQ(bare[name]->Width(), 30) << name;
    }
    EXPECT_EQ(panel->Left(), 1);
    EXPECT_EQ(panel->Width(), 30);
    // A design caption that names a text is shown translated.
    EXPECT_EQ(panel->Caption(), text(LT_CANCEL));
    // The design caption counts here and not the LT_OK that [Default] gives as Caption.
    EXPECT_EQ(bare["btn"]->caption, text(LT_CANCEL));
    EXPECT_TRUE(bare["btn"]->antiAliased);
    // Labels and edits still take the hint font with the [Default] face, no styles.
    EXPECT_EQ(bare["lbl"]->font, (TFontDef{"Tandrel", ScreenHintFont().Height, 255, 0}));
    EXPECT_EQ(bare["edit"]->font, (TFontDef{"Tandrel", ScreenHintFont().Height, 0, 0}));
}

// Style names are searched for inside the text, so order and separators do not matter. A word
// without the fs prefix, such as "bold", gives no style.
TEST(FontStyles, TextAndBack)
{
    EXPECT_EQ(StylesFromText("fsUnderline fsBold"), fsBold | fsUnderline);
    EXPECT_EQ(StylesFromText("[fsStrikeOut|fsItalic]"), fsItalic | fsStrikeOut);
    EXPECT_EQ(StylesFromText("bold"), 0u);
    // The names come out in a fixed order, separated by commas, whatever order the flags were
    // combined in.
    EXPECT_EQ(TextFromStyles(fsStrikeOut | fsBold | fsUnderline), "fsBold,fsUnderline,fsStrikeOut");
    EXPECT_EQ(TextFromStyles(0), "");
}

} // namespace
