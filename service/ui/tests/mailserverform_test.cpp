// The mail-server form on a copy of the generated product: its texts, the 40-character
// edit, restoring the default server and what OK and Cancel leave in the registry.
#include <gtest/gtest.h>

#include <string>

#include "plat/registry.hpp"
#include "service/mail.hpp"
#include "service/mailserverform.hpp"
#include "support.hpp"

namespace {

// The tests set the stored value, work the form and read the value back through these helpers, so
// they judge the form by the registry and not by its own state.
class MailserverForm : public servicestest::ServicesTest {
protected:
    std::string Stored()
    {
        plat::reg::reload();
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (!reg.OpenKey(svc::kRegistrationKey, false) || !reg.ValueExists("Mailserver"))
            return "<none>";
        return reg.ReadString("Mailserver");
    }
    void SetStored(const std::string& value)
    {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(svc::kRegistrationKey, true));
        reg.WriteString("Mailserver", value);
    }
    // The caller frees the form.
    svc::TfrmMailserver* Open()
    {
        auto* f = new svc::TfrmMailserver(&dsk::Application());
        f->Show();
        dsk::Application().ProcessMessages();
        return f;
    }
};

TEST_F(MailserverForm, ShowsTheSettingAndItsWarning)
{
    SetStored("mail.mijnprovider.example");
    svc::TfrmMailserver* f = Open();
    EXPECT_EQ(f->Caption(), "Mailserver instelling");
    EXPECT_EQ(f->lblMailserver->Caption(), "&Mailserver");
    EXPECT_EQ(f->txtMailserver->Text(), "mail.mijnprovider.example");
    EXPECT_EQ(f->lblWarning1->Caption(),
              "In sommige gevallen kan het voorkomen dat uw Internet Provider niet kan werken met de mailserver van "
              "Quorvani. U kunt uw Service rapport of adreswijziging dan niet via e-mail naar Quorvani sturen.");
    EXPECT_EQ(f->lblWarning2->Caption(),
              "Dit probleem is op te lossen door de mailserver instelling te wijzigen. Doet u dit niet zelf, maar "
              "neem hiervoor contact op met het Service Center. Zij kunnen u precies vertellen wat u moet doen om "
              "dit probleem op te lossen.");
    dsk::TObject::Free(f);
}

TEST_F(MailserverForm, TheEditRefusesTheFortyFirstCharacter)
{
    SetStored("");
    svc::TfrmMailserver* f = Open();
    f->txtMailserver->SetFocus();
    f->txtMailserver->SetText("");
    // Sent as typed characters, because the limit is one on typing; with 41 sent, the last is
    // dropped and 40 remain.
    dsk::SendText(std::string(41, 'm'));
    EXPECT_EQ(f->txtMailserver->Text(), std::string(40, 'm'));
    dsk::TObject::Free(f);
}

TEST_F(MailserverForm, OkWritesTheSettingAndCancelLeavesIt)
{
    // Each row either types a server or clicks the restore button, then leaves by OK or Cancel;
    // stored is what the registry must hold after that.
    struct {
        const char* what;
        bool restore;
        const char* typed;
        bool ok;
        const char* stored;
    } cases[] = {
        {"typed, OK", false, "smtp.thuis.example", true, "smtp.thuis.example"},
        {"typed, Cancel", false, "smtp.thuis.example", false, "mail.oud.example"},
        {"restored, OK", true, "", true, "smtp.example.com"},
        {"restored, Cancel", true, "", false, "mail.oud.example"},
    };
    for (const auto& c : cases) {
        // The same old value before each row, so that Cancel can be seen to keep it and OK to
        // replace it.
        SetStored("mail.oud.example");
        svc::TfrmMailserver* f = Open();
        f->txtMailserver->SetFocus();
        if (c.restore) {
            dsk::SendClick(f->btnRestore);
            // Compared with the constant here and with the written-out name in the table, so the
            // two together also fix the constant's value.
            EXPECT_EQ(f->txtMailserver->Text(), svc::kDefaultMailserver) << c.what;
        } else {
            // Emptied first, or the typed text would be added to the old server's name.
            f->txtMailserver->SetText("");
            dsk::SendText(c.typed);
        }
        dsk::SendClick(c.ok ? f->btnOK : f->btnCancel);
        EXPECT_EQ(f->ModalResult(), c.ok ? dsk::mrOk : dsk::mrCancel) << c.what;
        f->Hide();
        dsk::TObject::Free(f);
        // Read only after the form is hidden and freed, so a write made while it closes would be
        // noticed as well.
        EXPECT_EQ(Stored(), c.stored) << c.what;
    }
}

} // namespace
