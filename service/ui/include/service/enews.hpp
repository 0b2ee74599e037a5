#pragma once
// The newsletter and address-change forms and their request to the maker's web script: a
// GET whose query carries the action, the name, the old and new e-mail addresses, the
// chosen categories and the tool's identification, every key and value form-encoded; the
// script answers with a small INI file ("Script.ini" in the tool's private temporary
// folder), read once and deleted.
#include <string>
#include <vector>

#include "desktop/quorwizard.hpp"
#include "service/model.hpp"

namespace dsk {
class TOAEdit;
class TOAComboBox;
class TOALabel;
class TQuorButton;
class TRadioButton;
class TCheckBox;
} // namespace dsk

namespace svc {

// The script's address when the store's "ScriptURL" of the current language names none.
inline constexpr const char* kBuiltInScriptAddress = "https://www.example.com/cgi-bin/enews";
// The maker's address-change mailbox and the addressee printed on the form.
inline constexpr const char* kAddressChangeMailbox = "adreswijziging@example.com";
inline constexpr const char* kFormCompany = "Quorvani Software B.V.";
inline constexpr const char* kFormPostBox = "Postbus 1234";
inline constexpr const char* kFormPostcodeTown = "9999 ZZ  Voorbeeldstad";
inline constexpr const char* kFormFax = "(0000) 123 456";

// The script's address: the store's value, else the built-in one.
std::string ScriptAddress();
// The whole request address for the action.
std::string ScriptRequestUrl(const std::string& action, const std::string& name,
                             const std::vector<std::string>& categories, const std::string& newEmail,
                             const std::string& oldEmail);
// Sends the request under the dialog "Versturen e-nieuws" (or the caption given) and
// reads the reply; true when the script answered with success.
bool SendScriptRequest(const std::string& action, const std::string& name, const std::string& caption,
                       const std::vector<std::string>& categories, const std::string& newEmail,
                       const std::string& oldEmail);
// "geslaagd" of [e-nieuws] other than 0 (a missing key counts as 0); deletes the file.
bool ReadScriptReply(const std::string& path);
// Where the reply lands.
std::string ScriptReplyFile();

struct TNewsCategory {
    const char* key;
    const char* control;
    const char* caption;
};
extern const TNewsCategory kNewsCategories[6];

class TfrmENews : public dsk::TQuorForm {
public:
    explicit TfrmENews(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmENews"; }

    dsk::TRadioButton *optSubscript = nullptr, *optUnsubscript = nullptr;
    dsk::TLabel *lblSubscript = nullptr, *lblUnsubscript = nullptr, *lblInterest = nullptr, *lblLastName = nullptr;
    dsk::TOAEdit* txtLastName = nullptr;
    dsk::TOALabel* lblEmail = nullptr;
    dsk::TOAEdit* txtEmail = nullptr;
    dsk::TCheckBox* chkCategories[6] = {};
    dsk::TQuorButton *btnSend = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    TUser* User = nullptr;

    bool CheckInput();
    void SaveCategories();
    void SendRequest();

protected:
    void BeforeDestroy() override;

private:
    void FormShow();
    void btnSendClick();
};

class TfrmAddressChange : public dsk::TQuorForm {
public:
    explicit TfrmAddressChange(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmAddressChange"; }

    dsk::TOAEdit *txtInitials = nullptr, *txtPrefix = nullptr, *txtLastName = nullptr, *txtCompany = nullptr;
    dsk::TOAEdit *txtOldStreet = nullptr, *txtOldHouseNumber = nullptr, *txtOldZipCode = nullptr, *txtOldCity = nullptr;
    dsk::TOAComboBox* cboOldCountry = nullptr;
    dsk::TOAEdit *txtNewStreet = nullptr, *txtNewHouseNumber = nullptr, *txtNewZipCode = nullptr, *txtNewCity = nullptr,
                 *txtNewEmail = nullptr, *txtNewPhone = nullptr, *txtNewFax = nullptr;
    dsk::TOAComboBox* cboNewCountry = nullptr;
    std::vector<dsk::TOALabel*> Labels;
    dsk::TQuorButton *btnPrint = nullptr, *btnSend = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    TUser* OldUser = nullptr;
    TUser* NewUser = nullptr;

    bool CheckRequiredFields();
    bool SendAddressMail();
    // The form's RTF lines: header, the old address, the new record's user block, the end.
    std::vector<std::string> AddressChangeRtf() const;
    bool PrintAddressChange(const std::vector<std::string>& lines);

protected:
    void BeforeDestroy() override;

private:
    void FormShow();
    bool Validate();
    void btnSendClick();
    void btnPrintClick();
};

} // namespace svc
