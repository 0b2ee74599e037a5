// The readers of the font file and of the overlay files.
#include "hud/hud_filler.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_env.hpp"
#include "hud/hud_exception.hpp"
#include "hud/hud_manager.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace {

bool Debug()
{
    return GetDebugOverlay().GetInt() != 0;
}

void Log(const std::string& text)
{
    if (Debug())
        LogDebugString(text);
}

// The key's text when the section's keys (ReadIniKeys) hold it, compared without case as
// the INI reads compare; "" otherwise. A font's sections hold a few of the many character
// keys a font asks for, and each read goes to the file.
std::string ReadIniStringIfHeld(const std::vector<std::string>& keys, const std::string& section,
                                const std::string& key)
{
    for (const std::string& k : keys)
        if (plat::iequals(k, key))
            return ReadIniString(section, key);
    return {};
}

// The component name of entry i of a list; an empty one raises.
std::string Heading(const char* list, int i)
{
    // Entries are keyed by number from 0, so a list with Count 2 needs the keys 0 and 1.
    const std::string name = ReadIniString(list, IntToString(i));
    if (name.empty())
        HUD_RAISE("Overlay heading " + IntToString(i) + " not found");
    return name;
}

} // namespace

D3DVECTOR ReadXYZ(const std::string& value)
{
    std::vector<std::string> pieces;
    CString::Tokenize(value, ",;", pieces);
    const int count = static_cast<int>(pieces.size());
    if (count != 2 && count != 3)
        HUD_RAISE("Invalid no of X;Y;Z arguments (" + IntToString(count) + " for line " + value);
    // The third value stays 0.0 when only two pieces are given: "10;20" gives {10, 20, 0}.
    float v[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        bool failed = false;
        v[i] = ParseFloat(pieces[static_cast<std::size_t>(i)], &failed);
        if (failed)
            HUD_RAISE("Incorrect X;Y;Z-values in ReadXYZ: " + value);
    }
    return {v[0], v[1], v[2]};
}

// ---- fonts ---------------------------------------------------------------------------------

void CHudFontFiller::Fill()
{
    // Selects the file for the reads that follow, which name only a section and a key. Selecting
    // another file before Fill ends would send the remaining reads there.
    set_ini_filename(m_File.c_str());
    const int count = read_ini_value_setting("Fonts", "Count");
    // All headings are collected before the first font is made, so a gap in the list raises while
    // the table is still unchanged.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(Heading("Fonts", i));
    // Space needs its word key here, because the loop over the _ASCII section starts at 33 and
    // never asks for code 32.
    static const struct {
        const char* key;
        int code;
    } kNamed[] = {{"A", 'A'}, {"B", 'B'}, {"C", 'C'}, {"D", 'D'}, {"E", 'E'}, {"F", 'F'},     {"G", 'G'},
                  {"H", 'H'}, {"I", 'I'}, {"J", 'J'}, {"K", 'K'}, {"L", 'L'}, {"M", 'M'},     {"N", 'N'},
                  {"O", 'O'}, {"P", 'P'}, {"Q", 'Q'}, {"R", 'R'}, {"S", 'S'}, {"T", 'T'},     {"U", 'U'},
                  {"V", 'V'}, {"W", 'W'}, {"X", 'X'}, {"Y", 'Y'}, {"Z", 'Z'}, {"SPACE", ' '}, {"SEMICOLON", ';'}};
    for (const std::string& name : names) {
        Log("Creating font " + name);
        CHudFont* font = m_Table->CreateFont(name);
        font->SetDistance(ReadIniFloat(name, "DISTANCE"));
        const std::vector<std::string> named_keys = ReadIniKeys(name);
        for (const auto& k : kNamed) {
            const std::string line = ReadIniStringIfHeld(named_keys, name, k.key);
            if (!line.empty())
                DefineChar(*font, k.code, line);
        }
        const std::string ascii = name + "_ASCII";
        const std::vector<std::string> ascii_keys = ReadIniKeys(ascii);
        // The character itself is tried as the key first, then its decimal code: for 65, "A" and
        // then "65". Starting at 33 means each decimal key has at least two digits and cannot be
        // mistaken for a digit character. Keys compare without case, so a key "A" also answers for
        // code 97. A character found in both sections is defined again here, after the named one.
        for (int code = 33; code <= 255; ++code) {
            const std::string key(1, static_cast<char>(code));
            std::string line = ReadIniStringIfHeld(ascii_keys, ascii, key);
            if (line.empty())
                line = ReadIniStringIfHeld(ascii_keys, ascii, IntToString(code));
            if (line.empty())
                continue;
            Log("Found character " + key);
            DefineChar(*font, code, line);
        }
        // Comes after both sections are read, so that capitals defined in either one can be passed
        // on to lower-case letters that have no object.
        font->CopyUpperToLower();
    }
}

