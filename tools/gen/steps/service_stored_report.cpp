// Service/Reports/Velorne Racer/Report01: a stored help-desk report of the game, made by the
// report code itself: CASE.RTF (form head, user block, problem block, no technical
// sections, created on 1-10-2026), CASE.INI and one attachment.
#include <string>

#include "desktop/appobj.hpp"
#include "desktop/finalize.hpp"
#include "gen/gen.hpp"
#include "plat/clock.hpp"
#include "service/model.hpp"
#include "service/report.hpp"
#include "service/shared.hpp"
#include "service/techinfo.hpp"

// Sets up the state the report code works with (clock, program folder, desktop framework), fills a
// game and a user object, and lets a report made for that game build and save itself for that
// user. The attachment is written directly through the context. Folder and clock are global
// settings, so they are put back at the end, after the objects are freed.
RUZI_GEN_STEP(service_stored_report)
{
    const std::string folder = "Service/Reports/" + svc::ReportFolderName("Velorne Racer") + "/Report01";
    ctx.write_text(folder + "/Foutmelding.txt", gen::crlf({"Geen 3D-versneller gevonden.", ""}));

    // The creation date: the driven clock's calendar moved from 1-1-2000 to 1-10-2026.
    plat::ManualClock clock;
    // From 1-1-2000, 9497 days lead to 1-1-2026 and 273 more to 1 October, 9770 together. One day
    // is 86,400,000 ms, which fits 32 bits; the whole span in one such number would not.
    for (int day = 0; day < 9770; ++day)
        clock.sleep_ms(24u * 60 * 60 * 1000);
    plat::set_clock(&clock);
    svc::SetProgramFolder(ctx.path("Service").string());
    svc::RegisterTechInfoSections();
    dsk::StartDesktopFramework();
    auto* model = new dsk::TAppModel("Quor-Service");
    model->AddObjDescTypes({&svc::TServiceItemDesc::StaticClass(), &svc::TUserDesc::StaticClass(),
                            &svc::THelpdeskReportDesc::StaticClass()});

    auto* game = dsk::TAppObj::New<svc::TQuorApplication>();
    game->Name->SetAsString("Velorne Racer");
    game->Build->SetAsString("1.0.0");
    game->HelpDeskDescription->SetAsString("Service Center Velorne Racer");
    game->HelpDeskPostAddress->SetAsString("Antwoordnummer 1234");
    game->HelpDeskZipcode->SetAsString("9999 ZZ Voorbeeldstad");
    game->HelpDeskFaxNumber->SetAsString("000-0000000");
    auto* user = dsk::TAppObj::New<svc::TUser>();
    // Pairs each text property of the user with its value by member pointer, so one loop can fill
    // them.
    const std::pair<dsk::TStringProp * svc::TUser::*, const char*> values[] = {
        {&svc::TUser::Initials, "A.B."},     {&svc::TUser::LastName, "Voorbeeld"},
        {&svc::TUser::Street, "Laan"},       {&svc::TUser::HouseNumber, "1"},
        {&svc::TUser::ZipCode, "9999 ZZ"},   {&svc::TUser::City, "Voorbeeldstad"},
        {&svc::TUser::Country, "Nederland"}, {&svc::TUser::EMail, "speler@example.com"},
        {&svc::TUser::Tel, "000-1111111"},
    };
    for (const auto& [field, value] : values)
        (user->*field)->SetAsString(value);

    // This path is relative to the program folder set above and must lead to the same folder as
    // the attachment.
    auto* report = svc::THelpdeskReport::Create("Reports\\Velorne Racer\\Report01", game);
    report->ProblemLines = {"Het spel start niet na de installatie.", "Het scherm blijft zwart."};
    report->Intent = "Een snelle race rijden";
    report->ActionLines = {"Spel gestart vanuit het menu", "Snelle race gekozen"};
    report->ErrorMessage = "Geen 3D-versneller gevonden.";
    report->Build(*user);
    report->SaveCaseIni(*user);

    // Freed in reverse order of creation: the report was made with the game, so it goes first.
    dsk::TObject::Free(report);
    dsk::TObject::Free(user);
    dsk::TObject::Free(game);
    dsk::TFinalizationList::Finalize();
    svc::SetProgramFolder("");
    // The clock is a local variable, so the global pointer to it must be cleared before the step
    // returns.
    plat::set_clock(nullptr);
}
