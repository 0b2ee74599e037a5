#pragma once
// The translation module: every user-visible text of one language, loaded from
// Language.ini beside the program ([General] Language, then the section "Text_" + code,
// one key per text id, all read fail-loud), handed out by id. It sets the window title
// and answers the form definitions' question whether a value names a text.
#include <string>
#include <vector>

#include "menu/basemanager.hpp"
#include "menu/gametypes.hpp"
#include "menu/languagetext.hpp"

namespace menu {

class TTranslationModule : public TModule {
public:
    const char* ClassName() const override { return "TTranslationModule"; }

    void GetText(TLanguageText id, std::string& text) const;
    std::string Text(TLanguageText id) const;
    // The texts of fixed ids; empty for a value outside the table.
    std::string GetCarTypeText(int carType) const;
    std::string GetCarTypeDescription(int carType) const;
    std::string GetClubText(int club) const;
    std::string GetRaceTypeText(int raceType) const;
    int Count() const { return static_cast<int>(m_texts.size()); }

protected:
    void DoCreated() override;
    void DoLoad() override;
    void DoInitialize() override;
    void DoDestroying() override;

private:
    std::vector<std::string> m_texts;
    bool m_listCreated = false;
};

} // namespace menu
