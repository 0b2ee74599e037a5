// Fonts and strings: which character each slot shows and where the slots lie for fixed
// and proportional strings, and the font's widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/hud_exception.hpp"
#include "hud/hud_manager.hpp"
#include "hud_rig.hpp"

using hud_test::Rig;

namespace {

using hud_test::hud_error;

// Character objects are numbered after their codes (the blank 1032), so a slot tells
// which character it shows; widths: the blank 6, digits 8, B 10, W 12, i 3; distance 2.
struct Strings : ::testing::Test {
    Rig rig;
    CHudFontTable fonts;
    CHudFont* font = fonts.CreateFont("Font");
    CHudManager m{&fonts};

    void SetUp() override
    {
        font->SetDistance(2.0f);
        font->SetChar(' ', 1032, 6.0f);
        for (int c = '0'; c <= '9'; ++c)
            font->SetChar(c, 1000 + c, 8.0f);
        font->SetChar('B', 1000 + 'B', 10.0f);
        font->SetChar('W', 1000 + 'W', 12.0f);
        font->SetChar('i', 1000 + 'i', 3.0f);
        m.CreateTop();
    }
    CHudString* make(const std::string& name, int length, int type, int alignment = -1)
    {
        CHudString* s = m.CreateString(m.GetTop(), name, length, font, type);
        if (alignment >= 0)
            s->SetAlignment(alignment);
        return s;
    }
    // What each slot shows: the character, '-' for no object.
    static std::string shown(const CHudString& s)
    {
        std::string out;
        for (const CHudElement* e : s.GetCharacters())
            out += e->GetObject() == -1 ? '-' : static_cast<char>(e->GetObject() - 1000);
        return out;
    }
    static std::vector<float> xs(const CHudString& s)
    {
        std::vector<float> out;
        for (const CHudElement* e : s.GetCharacters())
            out.push_back(e->GetPosition().x);
        return out;
    }
};

TEST_F(Strings, AStringIsAHiddenCompositeOfVisibleSlotElements)
{
    CHudString* s = make("Speed", 3, CHudManager::kFixedString);
    EXPECT_FALSE(s->IsVisible());
    ASSERT_EQ(s->GetCharacters().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CHudElement* e = s->GetCharacters()[static_cast<std::size_t>(i)];
        EXPECT_EQ(e->GetName(), "Speed" + std::to_string(i));
        EXPECT_TRUE(e->IsVisible());
        EXPECT_EQ(e->GetColourMode(), CHudElement::kColourEveryDraw);
        EXPECT_EQ(m.FindElement("Speed" + std::to_string(i)), e);
    }
    EXPECT_EQ(s->GetAlignment(), CHudString::kRight);
    EXPECT_EQ(make("Name", 3, CHudManager::kPropString)->GetAlignment(), CHudString::kLeft);
    // Its scale's x widens the slots' placement; the frame passes w through.
    s->SetVisible(true);
    s->SetScale({1.5f, 2.0f, 1.0f});
    m.Render();
    EXPECT_EQ(s->GetFrame().unit_x, 1.5f);
    EXPECT_EQ(s->GetFrame().unit_y, 0.75f);
    EXPECT_EQ(s->GetFrame().w, 1.0f);
    EXPECT_EQ(s->GetFrame().scale_y, 2.0f);
}

// On a screen where a reference unit is less than 5/6 of a pixel a string's text grows about
// its place, glyphs and pitch alike, by the factor that makes it 5/6 (twice on 320 x 200, where
// a font's stroke of two texels would otherwise be less than a pixel high); from 640 x 480 up
// it keeps its size.
TEST_F(Strings, OnASmallScreenTheTextGrowsAboutItsPlace)
{
    CHudString* s = make("Speed", 3, CHudManager::kFixedString);
    s->SetVisible(true);
    s->SetScale({1.5f, 2.0f, 1.0f});
    const int w = xvga_screen_width, h = xvga_screen_height;
    const struct {
        int w, h;
        float text;
    } screens[] = {{640, 480, 1.0f}, {800, 600, 1.0f}, {320, 200, 2.0f}, {512, 384, 5.0f / 6.0f / 0.8f}};
    for (const auto& c : screens) {
        xvga_screen_width = c.w;
        xvga_screen_height = c.h;
        m.Render();
        EXPECT_FLOAT_EQ(s->GetFrame().unit_x, 1.5f * c.text) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s->GetFrame().scale_x, 1.5f * c.text) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s->GetFrame().scale_y, 2.0f * c.text) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s->GetFrame().unit_y, 0.75f) << c.w << "x" << c.h;
    }
    xvga_screen_width = w;
    xvga_screen_height = h;
}

TEST_F(Strings, FixedStringsFillTheirSlotsByAlignment)
{
    struct Case {
        int length, alignment;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {5, CHudString::kRight, "42", "   42"},
        {5, CHudString::kCenter, "42", " 42  "},
        {5, CHudString::kLeft, "42", "42   "},
        {3, CHudString::kRight, "12345", "123"},
        {4, CHudString::kCenter, "1", " 1  "},
        {2, CHudString::kLeft, "", "--"}, // the empty text is the text held: nothing changes
    };
    int n = 0;
    for (const Case& c : cases) {
        CHudString* s = make("F" + std::to_string(n++), c.length, CHudManager::kFixedString, c.alignment);
        s->SetText(c.text);
        EXPECT_EQ(shown(*s), c.shown) << c.text << " " << c.alignment;
        EXPECT_EQ(s->GetText(), c.text);
    }
    // The same text again touches nothing.
    CHudString* s = make("Same", 3, CHudManager::kFixedString);
    s->SetText("12345");
    for (CHudElement* e : s->GetCharacters())
        e->SetObject(1000 + 'W');
    s->SetText("12345");
    EXPECT_EQ(shown(*s), "WWW");
}

