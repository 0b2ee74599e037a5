// The race's developer console.
#include "game/race/race_console.hpp"

#include <algorithm>
#include <cstdio>
#include <new>

#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"
#include "input/directinput_device.hpp"
#include "input/input_manager.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr const char* kKeyboard = "keyboard0";
constexpr int kTextFocus = 1;
constexpr int kTextX = 10;

struct KeyAction {
    const char* action;
    const char* command;
};
const KeyAction kKeyActions[] = {
    {"Console_Activate", "CM_KEYB_TILDE"},
    {"Console_DeActivate", "CM_KEYB_ESC"},
    {"Console_DeActivate", "CM_KEYB_TILDE"},
    {"Console_Tab", "CM_KEYB_TAB"},
    {"Console_Back", "CM_KEYB_BACK"},
    {"Console_Return", "CM_KEYB_RETURN"},
    {"Console_Up", "CM_KEYB_UP"},
    {"Console_Down", "CM_KEYB_DOWN"},
};

class RInt : public RVar {
public:
    RInt(const std::string& name, int* value) : RVar(name), m_Value(value) {}
    float Get() override { return static_cast<float>(*m_Value); }
    void Set(float value) override
    {
        // Truncated toward 0; a value outside the int range stops at its end.
        if (value >= 2147483647.0f)
            *m_Value = 2147483647;
        else if (value <= -2147483648.0f)
            *m_Value = -2147483647 - 1;
        else if (value == value)
            *m_Value = static_cast<int>(value);
    }

private:
    int* m_Value;
};

class RFloat : public RVar {
public:
    RFloat(const std::string& name, float* value) : RVar(name), m_Value(value) {}
    float Get() override { return *m_Value; }
    void Set(float value) override { *m_Value = value; }

private:
    float* m_Value;
};

class RFunc : public RVar {
public:
    using Function = void (*)();
    RFunc(const std::string& name, Function f) : RVar(name), m_Function(f) {}
    float Get() override
    {
        if (m_Function)
            m_Function();
        return 0.0f;
    }
    void Set(float) override {}

private:
    Function m_Function;
};

std::unique_ptr<CRaceConsole> g_RaceConsole;

CInputManager& input()
{
    return *CInputManager::Instance();
}

} // namespace

CConsole::CConsole() = default;
CConsole::~CConsole() = default;

void CConsole::RegisterKind(const std::string& kind, Factory factory)
{
    m_Kinds.push_back({kind, std::move(factory)});
}