// Turns one line, "texture;x;y;width;height" with an optional base, into a textured quad and
// registers its object with the font. The numbers are texels within the texture.
void CHudFontFiller::DefineChar(CHudFont& font, int code, const std::string& line)
{
    // The split leaves its pieces in shared state that the argument getters below read by index,
    // so no other line may be split before they are done.
    const int count = get_ini_arguments_online(line.c_str(), ",;");
    if (count < 5)
        HUD_RAISE("Wrong number of arguments (" + IntToString(count) + ") in character " +
                  std::string(1, static_cast<char>(code)) + "(" + IntToString(code) + ") in font " + font.GetName());
    const std::string texture = GetIniArgumentString(0) + ".PCX";
    const auto x = static_cast<float>(get_ini_argument_value(1));
    const auto y = static_cast<float>(get_ini_argument_value(2));
    const auto w = static_cast<float>(get_ini_argument_value(3));
    const auto h = static_cast<float>(get_ini_argument_value(4));
    // A line of five arguments has no base: it sits on the baseline.
    const auto b = count > 5 ? static_cast<float>(get_ini_argument_value(5)) : 0.0f;

    const int t = HudAnimSystem().find_texture_index(texture.c_str());
    const c_texture* tex = d3d_get_texture(t);
    // A texture that is not there counts as size 0 and raises like an empty one, which also keeps
    // the divisions for the texture coordinates away from zero.
    const int tw = tex ? tex->width : 0, th = tex ? tex->height : 0;
    if (tw == 0 || th == 0)
        HUD_RAISE("Texture " + texture + " width / height is 0");
    const auto TW = static_cast<float>(tw), TH = static_cast<float>(th);
    // The quad is centred on x 0 and reaches down by the base: width 10, height 12 and base 2 span
    // x -5 to 5 and y -2 to 10. Texture rows count downward, so the upper corners take y and the
    // lower ones y + h. With x 64 in a texture 256 wide, u starts at 0.25.
    const plat::D3DLVERTEX v[4] = {
        {-w / 2, h - b, 0, 0, 0xFFFFFFFFu, 0, x / TW, y / TH},
        {w / 2, h - b, 0, 0, 0xFFFFFFFFu, 0, (x + w) / TW, y / TH},
        {w / 2, -b, 0, 0, 0xFFFFFFFFu, 0, (x + w) / TW, (y + h) / TH},
        {-w / 2, -b, 0, 0, 0xFFFFFFFFu, 0, x / TW, (y + h) / TH},
    };
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const int mesh = d3d_create_mesh(v, 4, indices, 6);
    // The callback does nothing; a character appears when an element holding this object calls its
    // draw.
    const int object = d3d_add_object_mesh(mesh, t, &HudObjectNoDraw);
    if (HudAlphaBlendingOption())
        d3d_get_object(object).alpha = 1;
    font.SetChar(code, object, w);
    font.SetCharHeight(code, h);
    font.SetCharBase(code, b);
}

// ---- overlay files -------------------------------------------------------------------------

void CHudIniFiller::Fill()
{
    set_ini_filename(m_File.c_str());
    // The order matters, because a parent must already be in the manager when its child is read.
    // Composites therefore precede elements and strings, and a composite must be listed after its
    // own parent. Pictures are read first, so they can only hang under composites that were there
    // before this list, such as the top one.
    static const struct {
        const char* list;
        const char* kind; // named in the log; null: nothing is logged
        void (CHudIniFiller::*read)(const std::string&);
    } kLists[] = {
        {"Pictures", "pictures", &CHudIniFiller::ReadPicture},
        {"Composites", "composites", &CHudIniFiller::ReadComposite},
        {"Elements", "elements", &CHudIniFiller::ReadElement},
        {"Strings", nullptr, &CHudIniFiller::ReadString},
    };
    for (const auto& l : kLists) {
        const int count = read_ini_value_setting(l.list, "Count");
        if (l.kind)
            Log(FormatString("Reading %d %s:", count, l.kind));
        for (int i = 0; i < count; ++i) {
            const std::string name = Heading(l.list, i);
            if (l.kind)
                Log("Reading " + name);
            (this->*l.read)(name);
        }
    }
}