TEST_F(Strings, FixedSlotsAreCentredInEqualPitches)
{
    // Slot width 8 / 320 (MaxCharWidth 8 over five slots of the 640-wide reference), spacing
    // distance * width / maximum width: pitch = 10 / 320... with the maximum width 12.
    const float cw = 8.0f / 320.0f, pitch = 2.0f * cw / 12.0f + cw;
    struct Case {
        int alignment;
        std::vector<float> x;
    };
    const Case cases[] = {
        {CHudString::kLeft, {0.5f, 1.5f, 2.5f, 3.5f, 4.5f}},
        {CHudString::kCenter, {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}},
        {CHudString::kRight, {-4.5f, -3.5f, -2.5f, -1.5f, -0.5f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CHudString* s = make("P" + std::to_string(n++), 5, CHudManager::kFixedString, c.alignment);
        s->SetWidth(8.0f * 5.0f / 640.0f);
        EXPECT_FLOAT_EQ(s->GetCharWidth(), cw);
        const std::vector<float> got = xs(*s);
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.x[i] * pitch, 1e-6f) << c.alignment << " slot " << i;
    }
}

TEST_F(Strings, ProportionalStringsAdvanceByEachCharactersWidth)
{
    // Slot width 24 / 320 with the maximum width 12: f = 2 / 320 a texture pixel, gap 4 / 320.
    const float f = 2.0f / 320.0f, gap = 2.0f * f, w1 = 8.0f * f, wB = 10.0f * f;
    struct Case {
        int alignment;
        std::vector<float> x; // of the two characters
    };
    const Case cases[] = {
        {CHudString::kLeft, {w1 / 2, w1 + gap + wB / 2}},
        // Centred over the string's three gaps, not the text's one: one gap further left.
        {CHudString::kCenter, {-(gap + w1 + wB) / 2 - gap + w1 / 2, -(gap + w1 + wB) / 2 - gap + w1 + gap + wB / 2}},
        {CHudString::kRight, {-wB - gap - w1 / 2, -wB / 2}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CHudString* s = make("R" + std::to_string(n++), 4, CHudManager::kPropString, c.alignment);
        s->SetWidth(24.0f * 4.0f / 640.0f);
        s->SetText("1B");
        EXPECT_EQ(shown(*s), "1B--") << c.alignment;
        const std::vector<float> got = xs(*s);
        EXPECT_NEAR(got[0], c.x[0], 1e-6f) << c.alignment;
        EXPECT_NEAR(got[1], c.x[1], 1e-6f) << c.alignment;
    }
    // A longer text shows its first slots' worth and keeps the rest; a shorter one frees
    // the slots behind it.
    CHudString* s = make("Long", 3, CHudManager::kPropString);
    s->SetText("12345");
    EXPECT_EQ(shown(*s), "123");
    EXPECT_EQ(s->GetText(), "12345");
    s->SetText("9");
    EXPECT_EQ(shown(*s), "9--");
}

TEST_F(Strings, FontsCopyCapitalsAndTrackTheirWidestCharacter)
{
    EXPECT_EQ(font->GetMaxCharWidth(), 12.0f);
    font->SetChar('W', 1000 + 'W', 4.0f);
    EXPECT_EQ(font->GetMaxCharWidth(), 10.0f);
    font->SetChar('W', 1000 + 'W', 0.0f);
    EXPECT_EQ(font->GetMaxCharWidth(), 10.0f);

    font->CopyUpperToLower();
    EXPECT_EQ(font->GetCharObject('b'), 1000 + 'B');
    EXPECT_EQ(font->GetCharWidth('b'), 10.0f);
    EXPECT_EQ(font->GetCharObject('i'), 1000 + 'i') << "a lower-case letter of its own stays";
    EXPECT_EQ(font->GetCharObject('c'), -1) << "nor C nor c";
    CHudString* s = make("Lower", 2, CHudManager::kPropString);
    s->SetWidth(1.0f);
    s->SetText("bB");
    EXPECT_EQ(shown(*s), "BB");
    EXPECT_NE(hud_error([&] { font->SetChar('X', 7, -1.5f); }).find("(Negative value -1.500000 for character X)"),
              std::string::npos);
    EXPECT_EQ(font->GetCharObject('X'), -1);
}

TEST_F(Strings, LayoutFailuresNameTheStringOrTheFont)
{
    CHudFont* blank = fonts.CreateFont("Blank");
    for (int type : {CHudManager::kFixedString, CHudManager::kPropString}) {
        CHudString* s = m.CreateString(m.GetTop(), "Z" + std::to_string(type), 2, blank, type);
        EXPECT_NE(hud_error([&] {
                      s->SetWidth(1.0f);
                  }).find("(Font Blank initialized incorrectly: All character widths <= 0.0)"),
                  std::string::npos)
            << type;
    }
    CHudString* fixed = make("Fix", 2, CHudManager::kFixedString);
    EXPECT_NE(hud_error([&] { fixed->SetAlignment(7); }).find("(Invalid alignment in string Fix)"), std::string::npos);
    EXPECT_NE(hud_error([&] { fixed->SetText("1"); }).find("(Unknown alignment in string Fix)"), std::string::npos);
    CHudString* prop = make("Pro", 2, CHudManager::kPropString);
    EXPECT_NE(hud_error([&] { prop->SetAlignment(-2); }).find("(Invalid alignment in string Pro)"), std::string::npos);
}

} // namespace
