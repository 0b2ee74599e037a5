/*
 * Loads form-wide defaults from the [Default] section of a chain of ini files, then positions,
 * captions and styles a form's components from the section named after the form's class. DoCreated
 * must run first, since it opens the chain and fills m_defaults; DoDestroying closes the chain,
 * and reads through Chain() need it open. ApplyFormDefinition walks the components and picks, by
 * kind, which helpers run, each building its keys as component name plus a suffix such as ".Left".
 */
#include "menu/mdlformdef.hpp"

#include "menu/gamemenuutils.hpp"

namespace menu {
namespace {

// A word's index is its bit number in TFontStyles, so the order matters: fsBold is 1, fsItalic 2,
// fsUnderline 4, fsStrikeOut 8. Both conversion loops rely on there being four entries.
const char* const kStyleWords[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

} // namespace

const TFontDef& ScreenHintFont()
{
    static const TFontDef font{"MS Sans Serif", 11, 0x000000, 0};
    return font;
}

// Matches by case-sensitive substring, so separators, brackets and word order don't matter and
// unknown words are ignored. "[fsBold,fsUnderline]" gives 1 | 4 = 5; empty text gives 0.
TFontStyles StylesFromText(const std::string& text)
{
    TFontStyles s = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (text.find(kStyleWords[i]) != std::string::npos)
            s |= 1u << i;
    return s;
}

// Joins the words in bit order: 5 becomes "fsBold,fsUnderline", and 0 an empty string. Bits above
// the fourth are dropped.
std::string TextFromStyles(TFontStyles styles)
{
    std::string out;
    for (unsigned i = 0; i < 4; ++i)
        if (styles & (1u << i))
            out += (out.empty() ? "" : ",") + std::string(kStyleWords[i]);
    return out;
}

void TFormDefModule::DoCreated()
{
    m_chain = std::make_unique<TMultiIniFile>(GameMenuUtils::GetFormsIniFileName());
    // The texts are not loaded yet: [Default] is taken as written.
    TDefaultValues d;
    TMultiIniFile& c = *m_chain;
    // Each field's initial value doubles as the fallback for its key; FontStyles instead falls
    // back to no styles.
    d.Caption = c.ReadString("Default", "Caption", d.Caption);
    d.Hint = c.ReadString("Default", "Hint", d.Hint);
    d.Font = c.ReadInteger("Default", "Font", d.Font);
    d.FontStyles = StylesFromText(c.ReadString("Default", "FontStyles", ""));
    d.FontName = c.ReadString("Default", "FontName", d.FontName);
    d.FontSize = c.ReadInteger("Default", "FontSize", d.FontSize);
    d.BtnFontSize = c.ReadInteger("Default", "BtnFontSize", d.BtnFontSize);
    d.FontColor = static_cast<std::uint32_t>(c.ReadInteger("Default", "FontColor", static_cast<int>(d.FontColor)));
    d.BtnFontColor =
        static_cast<std::uint32_t>(c.ReadInteger("Default", "BtnFontColor", static_cast<int>(d.BtnFontColor)));
    d.DisabledFontColor = static_cast<std::uint32_t>(
        c.ReadInteger("Default", "DisabledFontColor", static_cast<int>(d.DisabledFontColor)));
    for (std::size_t i = 0; i < d.ColWidth.size(); ++i)
        d.ColWidth[i] = c.ReadInteger("Default", "ColWidth" + std::to_string(i), d.ColWidth[i]);
    m_defaults = d;
}

void TFormDefModule::DoDestroying()
{
    m_chain.reset();
}

// Guards the reads made before DoCreated or after DoDestroying, when there is no chain.
TMultiIniFile& TFormDefModule::Chain()
{
    dsk::Assert(m_chain != nullptr, " Field 'FIniFile' cannot be nil");
    return *m_chain;
}

// The fallback goes through the language lookup too, not just text found in the ini. When the
// lookup has no answer, the text stays as read.
void TFormDefModule::ReadText(const std::string& section, const std::string& key, std::string& text,
                              const std::string& def)
{
    text = Chain().ReadString(section, key, def);
    if (!text.empty() && LanguageTextSource())
        if (auto t = LanguageTextSource()(text))
            text = *t;
}

int TFormDefModule::ReadNumber(const std::string& section, const std::string& key, int def)
{
    return Chain().ReadInteger(section, key, def);
}

bool TFormDefModule::ReadFlag(const std::string& section, const std::string& key, bool def)
{
    return Chain().ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Starts from a copy of the hint font, so a missing height stays 11, while the name falls back to
// m_defaults and the colour to the caller's choice. Missing styles mean none.
void TFormDefModule::ApplyFont(const std::string& section, const std::string& name, IFormDefinable& d,
                               std::uint32_t defaultColor)
{
    TFontDef font = ScreenHintFont();
    std::string text;
    ReadText(section, name + ".FontStyles", text, "");
    font.Styles = StylesFromText(text);
    ReadText(section, name + ".FontName", font.Name, m_defaults.FontName);
    font.Height = ReadNumber(section, name + ".FontHeight", font.Height);
    font.Color = static_cast<std::uint32_t>(ReadNumber(section, name + ".FontColor", static_cast<int>(defaultColor)));
    d.SetDefFont(font);
}

// Current bounds are the fallbacks, so a missing key leaves that coordinate alone. With size
// false, the Width and Height keys are not even read.
void TFormDefModule::ApplyBounds(const std::string& section, const std::string& name, plat::gui::TControl& c, bool size)
{
    const int left = ReadNumber(section, name + ".Left", c.Left());
    const int top = ReadNumber(section, name + ".Top", c.Top());
    int width = c.Width(), height = c.Height();
    if (size) {
        width = ReadNumber(section, name + ".Width", width);
        height = ReadNumber(section, name + ".Height", height);
    }
    c.SetBounds(left, top, width, height);
}

void TFormDefModule::ApplyFormDefinition(plat::gui::TCustomForm& form)
{
    // A form's definition reads its section key by key: the chain's files are parsed once
    // for the whole form.
    const TIniReadScope scope;
    const std::string section = form.ClassName();
    for (int i = 0; i < form.ComponentCount(); ++i) {
        plat::gui::TComponent* component = form.Components(i);
        const std::string& name = component->Name();
        auto* d = dynamic_cast<IFormDefinable*>(component);
        auto* c = dynamic_cast<plat::gui::TControl*>(component);
        // Keys are built from the name, so an unnamed component cannot be addressed; the rest need
        // both interfaces, one for text and font, the other for bounds.
        if (name.empty() || !d || !c)
            continue;
        auto caption = [&] {
            std::string text;
            ReadText(section, name + ".Caption", text, d->DefCaption());
            d->SetDefCaption(text);
        };
        auto antiAliased = [&] { d->SetDefAntiAliased(ReadFlag(section, name + ".AntiAliased", true)); };
        // A kind without a case here is left untouched.
        switch (d->FormDefKind()) {
        case TFormDefKind::Label:
            ApplyFont(section, name, *d, m_defaults.FontColor);
            antiAliased();
            caption();
            ApplyBounds(section, name, *c, true);
            break;
        // These three take no font from the ini and keep their current size.
        case TFormDefKind::Button:
        case TFormDefKind::RadioButton:
        case TFormDefKind::CheckBox:
            caption();
            antiAliased();
            ApplyBounds(section, name, *c, false);
            break;
        case TFormDefKind::Panel:
            caption();
            ApplyBounds(section, name, *c, true);
            break;
        case TFormDefKind::Edit:
            ApplyFont(section, name, *d, 0x000000); // the system's window-text colour
            ApplyBounds(section, name, *c, false);
            break;
        case TFormDefKind::Graphic:
        case TFormDefKind::Slider:
        case TFormDefKind::ComboBox:
        case TFormDefKind::MultiProgressBar:
            ApplyBounds(section, name, *c, false);
            break;
        }
    }
}

} // namespace menu
