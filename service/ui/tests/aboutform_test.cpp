// The about box on a copy of the generated product: the user's last name, the version
// without prefix, the empty free-resources text, the picture, and how it closes.
#include <gtest/gtest.h>

#include <string>

#include "plat/canvas.hpp"
#include "plat/registry.hpp"
#include "service/aboutform.hpp"
#include "service/model.hpp"
#include "support.hpp"

namespace {

using AboutForm = servicestest::ServicesTest;

TEST_F(AboutForm, ShowsTheUsersNameTheVersionAndThePicture)
{
    {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(svc::kRegistrationKey, true));
        reg.WriteString("LastName", "de Vries");
    }
    auto* f = new svc::TfrmAbout(&dsk::Application());
    f->Show();
    dsk::Application().ProcessMessages();
    EXPECT_EQ(f->Caption(), "Info");
    EXPECT_EQ(f->BorderStyle(), dsk::bsNone);
    EXPECT_EQ(f->lblUserCaption->Caption(), "Gebruikersnaam");
    EXPECT_EQ(f->lblVersionCaption->Caption(), "Versie");
    EXPECT_EQ(f->lblResourcesCaption->Caption(), "Bronnen vrij");
    EXPECT_EQ(f->lblUser->Caption(), "de Vries");
    EXPECT_EQ(f->lblVersion->Caption(), "1.1.0.0");
    EXPECT_EQ(f->lblResources->Caption(), "");
    // The picture fills the form: its blue band shows in the corners.
    const dsk::TGrab g = f->Grab();
    ASSERT_EQ(g.Width, f->ClientWidth());
    for (auto [x, y] : {std::pair{4, 60}, std::pair{g.Width - 4, g.Height - 6}}) {
        const std::uint32_t px = g.At(x, y);
        EXPECT_GT(px & 0xFF, (px >> 16) & 0xFF) << std::hex << px << " at " << x << "," << y;
    }
    dsk::TObject::Free(f);
}

// Each label with a text shows it over the picture: its place on the form holds the white
// of its letters, which the picture has nowhere there.
TEST_F(AboutForm, EveryLabelAndTheVersionShowOverThePicture)
{
    {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(svc::kRegistrationKey, true));
        reg.WriteString("LastName", "de Vries");
    }
    auto* f = new svc::TfrmAbout(&dsk::Application());
    f->Show();
    dsk::Application().ProcessMessages();
    const dsk::TGrab g = f->Grab();
    const plat::PixelBuffer picture = svc::AboutPicture(f->ClientWidth(), f->ClientHeight());
    for (dsk::TLabel* l : {f->lblUserCaption, f->lblVersionCaption, f->lblResourcesCaption, f->lblUser,
                           static_cast<dsk::TLabel*>(f->lblVersion)}) {
        ASSERT_FALSE(l->Caption().empty()) << l->Name();
        int letters = 0, inPicture = 0;
        for (int y = l->Top(); y < l->Top() + l->Height(); ++y)
            for (int x = l->Left(); x < l->Left() + l->Width(); ++x) {
                letters += (g.At(x, y) & 0xFFFFFF) == 0xFFFFFF;
                inPicture += (picture.ColorAt(x, y) & 0xFFFFFF) == 0xFFFFFF;
            }
        EXPECT_EQ(inPicture, 0) << l->Name();
        EXPECT_GT(letters, 5) << l->Name() << " \"" << l->Caption() << "\" does not show";
    }
    dsk::TObject::Free(f);
}

TEST_F(AboutForm, AClickOrEscapeClosesIt)
{
    for (const char* way : {"click picture", "click label", "escape"}) {
        auto* f = new svc::TfrmAbout(&dsk::Application());
        f->Show();
        dsk::Application().ProcessMessages();
        if (std::string(way) == "escape")
            dsk::SendKey(dsk::VK_ESCAPE);
        else
            dsk::SendClick(std::string(way) == "click label" ? static_cast<dsk::TControl*>(f->lblUser)
                                                             : static_cast<dsk::TControl*>(f->imgAbout));
        EXPECT_NE(f->ModalResult(), dsk::mrNone) << way;
        dsk::TObject::Free(f);
    }
}

} // namespace
