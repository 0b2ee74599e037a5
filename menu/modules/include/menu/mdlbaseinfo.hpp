#pragma once
// The catalogue modules' base: opens GameMenu.ini (relative to the current folder, which
// the launcher sets to the menu's folder) fail-loud while the framework loads, lets the
// descendant read its sections, and closes it again.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "menu/basemanager.hpp"
#include "menu/inifiles.hpp"

namespace menu {

// The value of an enumeration name (without case); none for another text.
std::optional<int> FindEnumName(std::span<const std::string_view> names, std::string_view name);

class TBaseInfoModule : public TModule {
public:
    const char* ClassName() const override { return "TBaseInfoModule"; }

    // " Field '<name>' cannot be nil" / "Field <name> must be nil".
    static void CheckField(bool exists, bool mustExist, const std::string& name);
    // " Parameter 'aIndex'has an illegal value" outside 0..count-1.
    static void CheckIndex(int index, int count);
    // The value of a name of the enumeration; another name fails with
    // " Parameter 'aName'has an illegal value: <name>".
    static int EnumValue(std::span<const std::string_view> names, const std::string& name);
    // The text id of a text-id name (fails as EnumValue).
    static int TextIdValue(const std::string& name);

protected:
    void DoCreated() override;
    void DoDestroying() override;
    void DoLoad() override;

    virtual void CreateLists() {}
    virtual void FreeLists() {}
    virtual void ReadLists() {}
    virtual std::string GetIniFileName() const { return "GameMenu.ini"; }

    TSafeIniFile& GetIniFile();
    // Keys "0", "1", ... while the value is not empty.
    int GetSectionCount(const std::string& section);

private:
    std::unique_ptr<TSafeIniFile> m_iniFile;
};

} // namespace menu
