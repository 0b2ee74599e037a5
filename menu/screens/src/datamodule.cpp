/*
 * Holds the button definitions that the menu's screens share, found by component name. The
 * constructor makes one definition per table row, sets fonts and other properties, loads the
 * pictures, sets the radio margins and finally publishes itself through Data(). Rows and
 * definitions are paired by index, so both must keep the same order. Screens made before a TData
 * exists get null from Data().
 */
#include "menu/datamodule.hpp"

#include "menu/carouseleditors.hpp"

#include "menu/gamemenuutils.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/menumanager.hpp"

namespace menu {
namespace {

// Points to the TData constructed last and does not own it; the destructor clears it.
TData* g_data = nullptr;

plat::FontSpec font(const char* name, int height, unsigned style, plat::TColor colour = plat::clBlack)
{
    return {name, height, style, plat::fqDefault, colour};
}

const TGraphicsModule* graphics()
{
    return GlobalMenuManager ? GlobalMenuManager->GraphicsModule() : nullptr;
}

} // namespace

TData* Data()
{
    return g_data;
}

// Gives a definition's name, the base name of its picture set, and whether that set has five
// states or two. Some rows share a set, as gdfBtnOk and gdfBtnCancel do. The table is built on the
// first call and stays unchanged.
const std::vector<TData::Entry>& TData::Table()
{
    static const std::vector<Entry> table = {
        {"gdfBtnQuit", "EXT", true},
        {"gdfBtnHelp", "HLP", true},
        {"gdfBlackImage", "zwart", true},
        {"gdfBtnCNext", "cbutnx", true},
        {"gdfBtnCPrevious", "cbutp", true},
        {"gdfBtnNext", "nxt", true},
        {"gdfBtnPrevious", "prv", true},
        {"gdfBtnOk", "RBut", true},
        {"gdfBtnCancel", "RBut", true},
        {"gdfBtnRadioT1", "RadM", true},
        {"gdfBtnRadioT2", "RadD", true},
        {"gdfBtnRadioT3", "RadM", true},
        {"gdfBtnRadioT4", "RadL", true},
        {"gdfButtonT1", "BTN", true},
        {"gdfButtonT2", "blbut", true},
        {"gdfButtonT3", "blbutl", true},
        {"gdfTabT1", "PrTab0", true},
        {"gdfTabT2", "OpTa0", true},
        {"gdfTabT3", "tabb", true},
        {"gdfTabT4", "Rtab", true},
        {"gdfOpNeedle", "OpSl", true},
        {"gdfCheckShowControls", "CHBX", true},
        {"gdfBtnControlKeyNormal", "CoKeN", false},
        {"gdfBtnControlKeyLeft", "CoKeL", false},
        {"gdfBtnControlKeyRight", "CoKeR", false},
        {"gdfBtnControlKeyUp", "CoKeU", false},
        {"gdfBtnControlKeyDown", "CoKeD", false},
        {"gdfBtnControlJoyNormal", "CoJoN", false},
        {"gdfBtnControlJoyLeft", "CoJoL", false},
        {"gdfBtnControlJoyRight", "CoJoR", false},
        {"gdfBtnControlJoyUp", "CoJoU", false},
        {"gdfBtnControlJoyDown", "CoJoD", false},
    };
    return table;
}

TData::TData(plat::gui::TComponent* owner) : plat::gui::TComponent(owner)
{
    SetName("Data");
    // The layout of each definition before its pictures come.
    for (const Entry& e : Table()) {
        // Made with this module as owner; the name set next is what Definition searches for.
        auto* d = new TGDIButtonDefinition(this);
        d->SetName(e.name);
        d->SetTranslucent(true);
        d->SetTranslucencyFactor(255);
        d->SetFont(font("MS Sans Serif", 11, 0));
        m_definitions.push_back(d);
    }
    // Applies a change to one named definition. A name that is not in the table trips the
    // assertion while the module is being built.
    const auto set = [&](const char* name, auto&& f) { f(*Definition(name)); };
    const auto opaque = [](TGDIButtonDefinition& d) { d.SetTranslucent(false); };
    set("gdfBtnQuit", opaque);
    set("gdfBtnHelp", opaque);
    set("gdfOpNeedle", opaque);
    set("gdfBlackImage", [](TGDIButtonDefinition& d) { d.SetTranslucencyFactor(240); });
    set("gdfBtnNext", [](TGDIButtonDefinition& d) { d.SetFont(font("Arial", 11, plat::fsBold)); });
    set("gdfBtnPrevious", [](TGDIButtonDefinition& d) {
        d.SetFont(font("Arial", 11, plat::fsBold));
        // Fixed mode takes the colour set on the next line, white, as the transparent one.
        d.SetTransparentMode(TDIB::tmFixed);
        d.SetTransparentColor(0xFFFFFF);
    });
    for (const char* name : {"gdfBtnOk", "gdfBtnCancel", "gdfButtonT1"})
        set(name, [](TGDIButtonDefinition& d) { d.SetFont(font("Arial", 11, plat::fsBold, plat::clWhite)); });
    for (const char* name : {"gdfButtonT2", "gdfButtonT3"})
        set(name, [](TGDIButtonDefinition& d) { d.SetFont(font("Arial", 11, plat::fsBold)); });
    // T1 and T3 use the same picture set but differ in font height, 27 against 21. The narrow flag
    // gives a definition a width of 40.
    const struct {
        const char* name;
        int height;
        bool narrow;
    } radios[] = {{"gdfBtnRadioT1", 27, true},
                  {"gdfBtnRadioT2", 27, false},
                  {"gdfBtnRadioT3", 21, true},
                  {"gdfBtnRadioT4", 27, false}};
    for (const auto& r : radios)
        set(r.name, [&](TGDIButtonDefinition& d) {
            d.SetFont(font("Tandrel", r.height, plat::fsBold));
            d.SetAlignment(taLeftJustify);
            if (r.narrow)
                d.SetWidth(40);
        });
    set("gdfTabT1", [](TGDIButtonDefinition& d) {
        d.SetFont(font("Tandrel", 16, plat::fsBold));
        d.SetWordWrap(true);
    });
    for (const char* name : {"gdfTabT2", "gdfTabT3", "gdfTabT4"})
        set(name, [](TGDIButtonDefinition& d) { d.SetFont(font("Tandrel", 19, plat::fsBold)); });
    set("gdfCheckShowControls", [](TGDIButtonDefinition& d) { d.SetHeight(25); });
    for (const Entry& e : Table())
        if (!e.fiveStates)
            set(e.name, [&](TGDIButtonDefinition& d) {
                // The rfind from position 0 is a test for the start of the text: "CoKeL" matches
                // and gets a bold font, while "CoJoL" does not and gets a plain one. This replaces
                // the default font set in the first loop.
                d.SetFont(font("Arial", 11, std::string(e.base).rfind("CoKe", 0) == 0 ? plat::fsBold : 0u));
            });

    // The creation handler.
    GameMenuUtils::Randomize();
    // Comes after the properties above, and the radio margins follow the pictures; keep this order
    // when adding a step.
    LoadDefinitions();
    SetRadioCaptionMargins();
    // Published last, so nobody reaches a half-built module through Data().
    g_data = this;
}

TData::~TData()
{
    // The check keeps a newer TData published when an older one is destroyed after it.
    if (g_data == this)
        g_data = nullptr;
}

// Without a graphics module the definitions keep their fonts and layout but get no pictures. The
// shared picture object has to live through the whole loop, since it is what lets rows with the
// same base name reuse a decoded picture.
void TData::LoadDefinitions()
{
    const TGraphicsModule* g = graphics();
    if (!g)
        return;
    // Several definitions share a picture set: each picture is read and decoded once.
    const TGraphicsModule::TSharedPictures shared(*g);
    for (std::size_t i = 0; i < m_definitions.size(); ++i) {
        const Entry& e = Table()[i];
        if (e.fiveStates)
            g->LoadButtonDefinition(*m_definitions[i], e.base);
        else
            g->LoadTwoStateDefinition(*m_definitions[i], e.base);
    }
}

void TData::SetRadioCaptionMargins()
{
    for (const char* name : {"gdfBtnRadioT1", "gdfBtnRadioT2", "gdfBtnRadioT3", "gdfBtnRadioT4"})
        TGraphicsModule::SetCaptionMargins(*Definition(name), 35, 0, 0, 0);
}

void TData::PreLoadImage(std::unique_ptr<TTarga>& picture, const std::string& name)
{
    PreLoadPicture(picture, name);
}

// Kinds 1 to 4 are the left, right, up and down keys, 5 to 8 the same directions for the joystick,
// and 9 the plain joystick button. So 4 gives gdfBtnControlKeyDown, while 0 or 12 falls back to
// gdfBtnControlKeyNormal. The order differs from Table(), where the plain joystick entry comes
// before its directions.
TGDIButtonDefinition* TData::GetControlKeyDefinition(int kind) const
{
    static const char* names[] = {"gdfBtnControlKeyNormal", "gdfBtnControlKeyLeft", "gdfBtnControlKeyRight",
                                  "gdfBtnControlKeyUp",     "gdfBtnControlKeyDown", "gdfBtnControlJoyLeft",
                                  "gdfBtnControlJoyRight",  "gdfBtnControlJoyUp",   "gdfBtnControlJoyDown",
                                  "gdfBtnControlJoyNormal"};
    return Definition(kind >= 1 && kind <= 9 ? names[kind] : names[0]);
}

// The cast gives null both for a missing component and for one of another type, so the assertion
// covers the two cases.
TGDIButtonDefinition* TData::Definition(const std::string& name) const
{
    auto* d = dynamic_cast<TGDIButtonDefinition*>(FindComponent(name));
    dsk::Assert(d != nullptr, "TData: no button definition " + name);
    return d;
}

} // namespace menu
