/*
 * Checks how the menu gets its texts from Language.ini, from the loaded section to the messages
 * for incomplete files. The fixture tests write such a file into a scratch folder before starting
 * a manager, because the translation module reads it during the start. Results are read from the
 * module, the application title and LanguageTextSource(), the last two being process-wide. The
 * final test starts no manager and compares the languages of the generated file with each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "menu/apptitle.hpp"
#include "menu/format.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/inifiles.hpp"
#include "menu/menumanager.hpp"
#include "menufolder.hpp"
#include "plat/crt.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;

// Language.ini with every text "<name> text", some overridden, and keys left out.
std::string language_ini(const std::string& code, const std::map<std::string, std::string>& texts,
                         const std::set<std::string>& missing = {})
{
    std::string s = "[General]\r\nLanguage=" + code + "\r\n\r\n[Text_" + code + "]\r\n";
    for (int i = 0; i < kLanguageTextCount; ++i) {
        const std::string name(LanguageTextName(static_cast<TLanguageText>(i)));
        // A missing name gets no line at all, which is an error at the start, while an override of
        // "" writes "NAME=" and is accepted.
        if (missing.count(name))
            continue;
        const auto t = texts.find(name);
        s += name + "=" + (t != texts.end() ? t->second : name + " text") + "\r\n";
    }
    return s;
}

class Translation : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        menutest::copy_menu_data(dir.path());
    }
    void TearDown() override
    {
        menutest::end_manager_quietly(manager);
        // The title is global and outlives the manager, so it is cleared for the next test.
        SetAppTitle("");
    }
    void start() { menutest::start_manager(manager); }
    testsupport::ScratchDir dir;
    std::unique_ptr<TMenuManager> manager;
};

TEST_F(Translation, LoadsTheLanguagesSectionAndSetsTheTitle)
{
    testsupport::write_text("Language.ini", language_ini("EN", {{"LT_APPTITLE", "My Racer"},
                                                                {"LT_MSG_QUIT", "Really\\nquit?"},
                                                                {"LT_QR_DUEL", "Duel"},
                                                                {"LT_CB_HOLLAND", "Holland"}}));
    start();
    TTranslationModule* t = manager->TranslationModule();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Count(), 408);
    EXPECT_EQ(t->Text(LT_MSG_QUIT), "Really\r\nquit?");
    EXPECT_EQ(t->Text(LT_KEY_CAPITAL), "LT_KEY_CAPITAL text");
    EXPECT_EQ(AppTitle(), "My Racer");
    EXPECT_EQ(t->GetRaceTypeText(QR_DUEL), "Duel");
    // Every text name has a value in this file, so an empty answer means that the module has no
    // text for the code. Codes out of range such as -1 get the same answer.
    EXPECT_EQ(t->GetRaceTypeText(QR_CHASE), "");
    EXPECT_EQ(t->GetRaceTypeText(-1), "");
    EXPECT_EQ(t->GetClubText(CB_HOLLAND), "Holland");
    EXPECT_EQ(t->GetClubText(8), "");
    EXPECT_EQ(t->GetCarTypeText(CT_DOWNLOADED), "LT_CC_EXTRA text");
    EXPECT_EQ(t->GetCarTypeDescription(CT_ATV), "LT_CD_ATV text");
    EXPECT_EQ(t->GetCarTypeDescription(4), "");
    // The form definitions see text names through the module.
    ASSERT_TRUE(LanguageTextSource());
    // Names match in any letter case, and nullopt keeps an unknown name apart from a text that is
    // empty.
    EXPECT_EQ(LanguageTextSource()("lt_qr_duel"), std::optional<std::string>("Duel"));
    EXPECT_EQ(LanguageTextSource()("LT_NOSUCH"), std::nullopt);
    menutest::stop_manager(manager);
    // The source reads from the module, so it has to go when the module does.
    EXPECT_FALSE(LanguageTextSource());
}

TEST_F(Translation, EmptyTitleTextGivesTheProductNameAndVersion)
{
    testsupport::write_text("Language.ini", language_ini("NL", {{"LT_APPTITLE", ""}}));
    start();
    EXPECT_EQ(AppTitle(), "Velorne Racer " + GameMenuUtils::GetVersionString());
}

TEST_F(Translation, MenuManagerCreatesSixteenModulesInOrder)
{
    testsupport::write_text("Language.ini", language_ini("EN", {}));
    start();
    EXPECT_EQ(manager->GetCount(), 16);
    const TModule* inOrder[] = {
        manager->HelpModule(),      manager->FormDefModule(),       manager->CarInfoModule(),
        manager->ClubInfoModule(),  manager->TrackInfoModule(),     manager->DatabaseModule(),
        manager->DisplayModule(),   manager->GameInterfaceModule(), manager->GraphicsModule(),
        manager->ScanCodesModule(), manager->SoundModule(),         manager->TranslationModule(),
        manager->WizardModule(),    manager->XVGAModule(),          manager->DirectXInfoModule(),
        manager->ScoresModule(),
    };
    // Comparing addresses ties each accessor to its place, for example SoundModule() to index 10
    // and TranslationModule() to 11; a module put in earlier shifts the ones behind it.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(manager->GetModule(i), inOrder[i]) << i;
}

TEST_F(Translation, MissingPiecesStopTheStartNamingThem)
{
    const std::string file = (dir.path() / "Language.ini").string();
    const struct {
        std::string content;
        std::string text;
    } cases[] = {
        {"", "\"" + file + "\", [General], Identifier \"Language\" does not exist!"},
        {language_ini("EN", {}, {"LT_OK"}), "\"" + file + "\", [Text_EN], Identifier \"LT_OK\" does not exist!"},
        {"[General]\r\nLanguage=DE\r\n[Text_EN]\r\nLT_APPTITLE=x\r\n",
         "\"" + file + "\", Section [Text_DE] does not exist!"},
        {"[Other]\r\nx=1\r\n", "\"" + file + "\", Section [General] does not exist!"},
    };
    for (const auto& c : cases) {
        // Empty content stands for no file, which is reported as a missing identifier and not as a
        // missing section.
        if (c.content.empty())
            std::filesystem::remove("Language.ini");
        else
            testsupport::write_text("Language.ini", c.content);
        // Held in the fixture before Start() so that a manager whose start raised can still be
        // stopped below and replaced in the next round.
        manager = std::make_unique<TMenuManager>();
        try {
            manager->Start();
            ADD_FAILURE() << c.text;
        } catch (const dsk::EAssertionFailed& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        menutest::stop_manager(manager);
    }
}

} // namespace

namespace {

TEST(GeneratedLanguageIni, EveryLanguageHoldsEveryTextWithTheEnglishPlaceholders)
{
    const std::string file = (testsupport::product_dir() / "Menu" / "Language.ini").string();
    menu::TSafeIniFile ini(file);
    EXPECT_EQ(ini.ReadString("General", "Language", ""), "EN");
    // The placeholders of a text, in order ("%s", "%d", ...).
    auto placeholders = [](const std::string& t) {
        std::string p;
        // Stopping one short of the end keeps two characters for substr, so a lone % at the end is
        // ignored. The extra step skips the second character: "%s of %d" gives "%s%d", and "%%"
        // counts once.
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i] == '%')
                p += t.substr(i, 2), ++i;
        return p;
    };
    std::vector<std::string> english;
    for (int i = 0; i < menu::kLanguageTextCount; ++i)
        english.push_back(ini.ReadString("Text_EN", std::string(menu::LanguageTextName(menu::TLanguageText(i))), ""));
    for (const char* code : {"NL", "EN", "DE", "FR", "ES", "IT"}) {
        const std::string section = std::string("Text_") + code;
        const auto keys = ini.ReadSection(section);
        ASSERT_EQ(keys.size(), 408u) << section;
        for (int i = 0; i < menu::kLanguageTextCount; ++i) {
            EXPECT_TRUE(
                plat::iequals(keys[static_cast<std::size_t>(i)], menu::LanguageTextName(menu::TLanguageText(i))));
            const std::string text = ini.ReadString(section, keys[static_cast<std::size_t>(i)], "");
            // Arguments are filled in by position, so a translation that swaps %s and %d would get
            // the wrong kinds.
            EXPECT_EQ(placeholders(text), placeholders(english[static_cast<std::size_t>(i)])) << section << " " << i;
        }
    }
    const std::string deleteText = ini.ReadMultiLineString("Text_EN", "LT_MSG_DELETE");
    EXPECT_EQ(placeholders(deleteText), "%s%s");
    EXPECT_EQ(menu::Format(deleteText, {"Ann", "Ann"}).find("%"), std::string::npos);
    // One argument for two placeholders raises an error instead of leaving a gap.
    EXPECT_THROW(menu::Format(deleteText, {"Ann"}), dsk::EAssertionFailed);
    EXPECT_NO_THROW(menu::Format(ini.ReadString("Text_EN", "LT_GRG_EURO", ""), {250}));
}

} // namespace
