/*
 * Gives the info modules that read an INI file their common loading sequence and their checked
 * lookups. DoLoad opens the file, lets ReadLists fill the lists and closes the file again, so
 * GetIniFile and GetSectionCount work only while that runs. A name that resolves to nothing is an
 * assertion, not a default value.
 */
#include "menu/mdlbaseinfo.hpp"

#include <vector>

#include "menu/languagetext.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"

namespace menu {

std::optional<int> FindEnumName(std::span<const std::string_view> names, std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (plat::iequals(names[i], name))
            return static_cast<int>(i);
    return std::nullopt;
}

void TBaseInfoModule::CheckField(bool exists, bool mustExist, const std::string& name)
{
    // Checks both ways: with mustExist false the field has to be null, as DoLoad demands before it
    // opens a file.
    if (mustExist)
        dsk::Assert(exists, " Field '" + name + "' cannot be nil");
    else
        dsk::Assert(!exists, "Field " + name + " must be nil");
}

void TBaseInfoModule::CheckIndex(int index, int count)
{
    dsk::Assert(index >= 0 && index < count, " Parameter 'aIndex'has an illegal value");
}

int TBaseInfoModule::EnumValue(std::span<const std::string_view> names, const std::string& name)
{
    const auto v = FindEnumName(names, name);
    dsk::Assert(v.has_value(), " Parameter 'aName'has an illegal value: " + name);
    return *v;
}

int TBaseInfoModule::TextIdValue(const std::string& name)
{
    const auto v = FindLanguageText(name);
    dsk::Assert(v.has_value(), " Parameter 'aName'has an illegal value: " + name);
    return static_cast<int>(*v);
}

void TBaseInfoModule::DoCreated()
{
    TModule::DoCreated();
    CreateLists();
}

void TBaseInfoModule::DoDestroying()
{
    // The lists go before the base class is torn down, the reverse of DoCreated.
    FreeLists();
    TModule::DoDestroying();
}

void TBaseInfoModule::DoLoad()
{
    TModule::DoLoad();
    CheckField(m_iniFile != nullptr, false, "FIniFile");
    const std::string name = GetIniFileName();
    dsk::Assert(plat::file_exists(name), " File \"" + name + "\" not found");
    m_iniFile = std::make_unique<TSafeIniFile>(name);
    try {
        ReadLists();
    } catch (...) {
        // Closed on failure too, or the next load would fail the check that no file is open.
        m_iniFile.reset();
        throw;
    }
    m_iniFile.reset();
}

TSafeIniFile& TBaseInfoModule::GetIniFile()
{
    CheckField(m_iniFile != nullptr, true, "FIniFile");
    return *m_iniFile;
}

int TBaseInfoModule::GetSectionCount(const std::string& section)
{
    std::vector<std::string> lines;
    return GetIniFile().ReadSectionList(section, &lines);
}

} // namespace menu
