// The font file and overlay files read from INI files held in memory: what each key
// builds, and every format error with its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dx3d/mesh.hpp"
#include "hud/hud_exception.hpp"
#include "hud/hud_filler.hpp"
#include "hud/hud_manager.hpp"
#include "hud_rig.hpp"

using hud_test::IniFiles;
using hud_test::Rig;

namespace {

// The text of what the call raises: a CHudException's message, a plain text as it is,
// "" when nothing is raised.
template <class F>
std::string raised(F&& f)
{
    // Two kinds of exception become text here. One of another type passes through and ends the
    // test as a failure.
    try {
        f();
    } catch (const CHudException& e) {
        return e.what();
    } catch (const std::string& text) {
        // The prefix lets a case tell a thrown std::string from a CHudException with the same
        // words, as in "plain: wide - Bad float".
        return "plain: " + text;
    }
    return "";
}

// Gives each test a manager with an empty top composite and one small font. The helpers put INI
// text in memory under a fixed name, run the filler on it and hand back the error text, so a test
// compares with "" for success.
struct Fillers : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the manager and the fonts go
    // first, while the rig's object and texture tables still exist. The rig also opens HUD.IMG
    // before the next member switches file access to memory.
    Rig rig;
    IniFiles files;
    CHudFontTable fonts;
    CHudManager m{&fonts};

    void SetUp() override
    {
        m.CreateTop();
        m.SetTransparency(true);
        m.SetAlphaBlending(true);
        // Neither character has an object (-1); only the widths count here. The widest, 8, is the
        // slot width a string gets when its section gives no MaxCharWidth.
        CHudFont* f = fonts.CreateFont("Digits");
        f->SetChar(' ', -1, 6.0f);
        f->SetChar('7', -1, 8.0f);
    }
    // The components go into the fixture's own manager and stay there, so a second call in the
    // same test would add to the first one's tree.
    std::string fill(const std::string& text)
    {
        files.put("ovl_t.ini", text);
        return raised([&] { CHudIniFiller(&m, "ovl_t.ini").Fill(); });
    }
    std::string fill_fonts(const std::string& text)
    {
        files.put("ovl_font.ini", text);
        return raised([&] { CHudFontFiller(&fonts, "ovl_font.ini").Fill(); });
    }
    // Direct children only, in the order they were added, which is also how a test checks the
    // order of reading.
    static std::vector<std::string> names(const CHudComposite& c)
    {
        std::vector<std::string> out;
        for (const auto& child : c.GetChildren())
            out.push_back(child->GetName());
        return out;
    }
};

using hud_test::kK;