void CConsole::Init()
{
    try {
        m_Keyboard = dynamic_cast<CKeyboardDevice*>(input().GetDevice(kKeyboard));
        for (const KeyAction& k : kKeyActions)
            input().BindCommand(k.action, k.command, kKeyboard);
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
    RegisterKinds();
}

bool CConsole::RegisterVariable(const std::string& kind, const std::string& name, void* binding)
{
    for (const Kind& k : m_Kinds) {
        if (k.name == kind) {
            m_Variables.push_back(k.factory(name, binding));
            return true;
        }
    }
    return false;
}

RVar* CConsole::FindVariable(const std::string& text) const
{
    for (const auto& v : m_Variables)
        if (v->GetName().size() >= text.size() && plat::iequals(v->GetName().substr(0, text.size()), text))
            return v.get();
    return nullptr;
}

void CConsole::Update()
{
    try {
        // At most one change a frame: the release of the tilde that opens the console
        // must not also close it again through "Console_DeActivate".
        input().GetActionValue("Console_Activate");
        if (g_RaceInfo.tweak_mode != 0) {
            if (!m_Active) {
                if (input().IsActionInactive("Console_Activate"))
                    m_Active = true;
            } else if (input().IsActionInactive("Console_DeActivate")) {
                m_Active = false;
                m_Input.clear();
            }
        } else {
            m_Active = false;
        }
        if (!m_Active)
            return;

        if (m_Keyboard == nullptr)
            fatal_error("%s (%d) Console: Keyboard device not initted yet!", __FILE__, __LINE__);
        for (int i = 0; i < m_Keyboard->m_NrCommands; ++i) {
            bool was_down = false;
            const char c = m_Keyboard->GetKeyCode(i, &was_down);
            if (!was_down && c >= 32 && c <= 126 && m_Input.size() < kMaxLine)
                m_Input.push_back(c);
        }

        if (input().IsActionActive("Console_Back") && !m_Input.empty())
            m_Input.pop_back();
        if (input().IsActionActive("Console_Tab")) {
            if (RVar* v = FindVariable(m_Input))
                m_Input = v->GetName().substr(0, kMaxLine);
        }
        if (input().IsActionActive("Console_Return"))
            Execute();
        // With an empty history there is no line to move to.
        const int last = static_cast<int>(m_History.size()) - 1;
        if (last >= 0 && input().IsActionActive("Console_Up")) {
            m_HistoryCursor = std::clamp(m_HistoryCursor - 1, 0, last);
            m_Input = m_History[static_cast<std::size_t>(m_HistoryCursor)].substr(0, kMaxLine);
        }
        if (last >= 0 && input().IsActionActive("Console_Down")) {
            m_HistoryCursor = std::clamp(m_HistoryCursor + 1, 0, last);
            m_Input = m_History[static_cast<std::size_t>(m_HistoryCursor)].substr(0, kMaxLine);
        }
        Draw();
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
}

void CConsole::Execute()
{
    char word[kMaxLine + 1] = {};
    float number = 0.0f;
    const int fields = std::sscanf(m_Input.c_str(), "%255s %f", word, &number);
    if (fields == 2) {
        if (RVar* v = FindVariable(word)) {
            v->Set(number);
            m_History.push_back(FormatString(" -> %s set to %f", word, static_cast<double>(number)));
        } else {
            m_History.push_back("Unknown RVar!");
        }
    } else if (RVar* v = FindVariable(m_Input)) {
        m_Input += FormatString("  %f", static_cast<double>(v->Get()));
        m_History.push_back(m_Input);
    } else {
        m_History.push_back(FormatString("Unknown command '%s'!", m_Input.c_str()));
    }
    m_HistoryCursor = static_cast<int>(m_History.size()) - 1;
    m_Input.clear();
}

void CConsole::Draw() const
{
    const int ys[] = {50, 34, 18};
    const std::size_t n = m_History.size();
    for (std::size_t i = 0; i < 3 && i < n; ++i)
        print_text(kTextFocus, kTextX, ys[i], "COM:>%s", m_History[n - 1 - i].c_str());
    print_text(kTextFocus, kTextX, 70, "COM:>%s", m_Input.c_str());
}

void CRaceConsole::RegisterKinds()
{
    RegisterKind("RInt",
                 [](const std::string& name, void* b) { return std::make_unique<RInt>(name, static_cast<int*>(b)); });
    RegisterKind("RFloat", [](const std::string& name, void* b) {
        return std::make_unique<RFloat>(name, static_cast<float*>(b));
    });
    RegisterKind("RFunc", [](const std::string& name, void* b) {
        return std::make_unique<RFunc>(name, reinterpret_cast<RFunc::Function>(b));
    });
}

void create_race_console()
{
    if (g_RaceConsole)
        return;
    g_RaceConsole.reset(new (std::nothrow) CRaceConsole());
    if (!g_RaceConsole)
        fatal_error("%s (%d) Could not create console: not enough memory!", __FILE__, __LINE__);
}

CRaceConsole& get_race_console()
{
    if (!g_RaceConsole)
        fatal_error("%s (%d) Console not created yet!", __FILE__, __LINE__);
    return *g_RaceConsole;
}

void delete_race_console()
{
    g_RaceConsole.reset();
}

void init_race_console()
{
    create_race_console();
    get_race_console().Init();
    get_race_console().RegisterVariable("RInt", "Invulnerable", &g_RaceOptions.invulnerable);
}

void race_console_frame()
{
    if (g_RaceConsole)
        g_RaceConsole->Update();
}
