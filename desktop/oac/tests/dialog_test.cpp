// The user dialog as a person sees it, left as user_dialog.png in the test's run folder.
#include "oacfixture.hpp"
#include "support/userdialog.hpp"

namespace oac_test {
namespace {

TEST_F(Oac, UserDialogShowsTheBoundValuesAndCaptions)
{
    fixture::Owned<fixture::TUser> keep;
    TObject::Free(keep.p);
    keep.p = SampleUser();
    UserDialog d = BuildUserDialog(&Application(), keep.p);
    d.form->Show();
    Application().ProcessMessages();
    struct Row {
        const TControl* control;
        const char* text;
    };
    const Row rows[] = {
        {d.nameLabel, "Achter&naam"},
        {d.lastName, "Jansen & Zn"},
        {d.cityLabel, "&Plaats"},
        {d.city, "Utrecht"},
        {d.countryLabel, "&Land"},
        {d.country, "Nederland"},
        {d.fromLabel, "&Bereikbaar van"},
        {d.from, "08:30"},
        {d.untilLabel, "Bereikbaar tot"},
        {d.until, "17:00"},
        {d.internet, "&Ik beschik over een Internet-aansluiting"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.control->Caption(), row.text) << row.control->Name();
    EXPECT_EQ(d.internet->State(), cbChecked);
    const TGrab g = d.form->Grab();
    EXPECT_TRUE(g.SavePng("user_dialog.png"));
    // The checked box and the edits' white show on the picture: not one flat colour.
    ASSERT_GT(g.Width, 0);
    std::size_t white = 0;
    for (std::uint32_t px : g.Pixels)
        white += px == 0xFFFFFF;
    EXPECT_GT(white, 1000u);
    // The person changes the city and presses the dialog's OK: the values are written.
    d.city->SetFocus();
    d.city->SelectAll();
    SendText("Ede");
    EXPECT_TRUE(OAC_ValidateControls2(d.form, keep.p));
    EXPECT_EQ(keep->City->GetAsString(), "Ede");
    EXPECT_EQ(keep->Country->GetAsString(), "Nederland");
    EXPECT_TRUE(Boxes().empty());
    OAC_DisconnectControls(d.form);
}

} // namespace
} // namespace oac_test