TEST_F(Fillers, OverlayKeysBuildTheirComponents)
{
    // The input mixes spellings on purpose: SCREEN and Screen, centre for Centre, TRUE and true,
    // semicolons and commas between numbers. Keys left out, such as Visible on Logo or RGBA on
    // Lamp, test the defaults. Gap has a string, Lap, as its parent.
    ASSERT_EQ(
        fill("[Pictures]\r\nCount=1\r\n0=Logo\r\n"
             "[Logo]\r\nParent=SCREEN\r\nPosition=100;50\r\n"
             "[Composites]\r\nCount=2\r\n0=Centre\r\n1=Inner\r\n"
             "[Centre]\r\nParent=Screen\r\nPosition=320;240\r\nScale=2;2\r\nRotation=90;0;0\r\nRGBA=255;0;0;128\r\n"
             "[Inner]\r\nParent=centre\r\nVisible=FALSE\r\nRGBA=0,0,255,255\r\n"
             "[Elements]\r\nCount=3\r\n0=Lamp\r\n1=Bare\r\n2=Shown\r\n"
             "[Lamp]\r\nParent=Centre\r\nAnim=hud_lamp\r\nPosition=100;50;20\r\nScale=2;2;2\r\n"
             "[Bare]\r\nParent=Inner\r\n"
             "[Shown]\r\nParent=Screen\r\nVisible=TRUE\r\n"
             "[Strings]\r\nCount=2\r\n0=Lap\r\n1=Gap\r\n"
             "[Lap]\r\nParent=Centre\r\nLength=4\r\nType=fixed\r\nFont=Digits\r\nText=77\r\n"
             "[Gap]\r\nParent=Lap\r\nLength=2\r\nType=PROPORTIONAL\r\nFont=Digits\r\nAlignment=center\r\n"
             "MaxCharWidth=10.5\r\nVisible=true\r\n"),
        "");
    // Pictures, composites, elements, strings: each list in file order.
    EXPECT_EQ(names(*m.GetTop()), (std::vector<std::string>{"Logo", "Centre", "Shown"}));
    CHudComposite* centre = m.FindComposite("Centre");
    ASSERT_NE(centre, nullptr);
    // Inner comes from the composites, Lamp from the elements and Lap from the strings, so one
    // parent collects children from three lists in the order the lists are read.
    EXPECT_EQ(names(*centre), (std::vector<std::string>{"Inner", "Lamp", "Lap"}));

    // Pictures and elements by the element rule (0.99 X / 320, -0.99 Y / 240 on 4:3).
    CHudPicture* logo = m.FindPicture("Logo");
    // 0.99 * 100 / 320 = 0.309375 here, and -0.99 * 50 / 240 = -0.20625 for y, which is negative
    // because file positions count downwards.
    EXPECT_NEAR(logo->GetPosition().x, kK * 100 / 320, 1e-6f);
    EXPECT_NEAR(logo->GetPosition().y, -kK * 50 / 240, 1e-6f);
    // Without a Visible key a component starts hidden.
    EXPECT_FALSE(logo->IsVisible());
    // A composite at the reference screen's centre has its origin at the HUD's.
    centre->ComputeFrame(m.GetRootFrame());
    // The frame is computed by the explicit call above, since nothing has been rendered yet.
    // Position 320;240 is half of 640 x 480, hence 0 on both axes.
    EXPECT_NEAR(centre->GetFrame().x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre->GetFrame().y, 0.0f, 1e-6f);
    EXPECT_EQ(centre->GetScale().x, 2.0f);
    EXPECT_EQ(centre->GetScale().y, 2.0f);
    EXPECT_EQ(centre->GetScale().z, 0.0f) << "two pieces: z 0";
    // Angles are in degrees in the file and in 4096ths of a turn in the component: 90 / 360 * 4096
    // = 1024.
    EXPECT_NEAR(centre->GetRotation().x, 1024.0f, 1e-3f);
    // The file's order is red, green, blue, alpha, but the packed value has alpha on top:
    // 255;0;0;128 gives 0x80, 0xFF, 0x00, 0x00.
    EXPECT_EQ(centre->GetRGBA(), 0x80FF0000u);
    EXPECT_TRUE(centre->IsVisible());
    EXPECT_FALSE(m.FindComposite("Inner")->IsVisible());
    EXPECT_EQ(m.FindComposite("Inner")->GetRGBA(), 0xFF0000FFu);

    CHudElement* lamp = m.FindElement("Lamp");
    // Depth is divided by 320 like x, not by 240: 0.99 * 20 / 320 = 0.061875.
    EXPECT_NEAR(lamp->GetPosition().z, kK * 20 / 320, 1e-6f);
    EXPECT_NEAR(lamp->GetScale().x, 2 * kK / 320, 1e-7f);
    // The file writes hud_lamp in lower case, so this also shows that the animation is found
    // without regard to case.
    EXPECT_EQ(d3d_get_object(lamp->GetObject()).animation, rig.anims.find_anim_name_index("HUD_LAMP"));
    EXPECT_EQ(lamp->GetRGBA(), 0x80FF0000u) << "the parent's colour";
    // An element without an Anim key is still created, with -1 in place of an object.
    EXPECT_EQ(m.FindElement("Bare")->GetObject(), -1);
    // Bare has no RGBA of its own and takes the blue of Inner, its direct parent, not the red of
    // Centre above it.
    EXPECT_EQ(m.FindElement("Bare")->GetRGBA(), 0xFF0000FFu);
    EXPECT_FALSE(m.FindElement("Bare")->IsVisible());
    EXPECT_TRUE(m.FindElement("Shown")->IsVisible());

    // Strings: fixed, right-aligned by default, slot width from the font's widest (8);
    // proportional under a string, centred, its own slot width.
    CHudString* lap = m.FindString("Lap");
    // The base pointer doesn't show which class the Type key chose; the cast does. Type is read
    // without case: "fixed" here, "PROPORTIONAL" for Gap.
    EXPECT_NE(dynamic_cast<CHudFixedString*>(lap), nullptr);
    EXPECT_EQ(lap->GetAlignment(), CHudString::kRight);
    EXPECT_EQ(lap->GetText(), "77");
    EXPECT_FLOAT_EQ(lap->GetCharWidth(), 8.0f / 320.0f);
    EXPECT_FALSE(lap->IsVisible());
    EXPECT_EQ(lap->GetPosition().x, 0.0f);
    CHudString* gap = m.FindString("gap");
    EXPECT_NE(dynamic_cast<CHudPropString*>(gap), nullptr);
    EXPECT_EQ(gap->GetAlignment(), CHudString::kCenter);
    // MaxCharWidth replaces the font's widest character: 10.5 / 320, where the font would give 8 /
    // 320.
    EXPECT_FLOAT_EQ(gap->GetCharWidth(), 10.5f / 320.0f);
    EXPECT_TRUE(gap->IsVisible());
}

