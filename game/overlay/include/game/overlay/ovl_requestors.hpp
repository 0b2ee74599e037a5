#pragma once
// The race's messages: two centre lines for the pause, quit, finish, total-loss and time-up
// states, and a top line on which a language text posted by the race rules
// (g_PendingOverlayText, game/race/game_state.hpp) pops up and flies away.
#include <memory>

#include "game/overlay/ovl_element.hpp"
#include "plat/d3dtypes.hpp"

class CHudElement;
class CHudString;

// Keeps a requester's text wholly on the screen at `scale` (the HUD draws it larger still on
// a small screen): a text wider than the screen is drawn smaller, just inside its edges; one
// that would run past an edge from `home_x` (its place's x on the screen composite) moves
// along x until it lies within. A centred string's glyphs stand with their middle on
// `home_x`, whatever places of the string its text takes. Sets the string's place and scale;
// returns the factor the scale was brought down by (1: none).
float keep_text_on_screen(CHudString& string, float home_x, const D3DVECTOR& scale);

// One text animated by a table of keys: alpha and scale from key to key.
class COvlEffectText {
public:
    explicit COvlEffectText(CHudString* text);

    // Shows the language text with the first key's alpha and scale; restarts a running one.
    void Start(float time, int text, int effect);
    // Moves the look on to the given engine time (a text growing to the screen's width grows
    // no further); past the last key the text is hidden and the effect is over.
    void Update(float time);
    // The HUD's y (units down the screen) of the lowest text above the line: the text grows
    // no larger than keeps it below.
    void SetCeiling(float ceiling);
    bool IsDone() const { return !m_Active; }

    int GetEffect() const { return m_Effect; }
    int GetKeyCount(int effect) const { return m_KeyCount[effect]; }

private:
    CHudString* m_String;
    int m_Effect = 0;
    float m_StartTime = 0.0f;
    float m_HomeX; // the string's place's x as its file gives it
    bool m_Active = false;
    float m_Largest = 1e30f; // the largest scale keeping it below the texts above
    int m_KeyCount[2] = {};
};

class COvlRequestors : public COvlElement {
public:
    explicit COvlRequestors(CHudManager* manager);
    ~COvlRequestors() override;

    void Init() override;
    void Release() override {}
    void Update(int state) override;

    CHudString* GetLine1() const;
    CHudString* GetLine2() const;
    // The HUD's y of the lowest bottom of the race's statistics above the top line.
    float TextsAboveTopLine() const;
    COvlEffectText* GetEffectText() const;

private:
    // A centre line's place's x and its scale as its file gives them.
    struct Home {
        float x = 0.0f;
        D3DVECTOR scale{1.0f, 1.0f, 1.0f};
    };
    // Writes the language text into the line, kept on the screen.
    static void SetLineText(CHudString* line, const Home& home, int text);
    // Lays the black backing under the first line's text as it is drawn now (and the second
    // line's when that shows), or hides it.
    void PlaceBacking(bool shown);

    CHudString* m_Line1 = nullptr;
    CHudString* m_Line2 = nullptr;
    Home m_Line1Home, m_Line2Home;
    // The first line's backing (none when the overlay file has none): its place's depth, how
    // far its middle stands above the line's place and its half height, and what it reaches
    // past the text either side, in reference units at the line's size in the file.
    CHudElement* m_Backing = nullptr;
    float m_BackingZ = 0.0f, m_BackingRise = 0.0f, m_BackingHalfHeight = 0.0f, m_BackingMargin = 0.0f;
    std::unique_ptr<COvlEffectText> m_EffectText;
};
