#pragma once
// A label showing one field of the running program's version record, optionally behind a
// Dutch caption prefix.
#include <string>

#include "desktop/stdctrls.hpp"

namespace dsk {

enum TQuorVersionResources {
    VR_COMPANY_NAME,
    VR_FILE_DESCRIPTION,
    VR_FILE_VERSION,
    VR_INTERNAL_NAME,
    VR_LEGAL_COPYRIGHT,
    VR_ORIGINAL_FILENAME,
    VR_PRODUCT_NAME,
    VR_PRODUCT_VERSION,
    VR_COMMENTS,
    VR_FLAGS,
};

class TQuorVersionLabel : public TLabel {
public:
    explicit TQuorVersionLabel(TComponent* owner);
    const char* ClassName() const override { return "TQuorVersionLabel"; }

    TQuorVersionResources VersionResource() const { return m_resource; }
    // Also sets the key and the prefix of the field.
    void SetVersionResource(TQuorVersionResources r);
    const std::string& VersionResourceKey() const { return m_key; }
    // A different key becomes the prefix as well.
    void SetVersionResourceKey(const std::string& key);
    const std::string& InfoPrefix() const { return m_prefix; }
    void SetInfoPrefix(const std::string& prefix);
    bool ShowInfoPrefix() const { return m_showPrefix; }
    void SetShowInfoPrefix(bool v);
    // Eight hex digits of language and code page, or "-1" for the first translation of
    // the record (resolved at the next caption).
    const std::string& LangCharset() const { return m_langCharset; }
    void SetLangCharset(const std::string& v);

    void UpdateCaption();
    std::string GetVersionText();

    // The file whose record is shown: the running program unless a test names another
    // ("" puts the program back).
    static void SetVersionFile(const std::string& path);

private:
    TQuorVersionResources m_resource = VR_FILE_VERSION;
    std::string m_key, m_prefix, m_langCharset;
    bool m_showPrefix = false;
};

} // namespace dsk