TEST_F(Fillers, ListsWithoutCountsBuildNothing)
{
    // Three ways to have no count: Count=0, no Count key, and a Count that is not a number. In
    // each the entry 0= is ignored even though its section exists, and no error is raised.
    EXPECT_EQ(fill("[Pictures]\r\nCount=0\r\n0=Logo\r\n[Logo]\r\nParent=Screen\r\n[Composites]\r\n0=Box\r\n"
                   "[Box]\r\nParent=Screen\r\n[Elements]\r\nCount=none\r\n0=E\r\n[E]\r\nParent=Screen\r\n"),
              "");
    EXPECT_TRUE(m.GetTop()->GetChildren().empty());
}

// The longest string a file may ask for is made whole.
TEST_F(Fillers, TheLongestStringIsMade)
{
    ASSERT_EQ(fill("[Strings]\r\nCount=1\r\n0=S\r\n[S]\r\nParent=Screen\r\nLength=256\r\nType=Fixed\r\n"
                   "Font=Digits\r\nText=777\r\n"),
              "");
    ASSERT_NE(m.FindString("S"), nullptr);
    // There is one child for each place of Length, not for each character of the text, which has
    // only three.
    EXPECT_EQ(m.FindString("S")->GetChildren().size(), 256u);
}

TEST_F(Fillers, EachFormatErrorRaisesItsText)
{
    // The text ends inside [Box], so keys that a case appends belong to Box.
    const std::string box = "[Composites]\r\nCount=1\r\n0=Box\r\n[Box]\r\nParent=Screen\r\n";
    // Appended keys belong to [S]. To change a key that is already there, a case overwrites it in
    // place: the position comes from a second, identical text, and the count is the length of the
    // old words, 8 for "Length=2".
    auto string_with = [&](const std::string& keys) {
        return "[Strings]\r\nCount=1\r\n0=S\r\n[S]\r\nParent=Screen\r\nLength=2\r\nType=Fixed\r\nFont=Digits\r\n" +
               keys;
    };
    struct Case {
        const char* what;
        std::string file;
        std::string error;
    };
    // Some cases depend on the order of reading, not of the file. Pictures are read before
    // composites, so P can't find Box although [Composites] stands first. In the last case the
    // composite Box already exists when the element BOX is read, and names are compared without
    // case.
    const Case cases[] = {
        {"heading", "[Elements]\r\nCount=2\r\n0=A\r\n[A]\r\nParent=Screen\r\n", "(Overlay heading 1 not found)"},
        {"no parent", "[Elements]\r\nCount=1\r\n0=A\r\n", "(No parent in ini-file for component A)"},
        {"unknown parent", "[Elements]\r\nCount=1\r\n0=A\r\n[A]\r\nParent=Nope\r\n",
         "Parent composite Nope not found in overlay: Invalid NULL pointer in "},
        {"picture under a composite", box + "[Pictures]\r\nCount=1\r\n0=P\r\n[P]\r\nParent=Box\r\n",
         "Parent composite Box not found in overlay: Invalid NULL pointer in "},
        {"element as parent", "[Elements]\r\nCount=2\r\n0=A\r\n1=B\r\n[A]\r\nParent=Screen\r\n[B]\r\nParent=A\r\n",
         "Parent composite A not found in overlay"},
        {"visible", box + "Visible=yes\r\n", "(Invalid Visible value for Box (yes))"},
        {"three colours", box + "RGBA=1;2;3\r\n", "(Invalid number of arguments for RGBA Box)"},
        {"colour out of range", box + "RGBA=300;0;0;0\r\n", "(Invalid RGBA value for Box)"},
        {"negative colour", box + "RGBA=0;0;0;-1\r\n", "(Invalid RGBA value for Box)"},
        {"string type", string_with("").replace(string_with("").find("Fixed"), 5, "Bold"),
         "(Unknown string type Bold)"},
        {"font in another case", string_with("").replace(string_with("").find("Digits"), 6, "digits"),
         "Unknown font digits: Invalid NULL pointer in "},
        {"alignment", string_with("Alignment=MIDDLE\r\n"), "(Undefined alignment : MIDDLE)"},
        {"empty string", string_with("").replace(string_with("").find("Length=2"), 8, "Length=0"), "(Empty string S)"},
        // A string makes a character element for each place of its length (each looked
        // up by name in the whole tree): past 256 it is refused before any is made.
        {"longest string plus one", string_with("").replace(string_with("").find("Length=2"), 8, "Length=257"),
         "(ovl_t.ini, [S] Length=257: a string holds at most 256 characters)"},
        {"32,000 characters", string_with("").replace(string_with("").find("Length=2"), 8, "Length=32000"),
         "(ovl_t.ini, [S] Length=32000: a string holds at most 256 characters)"},
        {"four pieces", box + "Position=1;2;3;4\r\n", "(Invalid no of X;Y;Z arguments (4 for line 1;2;3;4)"},
        {"one piece", box + "Scale=2\r\n", "(Invalid no of X;Y;Z arguments (1 for line 2)"},
        {"no number", box + "Rotation=1;x\r\n", "(Incorrect X;Y;Z-values in ReadXYZ: 1;x)"},
        {"bad width", string_with("MaxCharWidth=wide\r\n"), "plain: wide - Bad float"},
        {"name taken", box + "[Elements]\r\nCount=1\r\n0=BOX\r\n[BOX]\r\nParent=Screen\r\n",
         "(Component name already exists: BOX)"},
    };
    for (const Case& c : cases) {
        // A load that fails may leave components behind, and many cases reuse the names A, S and
        // Box. A new manager for each case keeps a leftover from raising "Component name already
        // exists" instead of the wanted error. The font table can be shared, as these files add no
        // fonts.
        CHudManager fresh(&fonts);
        fresh.CreateTop();
        files.put("ovl_t.ini", c.file);
        const std::string e = raised([&] { CHudIniFiller(&fresh, "ovl_t.ini").Fill(); });
        // Only part of the message is compared, because some texts go on after the words given
        // here. A case that raises nothing still fails: no wanted text is found in "".
        EXPECT_NE(e.find(c.error), std::string::npos) << c.what << ": " << e;
    }
}