// Callers run this before they create the component, so a missing or unknown parent raises with
// nothing added to the tree.
CHudComposite* CHudIniFiller::ReadParent(const std::string& name)
{
    const std::string parent = ReadIniString(name, "Parent");
    if (parent.empty())
        HUD_RAISE("No parent in ini-file for component " + name);
    return CheckNotNull(m_Manager->FindComposite(parent), "Parent composite " + parent + " not found in overlay",
                        __FILE__, __LINE__);
}

void CHudIniFiller::ReadCompositePosition(CHudComponent& c, const std::string& name)
{
    const std::string value = ReadIniString(name, "Position");
    if (value.empty())
        return;
    const D3DVECTOR p = ReadXYZ(value);
    // Down by the screen's shape as elements go (a screen wider than 4:3 is lower).
    const float aspect = static_cast<float>(xvga_screen_width) / static_cast<float>(xvga_screen_height);
    // The file counts y downward and the tree upward, hence the minus. On a 4:3 screen 320;240
    // becomes 1.0;-1.0; on a 16:9 screen the y part shrinks to -0.75.
    c.SetPosition({2.0f * p.x / m_Width, -2.0f * p.y / m_Height * (4.0f / 3.0f) / aspect, p.z / m_Width});
}

void CHudIniFiller::ReadElementPosition(CHudComponent& c, const std::string& name, bool always)
{
    const std::string value = ReadIniString(name, "Position");
    if (value.empty() && !always)
        return;
    const D3DVECTOR p = value.empty() ? D3DVECTOR{0, 0, 0} : ReadXYZ(value);
    // tan(45 degrees) is 1, so k is 0.99. On a 4:3 screen 160;120 becomes 0.495;-0.495. The
    // screen's size is taken at the moment of reading.
    const float k = 0.99f * std::tan(std::numbers::pi_v<float> / 4.0f);
    const float aspect = static_cast<float>(xvga_screen_width) / static_cast<float>(xvga_screen_height);
    c.SetPosition({k * p.x / 320.0f, -(4.0f / 3.0f) / aspect * k * p.y / 240.0f, k * p.z / 320.0f});
}

D3DVECTOR CHudIniFiller::ReadScale(const std::string& name)
{
    const std::string value = ReadIniString(name, "Scale");
    // The default of 1 for z holds only when the key is absent: "2;2" goes through ReadXYZ and
    // gives z 0.
    return value.empty() ? D3DVECTOR{1, 1, 1} : ReadXYZ(value);
}

void CHudIniFiller::ReadRotation(CHudComponent& c, const std::string& name)
{
    const std::string value = ReadIniString(name, "Rotation");
    const D3DVECTOR r = value.empty() ? D3DVECTOR{0, 0, 0} : ReadXYZ(value);
    // Degrees become angle units of 4096 to a full turn, so 90 turns into 1024. Unlike the
    // position, an absent key still sets the rotation, to zero.
    const float f = 4096.0f / 360.0f;
    c.SetRotation({r.x * f, r.y * f, r.z * f});
}

void CHudIniFiller::ReadVisible(CHudComponent& c, const std::string& name)
{
    const std::string value = ReadIniString(name, "Visible");
    // Without the key the component keeps the state it was made with: the constructors start
    // elements and pictures hidden and composites visible.
    if (value.empty())
        return;
    if (plat::iequals(value, "true"))
        c.SetVisible(true);
    else if (plat::iequals(value, "false"))
        c.SetVisible(false);
    else
        HUD_RAISE("Invalid Visible value for " + name + " (" + value + ")");
}

void CHudIniFiller::ReadColour(CHudComponent& c, const std::string& name)
{
    const std::string value = ReadIniString(name, "RGBA");
    if (value.empty())
        return;
    // The file's order is red, green, blue, alpha, while the packed colour has alpha on top:
    // "255;128;0;255" becomes 0xFFFF8000. SetRGBA drops the result while the colour switch is off,
    // so the switch has to be set before the file is read.
    if (get_ini_arguments_online(value.c_str(), ",;") != 4)
        HUD_RAISE("Invalid number of arguments for RGBA " + name);
    std::uint32_t channel[4];
    for (int i = 0; i < 4; ++i) {
        const int v = get_ini_argument_value(i);
        // A channel outside a byte would spill into its neighbour.
        if (v < 0 || v > 255)
            HUD_RAISE("Invalid RGBA value for " + name);
        channel[i] = static_cast<std::uint32_t>(v);
    }
    c.SetRGBA(channel[3] << 24 | channel[0] << 16 | channel[1] << 8 | channel[2]);
}

