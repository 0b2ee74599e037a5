#pragma once
// The race's messages: two centre lines for the pause, quit, finish, total-loss and time-up
// states, and a top line on which a language text posted by the race rules
// (g_PendingOverlayText, game/race/game_state.hpp) pops up and flies away.
#include <memory>

#include "game/overlay/ovl_element.hpp"

class CHudString;

// One text animated by a table of keys: alpha and scale from key to key.
class COvlEffectText {
public:
    explicit COvlEffectText(CHudString* text);

    // Shows the language text with the first key's alpha and scale; restarts a running one.
    void Start(float time, int text, int effect);
    // Moves the look on to the given engine time; past the last key the text is hidden and
    // the effect is over.
    void Update(float time);
    bool IsDone() const { return !m_Active; }

    int GetEffect() const { return m_Effect; }
    int GetKeyCount(int effect) const { return m_KeyCount[effect]; }

private:
    CHudString* m_String;
    int m_Effect = 0;
    float m_StartTime = 0.0f;
    bool m_Active = false;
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
    COvlEffectText* GetEffectText() const;

private:
    CHudString* m_Line1 = nullptr;
    CHudString* m_Line2 = nullptr;
    std::unique_ptr<COvlEffectText> m_EffectText;
};
