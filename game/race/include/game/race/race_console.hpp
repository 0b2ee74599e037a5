#pragma once
// The developer console of the race: opened in tweak mode with the tilde key, it reads a
// line from the keyboard and reads or sets registered console variables by name.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKeyboardDevice;

// A console variable: a name and a binding read and written as a float.
class RVar {
public:
    explicit RVar(std::string name) : m_Name(std::move(name)) {}
    virtual ~RVar() = default;
    virtual float Get() = 0;
    virtual void Set(float value) = 0;
    const std::string& GetName() const { return m_Name; }

private:
    std::string m_Name;
};

class CConsole {
public:
    static constexpr std::size_t kMaxLine = 255;

    CConsole();
    virtual ~CConsole();

    // Takes the device "keyboard0", binds the console's key actions and registers the
    // variable kinds; an input exception is fatal with its message.
    void Init();
    // False when no kind of that name exists; otherwise the variable joins the list.
    bool RegisterVariable(const std::string& kind, const std::string& name, void* binding);
    // The first variable, in registration order, whose name begins with the text (case
    // ignored); null when none.
    RVar* FindVariable(const std::string& text) const;
    // One frame: activation, typed characters, editing keys, drawing.
    void Update();

    bool IsActive() const { return m_Active; }
    const std::string& GetInputLine() const { return m_Input; }
    const std::vector<std::string>& GetHistory() const { return m_History; }
    int GetHistoryCursor() const { return m_HistoryCursor; }

protected:
    using Factory = std::function<std::unique_ptr<RVar>(const std::string& name, void* binding)>;
    void RegisterKind(const std::string& kind, Factory factory);
    virtual void RegisterKinds() {}

private:
    void Execute();
    void Draw() const;

    struct Kind {
        std::string name;
        Factory factory;
    };
    bool m_Active = false;
    std::string m_Input;
    std::vector<std::string> m_History;
    int m_HistoryCursor = 0;
    CKeyboardDevice* m_Keyboard = nullptr;
    std::vector<Kind> m_Kinds;
    std::vector<std::unique_ptr<RVar>> m_Variables;
};

// The race's console: kinds "RInt" (an int, set truncated), "RFloat" (a float) and
// "RFunc" (a function without arguments: get calls it and gives 0, set does nothing).
class CRaceConsole : public CConsole {
protected:
    void RegisterKinds() override;
};

void create_race_console();
// Fatal before create_race_console.
CRaceConsole& get_race_console();
void delete_race_console();
// The race load's step: creates and starts the console and registers "Invulnerable", an
// "RInt" bound to GAME.INI [Options] Invulnerable.
void init_race_console();
// The frame's step: the console's update, when it exists.
void race_console_frame();