void CHudIniFiller::ReadPicture(const std::string& name)
{
    CHudComposite* parent = ReadParent(name);
    CHudPicture* p = m_Manager->CreatePicture(parent, name);
    ReadElementPosition(*p, name, false);
    p->SetScale(ReadScale(name));
    ReadRotation(*p, name);
    ReadVisible(*p, name);
    ReadColour(*p, name);
}

void CHudIniFiller::ReadComposite(const std::string& name)
{
    CHudComposite* parent = ReadParent(name);
    CHudComposite* c = m_Manager->CreateComposite(parent, name);
    ReadCompositePosition(*c, name);
    c->SetScale(ReadScale(name));
    ReadRotation(*c, name);
    ReadVisible(*c, name);
    // Components added under this composite later take its colour from AddComponent, so the colour
    // is set here before the lists of elements and strings are read.
    ReadColour(*c, name);
}

void CHudIniFiller::ReadElement(const std::string& name)
{
    CHudComposite* parent = ReadParent(name);
    // Without an Anim key the element is created with no animation named; DoRender skips an
    // element for as long as it has no object.
    const std::string anim = ReadIniString(name, "Anim");
    CHudElement* e =
        anim.empty() ? m_Manager->CreateElement(parent, name) : m_Manager->CreateAnimElement(parent, anim, name);
    ReadElementPosition(*e, name, false);
    e->SetScale(ReadScale(name));
    ReadRotation(*e, name);
    ReadVisible(*e, name);
    ReadColour(*e, name);
}

void CHudIniFiller::ReadString(const std::string& name)
{
    CHudComposite* parent = ReadParent(name);
    // Only the upper limit is checked here; a length below 1 raises in the string's constructor.
    const int length = read_ini_value_setting(name.c_str(), "Length");
    // Each place of a string is a character element, made and named in the whole tree.
    if (length > kMaxHudStringLength)
        HUD_RAISE(m_File + ", [" + name + "] Length=" + IntToString(length) + ": a string holds at most " +
                  IntToString(kMaxHudStringLength) + " characters");
    const std::string type = ReadIniString(name, "Type");
    int kind = 0;
    if (plat::iequals(type, "Fixed"))
        kind = CHudManager::kFixedString;
    else if (plat::iequals(type, "Proportional"))
        kind = CHudManager::kPropString;
    else
        HUD_RAISE("Unknown string type " + type);
    const std::string fontName = ReadIniString(name, "Font");
    // Fonts are looked up, not loaded, so the font file has to be read before any overlay that has
    // strings.
    CHudFont* font = CheckNotNull(m_Manager->FindFont(fontName), "Unknown font " + fontName, __FILE__, __LINE__);
    CHudString* s = m_Manager->CreateString(parent, name, length, font, kind);
    // True, so a string without a Position key is put at 0;0;0 instead of keeping the place it was
    // made with.
    ReadElementPosition(*s, name, true);
    s->SetScale(ReadScale(name));
    ReadRotation(*s, name);
    ReadVisible(*s, name);
    ReadColour(*s, name);
    const std::string alignment = ReadIniString(name, "Alignment");
    if (!alignment.empty()) {
        if (plat::iequals(alignment, "LEFT"))
            s->SetAlignment(CHudString::kLeft);
        else if (plat::iequals(alignment, "CENTER"))
            s->SetAlignment(CHudString::kCenter);
        else if (plat::iequals(alignment, "RIGHT"))
            s->SetAlignment(CHudString::kRight);
        else
            HUD_RAISE("Undefined alignment : " + alignment);
    }
    s->SetText(ReadIniString(name, "Text"));
    const std::string maxWidth = ReadIniString(name, "MaxCharWidth");
    // The font's widest character sets the slot width unless the section gives its own.
    const float m = maxWidth.empty() ? font->GetMaxCharWidth() : ReadIniFloat(name, "MaxCharWidth");
    // SetWidth takes the width of the whole string and divides it by the length again, so the
    // length cancels out. With m 16 and length 10 the total is 0.25 and the character width 0.25 *
    // 2 / 10 = 0.05, which is 16 / 320. It comes last because it also runs the layout, which then
    // sees the final scale, alignment and text.
    s->SetWidth(m * static_cast<float>(length) / m_Width);
}