// Character keys are found as the INI reads find keys: without case, and a key whose value
// is empty gives way to the character's number.
TEST_F(Fillers, FontCharacterKeysAreFoundWithoutCase)
{
    // The font is F but its sections are [f] and [f_ascii], so section names are matched without
    // case too. 99 is the code of c, and the key byte 0xE9 lies above the ASCII range.
    ASSERT_EQ(fill_fonts("[Fonts]\r\nCount=1\r\n0=F\r\n"
                         "[f]\r\nz=FONT,0,0,3,3,0\r\nSpace=FONT,0,0,5,5,0\r\n"
                         "[f_ascii]\r\nq=FONT,0,0,9,9,0\r\nc=\r\n99=FONT,0,0,7,7,0\r\n\xE9=FONT,0,0,4,4,0\r\n"),
              "");
    CHudFont* f = fonts.Find("F");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCharWidth('Z'), 3.0f);
    EXPECT_EQ(f->GetCharWidth(' '), 5.0f);
    EXPECT_EQ(f->GetCharWidth('Q'), 9.0f) << "q answers Q";
    EXPECT_EQ(f->GetCharWidth('q'), 9.0f);
    EXPECT_EQ(f->GetCharWidth('c'), 7.0f) << "an empty c gives way to 99";
    EXPECT_EQ(f->GetCharWidth(0xE9), 4.0f);
}

