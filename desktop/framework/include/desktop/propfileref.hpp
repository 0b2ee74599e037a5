#pragma once
// The memo-file property: a string property whose text is the path of a file and which
// keeps that file's lines as its details.
#include <string>

#include "desktop/propstring.hpp"
#include "desktop/stringlist.hpp"

namespace dsk {

class TMemoFileRefPropDesc : public TStringPropDesc {
    DSK_CLASS(TMemoFileRefPropDesc)
    // The flags always get 0x200 and 0x80; one trailing backslash of the folder goes and
    // the folder becomes the default.
    TMemoFileRefPropDesc(const std::string& name, int maxLength, const std::string& folder, std::uint16_t flags,
                         std::shared_ptr<const TPropField> field, const std::string& description,
                         const std::string& caption);
    void Init(TAppObj* object);
    TAppPropDesc* Clone() const override;
    const TClassRec& GetPropClass() const override;
    const std::string& Folder() const { return m_folder; }

protected:
    TMemoFileRefPropDesc() = default;

private:
    std::string m_folder;
};

class TMemoFileRefProp : public TStringProp {
    DSK_CLASS(TMemoFileRefProp)
    template <typename Obj>
    static TMemoFileRefPropDesc*
    Describe(TAppObj* prototype, TMemoFileRefProp* Obj::*field, int maxLength, const std::string& folder,
             std::uint16_t flags, const std::string& description, const std::string& caption, const std::string& name)
    {
        return DescribeProp(prototype, field, name, "", [&](std::shared_ptr<const TPropField> handle) {
            return InitDescriptor(
                new TMemoFileRefPropDesc(name, maxLength, folder, flags, std::move(handle), description, caption),
                [&](auto& d) { d.Init(prototype); });
        });
    }

    // The key text as one file-name component: \ / : * ? " < > | and control characters
    // become "_".
    static std::string FileNameComponent(std::string text);

    TStringList& Lines() { return m_lines; }
    const TStringList& Lines() const { return m_lines; }
    // Replaces the lines; the modified flag stays.
    void AssignLines(const TStringList& lines);
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // The path becomes folder\<descriptor class>_<key>_<name>.rtf, the key being the
    // object's primary key as text (its caption while it has none).
    void SetToDefault() override;
    // Empty path (NULL) and no lines.
    void DoClear() override;
    // Loads the lines of the file the path names (none when it is NULL or missing).
    void DoLoadDetails(void* argument) override;
    // Saves modified lines; false when that fails.
    bool DoSaveDetails(void* argument, bool flag) override;

private:
    TStringList m_lines;
    bool m_modified = false;
};

} // namespace dsk
