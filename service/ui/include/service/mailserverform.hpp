#pragma once
// The mail-server setting of the registered user: an edit bound to the user's
// `Mailserver`, a button that puts the default server back, OK (writes the user's record
// when the setting is valid) and Cancel, and a warning on why the setting may need a change.
#include "desktop/oacontrols.hpp"
#include "desktop/quorbuttons.hpp"
#include "desktop/quorwizard.hpp"
#include "desktop/stdctrls.hpp"
#include "service/model.hpp"

namespace svc {

class TfrmMailserver : public dsk::TQuorForm {
public:
    // Builds the controls and reads the user from the registry.
    explicit TfrmMailserver(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmMailserver"; }
    void BeforeDestroy() override;

    dsk::TLabel* lblMailserver = nullptr;
    dsk::TOAEdit* txtMailserver = nullptr;
    dsk::TQuorButton* btnRestore = nullptr;
    dsk::TPanel* pnlWarning = nullptr;
    dsk::TLabel* lblWarning1 = nullptr;
    dsk::TLabel* lblWarning2 = nullptr;
    dsk::TQuorButton* btnOK = nullptr;
    dsk::TQuorButton* btnCancel = nullptr;
    TUser* User = nullptr;

    void FormShow(dsk::TObject* sender);
    void FormHide(dsk::TObject* sender);
    void btnRestoreClick(dsk::TObject* sender);
    void btnOKClick(dsk::TObject* sender);
};

// Shows the form modally and frees it.
void ShowMailserverSettings();

} // namespace svc