TEST_F(Fillers, FontsReadTheirCharactersFromBothSections)
{
    // The values are sheet, left, top, width, height and, if given, how far the glyph reaches
    // below the baseline. In [Big_ASCII] the keys are character codes: 65 is A, 49 is 1 and 98 is
    // b.
    ASSERT_EQ(fill_fonts("[Fonts]\r\nCount=2\r\n0=Big\r\n1=Small\r\n"
                         "[Big]\r\nDISTANCE=2.5\r\nZ=FONT,8,16,8,12,2\r\nA=FONT,0,0,9,9,0\r\nSPACE=FONT,0,0,6,16,0\r\n"
                         "SEMICOLON=FONT;0;0;4;16;0\r\nB=FONT,0,0,10,16,0\r\n"
                         "[Big_ASCII]\r\n65=FONT,100,100,20,20,0\r\n49=FONT,16,0,11,16,1\r\n98=FONT,0,0,7,16,0\r\n"
                         "[Small]\r\nDISTANCE=\r\nC=FONT;0;0;5;8\r\n"),
              "");
    CHudFont* big = fonts.Find("Big");
    CHudFont* small = fonts.Find("Small");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    // Font names are case-sensitive, unlike section names and component names.
    EXPECT_EQ(fonts.Find("big"), nullptr);
    EXPECT_EQ(big->GetDistance(), 2.5f);
    EXPECT_EQ(small->GetDistance(), 0.0f) << "an empty DISTANCE reads 0.0";
    // A has width 9 in [Big] and 20 under its code 65 in [Big_ASCII].
    EXPECT_EQ(big->GetCharWidth('A'), 20.0f) << "_ASCII wins";
    EXPECT_EQ(big->GetCharWidth('1'), 11.0f);
    EXPECT_EQ(big->GetCharWidth(' '), 6.0f);
    EXPECT_EQ(big->GetCharWidth(';'), 4.0f);
    // B is 10 wide, so a 7 can only come from key 98; a lower-case letter with its own entry is
    // not overwritten by the capital's.
    EXPECT_EQ(big->GetCharWidth('b'), 7.0f) << "its own lower case";
    EXPECT_EQ(big->GetCharWidth('z'), 8.0f) << "copied from Z";
    // The copy shares the capital's object; no second mesh is made for z.
    EXPECT_EQ(big->GetCharObject('z'), big->GetCharObject('Z'));
    EXPECT_EQ(big->GetMaxCharWidth(), 20.0f);

    // The quad of 8;16;8;12;2 on the sheet: centred on x, its base 2 below y 0, its texture
    // coordinates the rectangle's over the sheet's edge.
    const c_3dobject& z = d3d_get_object(big->GetCharObject('Z'));
    EXPECT_EQ(z.kind, 1);
    EXPECT_EQ(z.texture, rig.anims.find_texture_index("FONT.PCX"));
    const float edge = static_cast<float>(d3d_get_texture(z.texture)->width);
    // The glyph's far edge is at 16 + 12 = 28 texels, so a larger sheet keeps all the wanted
    // coordinates below 1. The width serves for both axes.
    ASSERT_GT(edge, 28.0f);
    const c_mesh& quad = d3d_get_mesh(z.mesh);
    ASSERT_EQ(quad.type, MESH_TYPE_LVERTEX);
    ASSERT_EQ(quad.lvertices.size(), 4u);
    // Corners run from top left to top right, bottom right and bottom left. Width 8 gives x from
    // -4 to 4; height 12 with 2 below the baseline gives y from 10 down to -2. On the sheet, u
    // runs from 8 to 16 texels and v from 16 to 28.
    const float want[4][4] = {{-4, 10, 8.0f / edge, 16.0f / edge},
                              {4, 10, 16.0f / edge, 16.0f / edge},
                              {4, -2, 16.0f / edge, 28.0f / edge},
                              {-4, -2, 8.0f / edge, 28.0f / edge}};
    for (std::size_t i = 0; i < 4; ++i) {
        const plat::D3DLVERTEX& v = quad.lvertices[i];
        EXPECT_EQ(v.x, want[i][0]) << i;
        EXPECT_EQ(v.y, want[i][1]) << i;
        EXPECT_EQ(v.z, 0.0f) << i;
        EXPECT_EQ(v.tu, want[i][2]) << i;
        EXPECT_EQ(v.tv, want[i][3]) << i;
        EXPECT_EQ(v.color, 0xFFFFFFFFu) << i;
        EXPECT_EQ(v.specular, 0u) << i;
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(quad.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    // Five arguments: the glyph sits on the baseline.
    const c_mesh& c = d3d_get_mesh(d3d_get_object(small->GetCharObject('C')).mesh);
    EXPECT_EQ(c.lvertices[0].y, 8.0f);
    EXPECT_EQ(c.lvertices[2].y, 0.0f);
}

TEST_F(Fillers, EachFontFileErrorRaisesItsText)
{
    struct Case {
        const char* what;
        std::string file;
        std::string error;
    };
    // The case with an empty error text must load without raising: in 35=FONT;1;;; the missing
    // numbers are accepted, while three arguments for A are refused.
    const Case cases[] = {
        {"heading", "[Fonts]\r\nCount=2\r\n0=F\r\n", "(Overlay heading 1 not found)"},
        {"arguments", "[Fonts]\r\nCount=1\r\n0=F\r\n[F]\r\nA=FONT,1,2\r\n",
         "(Wrong number of arguments (3) in character A(65) in font F)"},
        {"ascii arguments", "[Fonts]\r\nCount=1\r\n0=F\r\n[F_ASCII]\r\n35=FONT;1;;;\r\n", ""},
        {"duplicate", "[Fonts]\r\nCount=1\r\n0=Digits\r\n", "(Trying to add font with duplicate name Digits)"},
        {"negative width", "[Fonts]\r\nCount=1\r\n0=F\r\n[F]\r\nA=FONT,1,2,-3,4\r\n",
         "(Negative value -3.000000 for character A)"},
        {"distance", "[Fonts]\r\nCount=1\r\n0=F\r\n[F]\r\nDISTANCE=far\r\n", "plain: far - Bad float"},
    };
    for (const Case& c : cases) {
        CHudFontTable table;
        // The Digits font is there for the duplicate case. The table is new each time because most
        // cases define F, and one left from an earlier case would raise the duplicate error.
        table.CreateFont("Digits");
        files.put("ovl_font.ini", c.file);
        const std::string e = raised([&] { CHudFontFiller(&table, "ovl_font.ini").Fill(); });
        // Empty text needs its own comparison: find("") succeeds at position 0 in any string, so
        // the search below would pass whatever was raised.
        if (c.error.empty())
            EXPECT_EQ(e, "") << c.what;
        else
            EXPECT_NE(e.find(c.error), std::string::npos) << c.what << ": " << e;
    }
}

} // namespace

namespace {

// With DebugOverlay on, the readers and the pictures say what they do in the debug log.
TEST_F(Fillers, DebugOverlayLogsTheReadersAndThePicturesSteps)
{
    // The switch is global, so it is set before the first reader runs and put back after the
    // drawing, before the log is checked.
    GetDebugOverlay().Set("1");
    ASSERT_EQ(fill_fonts("[Fonts]\r\nCount=1\r\n0=F\r\n[F_ASCII]\r\n35=FONT,0,0,4,4\r\n"), "");
    // Logo is visible so that it is drawn and logs its steps. There is no [Elements] section,
    // which must still log a count of 0.
    ASSERT_EQ(fill("[Pictures]\r\nCount=1\r\n0=Logo\r\n[Logo]\r\nParent=Screen\r\nVisible=true\r\n"
                   "[Composites]\r\nCount=1\r\n0=Box\r\n[Box]\r\nParent=Screen\r\n"
                   "[Strings]\r\nCount=1\r\n0=S\r\n[S]\r\nParent=Box\r\nLength=1\r\nType=Fixed\r\nFont=F\r\n"),
              "");
    m.FindPicture("Logo")->SetPicture("LOGO.TGA");
    ASSERT_EQ(d3d_device.begin_scene(), plat::D3D_OK);
    m.Render();
    d3d_device.end_scene();
    GetDebugOverlay().Set("0");
    const std::string log = testsupport::read_text("debug.txt");
    // In the order they must appear. Logo has no Position or Scale, so its 128 x 64 pixels run
    // from 0, 0 to 128, 64.
    const std::vector<std::string> lines = {
        "Creating font F",
        "Found character #",
        "Reading 1 pictures:",
        "Reading Logo",
        "Reading 1 composites:",
        "Reading Box",
        "Reading 0 elements:",
        "CHudPicture::DoRender called for picture LOGO.TGA",
        "width, height = 128, 64",
        "scale x, y = 1.000000, 1.000000",
        "upperLeftX x, y = 0.000000, 0.000000",
        "lowerRightX x, y = 128.000000, 64.000000",
        "CHudPicture::DoRender finished",
    };
    // Each search starts at the last match, so a line that appears only earlier in the log counts
    // as missing. After a miss the position stays put, and the remaining lines are still checked
    // from there. The added line break makes the match reach the end of the logged line.
    std::size_t at = 0;
    for (const std::string& l : lines) {
        const std::size_t found = log.find(l + "\n", at);
        EXPECT_NE(found, std::string::npos) << l << "\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(log.find("Reading S"), std::string::npos) << "strings are read silently";
}

} // namespace
