/*
 * Builds and takes down the surroundings of the control tests: a model with the binding class, an
 * offscreen application, a manual clock and a form with a plain edit. Describing the class fills a
 * prototype's properties with captions, flags and defaults, on which the empty and error
 * behaviours then act. Boxes arrive as transcript lines, which Boxes filters. The clock and the
 * transcript are reached from outside the fixture, so TearDown detaches them before the fixture
 * ends.
 */
#include "oacfixture.hpp"

#include "desktop/datetime.hpp"

namespace oac_test {

DSK_REGISTER_CLASS(TBinding, TAppObj)
DSK_REGISTER_CLASS(TBindingDesc, TAppObjDesc)

TBindingDesc::TBindingDesc(TAppModel* model)
    : TAppObjDesc(TBinding::StaticClass(), 0, false, "Binding", model, "Bindingen", "Binding")
{
}

namespace {

TAppObjDesc* describe_binding(TAppModel* model)
{
    auto* desc = new TBindingDesc(model);
    fixture::WithPrototype<TBinding>(desc, [](TBinding* p) {
        using T = TBinding;
        // An empty variant means no default; EB_DEFAULT then leaves an emptied property
        // uninitialized.
        const Variant none;
        TStringProp::Describe(p, &T::Name, "Name", "&Naam", "De naam.", PF_PRIMARYKEY, none, 30);
        TDateProp::Describe(p, &T::Birth, "dd-mm-yyyy", EncodeDate(2100, 12, 31), 0, none, 0, "De geboortedatum.",
                            "&Geboren", "Birth");
        TStringProp::Describe(p, &T::Kept, "Kept", "Bewaard", "", PF_KEEP_VALUE, none, 0);
        TStringProp::Describe(p, &T::EmptyNull, "EmptyNull", "Leeg", "", PF_EMPTY_IS_NULL, none, 0);
        TStringProp::Describe(p, &T::Plain, "Plain", "Gewoon", "", 0, none, 0);
        TLookupProp::Describe(p, &T::City, "City", "&Stad", "", 0, Variant("Utrecht"), 20, {"Amsterdam", "Utrecht"});
        // The default is an index into the list: 0 is 'Rood', 1 is 'Groen' and 2 is 'Blauw', so a
        // new object has 'Groen'.
        TIndexedLookupProp::Describe(p, &T::Color, "Color", "&Kleur", "", 0, Variant(1), 0, 2,
                                     {"Rood", "Groen", "Blauw"});
        TIndexedLookupProp::Describe(p, &T::Size, "Size", "&Maat", "", 0, none, 0, 2, {"Klein", "Middel", "Groot"});
        TMemoProp::Describe(p, &T::Note, "Note", "&Notitie", "", 0, none);
        TBooleanProp::Describe(p, &T::Flag, "Nee", "Ja", none, 0, "Of het zo is.", "&Vlag", "Flag");
    });
    return desc;
}

void sort_orders_binding(TAppObjDesc* desc)
{
    fixture::WithPrototype<TBinding>(
        desc, [&](TBinding* p) { desc->DefineSortOrder("Naam", 0, {p->Name}, {p->Name}, {p->Name}); });
}

} // namespace

DSK_CLASS_METHOD(TBindingDesc, "Describe", describe_binding)
DSK_CLASS_METHOD(TBindingDesc, "DefineSortOrders", sort_orders_binding)

void Recorder::Notify(TObject*, TAppProp* p)
{
    // Writes a dash for a missing property as well as for one without a value, so the text is read
    // only when there is one.
    lines.push_back("notify " + (p && p->HasValue() ? p->GetAsString() : std::string("-")));
}

void Oac::SetUp()
{
    // Has to be set before the application starts, as Qt reads its platform then.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fixture::ServiceModel::SetUp();
    bindings = new TAppModel("Bindings");
    bindings->AddObjDescTypes({&TBindingDesc::StaticClass()});
    plat::set_clock(&clock);
    SetTranscript([this](const std::string& line) { transcript.push_back(line); });
    Application().SetTitle("Dienst");
    form = new TForm(&Application());
    form->SetClientSize(400, 300);
    other = Place(new TEdit(form), 280, 8, 100, 21, "Other");
    // Puts the plain edit last, behind the controls a test adds.
    other->SetTabOrder(99);
}

void Oac::TearDown()
{
    // The application goes first, while the model, the clock and the transcript still exist for
    // whatever its forms do as they close.
    FreeApplication();
    SetTranscript(nullptr);
    plat::set_clock(nullptr);
    fixture::ServiceModel::TearDown();
}

std::vector<std::string> Oac::Boxes() const
{
    std::vector<std::string> out;
    for (const std::string& l : transcript)
        if (l.rfind("box ", 0) == 0)
            out.push_back(l);
    return out;
}

void Oac::Leave(TWinControl* c)
{
    // A control on a hidden form cannot take the focus, and without a focus there is no exit.
    if (!form->Visible())
        form->Show();
    c->SetFocus();
    other->SetFocus();
}

} // namespace oac_test
