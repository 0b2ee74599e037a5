/*
 * Implements a memo whose text lives in a file, while the property value itself is that file's
 * name. The default name is composed from the descriptor's folder, its class and property name,
 * and the owner's primary key. The lines are held in memory, read by DoLoadDetails and written
 * back by DoSaveDetails when they are marked as modified.
 */
#include "desktop/propfileref.hpp"

namespace dsk {

DSK_REGISTER_CLASS(TMemoFileRefPropDesc, TStringPropDesc)
DSK_REGISTER_CLASS(TMemoFileRefProp, TStringProp)

namespace {

// Removes one backslash at most: "docs\" becomes "docs".
std::string without_trailing_backslash(std::string folder)
{
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

} // namespace

// Two flags are forced on whatever the caller passes: the property has details to load and save,
// and an empty name counts as NULL. The folder is trimmed because SetToDefault adds the separator
// itself.
TMemoFileRefPropDesc::TMemoFileRefPropDesc(const std::string& name, int maxLength, const std::string& folder,
                                           std::uint16_t flags, std::shared_ptr<const TPropField> field,
                                           const std::string& description, const std::string& caption)
    : TStringPropDesc(name, static_cast<std::uint16_t>(flags | PF_HAS_DETAILS | PF_EMPTY_IS_NULL), std::move(field),
                      description, caption, maxLength)
{
    m_folder = without_trailing_backslash(folder);
}

// The folder serves as the registered default, but SetToDefault below does not use it as the
// value; it builds a full file name.
void TMemoFileRefPropDesc::Init(TAppObj* object)
{
    TStringPropDesc::Init(Variant(m_folder), object);
}

TAppPropDesc* TMemoFileRefPropDesc::Clone() const
{
    auto* clone = new TMemoFileRefPropDesc();
    CopyStringTo(*clone);
    clone->m_folder = m_folder;
    return clone;
}

const TClassRec& TMemoFileRefPropDesc::GetPropClass() const
{
    return TMemoFileRefProp::StaticClass();
}

// Replaces control characters and characters that Windows forbids in file names with an
// underscore, one for one. "A/12:3" becomes "A_12_3".
std::string TMemoFileRefProp::FileNameComponent(std::string text)
{
    for (char& c : text) {
        // Plain char may be signed, and then bytes from 0x80 up would be negative and wrongly
        // count as control characters.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    return text;
}

void TMemoFileRefProp::AssignLines(const TStringList& lines)
{
    m_lines.Clear();
    for (int i = 0; i < lines.GetCount(); ++i)
        m_lines.Add(lines.Get(i));
}

// Needs an owner with a primary key property. With folder "docs", key 12 and property name
// "Notes", the name is "docs\", the descriptor's class name, and then "_12_Notes.rtf".
void TMemoFileRefProp::SetToDefault()
{
    const auto& desc = static_cast<const TMemoFileRefPropDesc&>(*GetPropDesc());
    TAppObj* object = GetObj();
    TAppProp* key = object->GetPropByNr(object->GetPKPropNr());
    // An uninitialised key cannot be read as text, so its display name takes its place.
    const std::string keyText = key->IsInitialized() ? key->FToString() : key->GetName();
    SetValue(desc.Folder() + "\\" + desc.ClassName() + "_" + FileNameComponent(keyText) + "_" + desc.Name() + ".rtf");
}

void TMemoFileRefProp::DoClear()
{
    SetValue(std::string());
    m_lines.Clear();
}

void TMemoFileRefProp::DoLoadDetails(void*)
{
    // Cleared before the test, so an uninitialised or NULL name leaves no lines from an earlier
    // load.
    m_lines.Clear();
    if (IsInitialized() && !IsNull())
        m_lines.LoadFromFile(GetValue());
    m_modified = false;
}

bool TMemoFileRefProp::DoSaveDetails(void*, bool)
{
    Assert(IsInitialized(), std::string(ClassName()) + ".DoSaveDetails: " + GetName() + " Not initialized");
    // With no file name or no changes there is nothing to write, and that counts as success.
    if (IsNull() || !m_modified)
        return true;
    return m_lines.SaveToFile(GetValue());
}

} // namespace dsk
