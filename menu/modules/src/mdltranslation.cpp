/*
 * Loads the display texts of one language into memory and hands them out by id, and registers a
 * callback that finds the same texts by name. DoLoad fills the list in id order, so a text's id is
 * also its index, and GetText makes the one range-checked lookup that the other getters rest on.
 * DoInitialize takes the window title from that list, so DoLoad has to run before it.
 */
#include "menu/mdltranslation.hpp"

#include "menu/apptitle.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/inifiles.hpp"

namespace menu {

void TTranslationModule::DoCreated()
{
    m_texts.clear();
    m_listCreated = true;
}

void TTranslationModule::DoLoad()
{
    TSafeIniFile ini(GameMenuUtils::GetAppFilePath("Language.ini"));
    // A Language value of "Dutch" selects the section "Text_Dutch"; without a value the section is
    // plain "Text_".
    const std::string section = "Text_" + ini.ReadString("General", "Language", "");
    m_texts.clear();
    m_texts.reserve(kLanguageTextCount);
    for (int id = 0; id < kLanguageTextCount; ++id)
        m_texts.push_back(
            ini.ReadMultiLineString(section, std::string(LanguageTextName(static_cast<TLanguageText>(id)))));
    // The callback holds this, so it must be removed before the module goes. An unknown name gives
    // nullopt, which differs from a known name whose text is empty.
    SetLanguageTextSource([this](const std::string& name) -> std::optional<std::string> {
        const auto id = FindLanguageText(name);
        if (!id)
            return std::nullopt;
        return Text(*id);
    });
}

void TTranslationModule::DoInitialize()
{
    const std::string title = Text(LT_APPTITLE);
    SetAppTitle(title.empty() ? DefaultAppTitle() : title);
}

void TTranslationModule::DoDestroying()
{
    // The callback reads m_texts through this, so it is detached before the list is emptied.
    SetLanguageTextSource(nullptr);
    m_texts.clear();
    m_listCreated = false;
}

void TTranslationModule::GetText(TLanguageText id, std::string& text) const
{
    // While the list is empty no id passes, so asking for a text before DoLoad fails here instead
    // of reading past the end.
    dsk::Assert(static_cast<int>(id) >= 0 && static_cast<std::size_t>(id) < m_texts.size(),
                "TTranslationModule.GetText: text id out of range");
    text = m_texts[static_cast<std::size_t>(id)];
}

std::string TTranslationModule::Text(TLanguageText id) const
{
    std::string t;
    GetText(id, t);
    return t;
}

std::string TTranslationModule::GetCarTypeText(int carType) const
{
    static const TLanguageText ids[] = {LT_CC_STANDARD, LT_CC_ATV, LT_CC_SPORT, LT_CC_EXTRA};
    // A type outside 0 to 3 gives an empty string and never reaches the assertion in GetText; type
    // 1 gives LT_CC_ATV.
    return carType >= 0 && carType < 4 ? Text(ids[carType]) : std::string();
}

std::string TTranslationModule::GetCarTypeDescription(int carType) const
{
    static const TLanguageText ids[] = {LT_CD_STANDARD, LT_CD_ATV, LT_CD_SPORT, LT_CD_EXTRA};
    return carType >= 0 && carType < 4 ? Text(ids[carType]) : std::string();
}

std::string TTranslationModule::GetClubText(int club) const
{
    static const TLanguageText ids[] = {LT_CB_USA,     LT_CB_JAPAN,  LT_CB_RUSSIA, LT_CB_GERMANY,
                                        LT_CB_ENGLAND, LT_CB_FRANCE, LT_CB_ITALY,  LT_CB_HOLLAND};
    return club >= 0 && club < 8 ? Text(ids[club]) : std::string();
}

std::string TTranslationModule::GetRaceTypeText(int raceType) const
{
    static const TLanguageText ids[] = {LT_QR_TRACK, LT_QR_DUEL, LT_QR_TIMETRIAL, LT_QR_SUDDENDEATH};
    return raceType >= 0 && raceType < 4 ? Text(ids[raceType]) : std::string();
}

} // namespace menu
