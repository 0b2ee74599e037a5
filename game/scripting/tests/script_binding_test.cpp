// The script binding: a script written with the builder that uses every native the game
// registers, run through the scripted-object events on main objects of a small engine
// table; loading failures and the events' fatal paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "bonus_fixture.hpp"
#include "game/cars/player.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_display.hpp"
#include "game/race/language.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_freeze.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_ins.hpp"
#include "physics/objects.hpp"
#include "plat/bytes.hpp"
#include "qsobuild/builder.hpp"
#include "script/errors.hpp"
#include "vezaroz/ini.hpp"

using bonustest::Fatal;

namespace {

using namespace qs;
using namespace qsobuild;

// Every native of the game, declared as a compiled script declares what it uses.
struct Natives {
    // Fills the maps that the tests use to look up symbols by name. A plain key is enough while a
    // name is unique; where CBonus and CScriptedObject share one, a prefixed key keeps them apart:
    // "color" is the member of CBonus and "obj.color" that of CScriptedObject, while the plain
    // "CreateParticles" is the method of CScriptedObject. A new native with a name already in use
    // needs such a key too, or it replaces the older entry.
    explicit Natives(Builder& b)
    {
        ScriptClass* vec = b.Class("D3DVECTOR");
        ScriptClass* col = b.Class("D3DCOLOR");
        ScriptClass* player = b.Class("CPlayer");
        ScriptClass* bonus = b.Class("CBonus");
        obj = b.Class("CScriptedObject");
        for (const char* n : {"x", "y", "z"})
            m[n] = b.Member(vec, n, ST_DOUBLE);
        f["Set"] = b.Method(vec, "Set", ST_VOID, {{"v", ST_DOUBLE}});
        for (const char* n : {"r", "g", "b", "a"})
            m[n] = b.Member(col, n, ST_INT);
        for (const char* n : {"damage", "turbo", "money"})
            m[n] = b.Member(player, n, ST_INT);
        f["MakeInvulnerable"] = b.Method(player, "MakeInvulnerable", ST_VOID, {{"s", ST_DOUBLE}});
        f["FreezeRacers"] = b.Method(player, "FreezeRacers", ST_VOID, {{"s", ST_DOUBLE}});
        f["ChangeFOV"] = b.Method(player, "ChangeFOV", ST_VOID, {{"t", ST_DOUBLE}, {"r", ST_DOUBLE}});
        f["FastForward"] = b.Method(player, "FastForward", ST_VOID, {{"s", ST_DOUBLE}, {"f", ST_DOUBLE}});
        for (const char* n : {"scale", "angle", "anglespeed"})
            m[n] = b.Member(bonus, n, ST_OBJECT, vec);
        for (const char* n : {"respawntime", "fadeouttime", "effectduration"})
            m[n] = b.Member(bonus, n, ST_DOUBLE);
        m["active"] = b.Member(bonus, "active", ST_INT);
        m["color"] = b.Member(bonus, "color", ST_OBJECT, col);
        const std::vector<Param> rgba = {{"r", ST_INT}, {"g", ST_INT}, {"b", ST_INT}, {"a", ST_INT}};
        f["setcolor"] = b.Method(bonus, "setcolor", ST_VOID, rgba);
        m["shademode"] = b.Member(bonus, "shademode", ST_INT);
        f["CBonus.CreateParticles"] = b.Method(bonus, "CreateParticles", ST_VOID, {{"n", ST_STRING}});
        f["GetPlayer"] = b.External("GetPlayer", ST_OBJECT, {});
        // The declaration gives only the type ST_OBJECT, so the class of the returned object is
        // set separately.
        static_cast<NativeFunctionSymbol*>(f["GetPlayer"])->type_class = player;
        f["GetSin"] = b.External("GetSin", ST_DOUBLE, {{"f", ST_DOUBLE}, {"a", ST_DOUBLE}});
        f["PlaySample"] = b.External("PlaySample", ST_VOID, {{"n", ST_STRING}});
        f["PrintText"] = b.External("PrintText", ST_VOID, {{"i", ST_INT}});
        f["PerSecToPerFrame"] = b.External("PerSecToPerFrame", ST_DOUBLE, {{"v", ST_DOUBLE}});
        m["obj.color"] = b.Member(obj, "color", ST_OBJECT, col);
        m["obj.shademode"] = b.Member(obj, "shademode", ST_INT);
        f["SetColor"] = b.Method(obj, "SetColor", ST_VOID, rgba);
        const std::vector<Param> physics = {{"m", ST_DOUBLE}, {"f", ST_DOUBLE}, {"e", ST_DOUBLE}, {"u", ST_INT}};
        f["InitPhysics"] = b.Method(obj, "InitPhysics", ST_VOID, physics);
        auto physics2 = physics;
        // The first four parameters are the same as for InitPhysics; the two added ones are read
        // by the native but don't change the physics.
        physics2.insert(physics2.end(), {{"y", ST_DOUBLE}, {"z", ST_DOUBLE}});
        f["InitPhysics2"] = b.Method(obj, "InitPhysics2", ST_VOID, physics2);
        f["InitMultiObjectPhysics"] = b.Method(obj, "InitMultiObjectPhysics", ST_VOID, {{"s", ST_STRING}});
        f["InitPiledObjectPhysics"] = b.Method(obj, "InitPiledObjectPhysics", ST_VOID, physics);
        f["InitSound3D"] = b.Method(obj, "InitSound3D", ST_VOID, {{"t", ST_STRING}});
        f["PlaySound3D"] = b.Method(obj, "PlaySound3D", ST_VOID, {{"v", ST_INT}});
        f["DeleteSound3D"] = b.Method(obj, "DeleteSound3D", ST_VOID, {});
        // One list for all four constraint natives: the axis is in the native's name and not among
        // the parameters.
        const std::vector<Param> constraint = {
            {"mode", ST_INT}, {"limit", ST_DOUBLE}, {"x", ST_DOUBLE}, {"y", ST_DOUBLE}, {"z", ST_DOUBLE}};
        for (const char* n : {"AddConstraint", "AddConstraintXAxis", "AddConstraintYAxis", "AddConstraintZAxis"})
            f[n] = b.Method(obj, n, ST_VOID, constraint);
        f["CreateParticles"] = b.Method(obj, "CreateParticles", ST_VOID, {{"n", ST_STRING}});
    }
    // The class the events are declared on; Load needs it for the event itself and for the type of
    // "@self".
    ScriptClass* obj = nullptr;
    std::map<std::string, NativeMember*> m;
    std::map<std::string, FunctionSymbol*> f;
};

// A constant argument of a native call.
struct Arg {
    // Decides which of the other three fields counts; the rest are filler. Whatever is neither
    // ST_DOUBLE nor ST_INT is taken as text.
    std::int32_t type;
    double d;
    std::int32_t i;
    const char* t;
    OperandPtr Operand() const { return type == ST_DOUBLE ? Dbl(d) : type == ST_INT ? Int(i) : Txt(t); }
};

// Builds a script in code, writes it to a file and loads it through the game's own loader. A test
// first describes its events with Event, then calls Load once, then fires them and looks at the
// game's data. The bodies given to Event don't run until Load, and they write script code instead
// of executing it; the code runs when the event is fired.
class Script : public bonustest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        Racers();
        // The natives have to be in the link table before Load, because the loader links the
        // script against it.
        register_script_natives(script_link_table());
    }
    // The event "OnInit_<name>" of CScriptedObject with the code `body` writes (self is the
    // event's object).
    void Event(const std::string& name, const std::function<void(Code&, OperandPtr (*)(ScriptEvent*))>& body)
    {
        // Kept by name in a map: a second body with the same name replaces the first, and the
        // events are written in alphabetical order, not in the order of the calls.
        m_events[name] = body;
    }
    // The event's only parameter, which holds the handle of the object the event was fired for.
    static OperandPtr Self(ScriptEvent* e) { return Var(Builder::Arg(e, "@self")); }
    // Writes the script and loads it as the game does.
    void Load(const char* file = "test.qso")
    {
        Builder b;
        // Made anew for each load, because the symbols belong to the builder they were declared
        // with.
        m_natives = std::make_unique<Natives>(b);
        for (auto& [name, body] : m_events) {
            ScriptEvent* e = b.Event(m_natives->obj, "OnInit_" + name, {{"@self", ST_OBJECT, m_natives->obj}});
            // Set before the body is called, since Local and the bodies themselves reach the
            // current event and builder through these two members.
            m_event = e;
            m_builder = &b;
            Code c(e);
            body(c, Self);
            // Added for all bodies, so even a body that writes nothing gives an event with code.
            // That is what separates it from the events in m_empty.
            c.Return();
            c.Finish();
        }
        // Declared but never given code, to test that firing such an event is reported as not
        // found.
        for (const std::string& name : m_empty)
            b.Event(m_natives->obj, "OnInit_" + name, {{"@self", ST_OBJECT, m_natives->obj}});
        {
            // The unload plays a sample: a native still reachable then.
            Code c(b.Function("OnUnLoad", ST_VOID));
            c.Push(Txt("UNLOADED"), ST_STRING);
            c.Move(Call(F("PlaySample")), Sink());
            c.Return();
            c.Finish();
        }
        // A failed write leaves only this function; the test that called Load goes on.
        ASSERT_TRUE(plat::write_file_atomic(file, b.Write(0)));
        load_script(file);
    }
    // A local of the event being built.
    ScriptVariable* Local(const char* name, ScriptClass* cls = nullptr)
    {
        // To be used only inside an event body: the builder is a local of Load and is gone when
        // Load returns.
        return m_builder->Local(m_event, name, ST_OBJECT, cls);
    }
    // Uses at, so a misspelt name throws instead of quietly adding a null symbol.
    NativeMember* M(const char* n) const { return m_natives->m.at(n); }
    FunctionSymbol* F(const char* n) const { return m_natives->f.at(n); }
    // Calls a method on `object` with arguments given first to last.
    void Method(Code& c, const char* name, OperandPtr object, const std::vector<Arg>& args)
    {
        // The calling order of the script: arguments go on the stack from last to first and the
        // object on top. For InitPhysics(250, 1, 0.2, 2) that is 2, 0.2, 1, 250 and then the
        // handle.
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            c.Push(it->Operand(), it->type);
        c.Push(std::move(object), ST_OBJECT);
        // The natives called this way return nothing of use, so the result goes to a sink.
        c.Move(Call(F(name)), Sink());
    }
    void Fire(const std::string& name, int index) { fire_on_init(index, name); }

    std::map<std::string, std::function<void(Code&, OperandPtr (*)(ScriptEvent*))>> m_events;
    std::vector<std::string> m_empty; // events declared without code
    std::unique_ptr<Natives> m_natives;
    // Changes with each event during Load, so a body must read it while it is being written and
    // not keep it for later.
    ScriptEvent* m_event = nullptr;
    Builder* m_builder = nullptr;
};
using ScriptDeathTest = Script;

Arg D(double v)
{
    return {ST_DOUBLE, v, 0, nullptr};
}
Arg I(std::int32_t v)
{
    return {ST_INT, 0, v, nullptr};
}
// Keeps only the pointer, which is enough for the string literals the tests pass.
Arg T(const char* v)
{
    return {ST_STRING, 0, 0, v};
}

// Fires one event for each group of natives and checks the game's data after each. The expected
// values depend on what is set just before the event, so the order of the checks matters.
TEST_F(Script, TheNativesActOnGameData)
{
    const int a = Cube({1, 2, 3});
    const int b = Cube();
    main_objects[a].m_name = "A";
    main_objects[a].m_light_color = 0xFF112233u;
    // Colour: r = 300 keeps its low 8 bits, a is read-only, g changes only green.
    Event("Colour", [this](Code& c, OperandPtr (*self)(ScriptEvent*)) {
        // The local holds a handle to the object's colour, not a copy, so the writes below change
        // the main object itself.
        ScriptVariable* col = Local("c");
        c.Push(self(m_event), ST_OBJECT);
        c.Move(Var(M("color")), Var(col));
        c.Push(Var(col), ST_OBJECT);
        // 300 is 0x12C, and its low 8 bits 0x2C are 44.
        c.Move(Int(300), Var(M("r")));
        c.Push(Var(col), ST_OBJECT);
        // Has no effect: the alpha of 0xFF set above must still be there at the end.
        c.Move(Int(7), Var(M("a")));
        c.Push(Var(col), ST_OBJECT);
        c.Move(Int(0x1AB), Var(M("g")));
        // The packed colour's blue channel read back into the active flag.
        c.Push(self(m_event), ST_OBJECT);
        // Two objects are on the stack for the move: the one that receives the value was pushed
        // first and the one that is read lies on top.
        c.Push(Var(col), ST_OBJECT);
        c.Move(Var(M("b")), Var(M("active")));
    });
    // Vectors: Set fills the scale; the angle speed is written in place; the angle is a zero
    // vector of the object's own.
    Event("Vector", [this](Code& c, OperandPtr (*self)(ScriptEvent*)) {
        ScriptVariable* v = Local("v");
        c.Push(self(m_event), ST_OBJECT);
        c.Move(Var(M("scale")), Var(v));
        // One value goes to all three components, so the scale becomes 2.5 in x, y and z.
        Method(c, "Set", Var(v), {D(2.5)});
        c.Push(self(m_event), ST_OBJECT);
        c.Move(Var(M("anglespeed")), Var(v));
        c.Push(Var(v), ST_OBJECT);
        // Only y is written through the handle, without storing the vector back.
        c.Move(Dbl(4.0), Var(M("y")));
        c.Push(self(m_event), ST_OBJECT);
        c.Move(Var(M("angle")), Var(v));
        c.Push(self(m_event), ST_OBJECT);
        c.Push(Var(v), ST_OBJECT);
        // The angle starts as zero, so this overwrites the effect duration with 0; the x component
        // does the same to the fade-out time.
        c.Move(Var(M("z")), Var(M("effectduration")));
        c.Push(self(m_event), ST_OBJECT);
        c.Push(Var(v), ST_OBJECT);
        c.Move(Var(M("x")), Var(M("fadeouttime")));
    });
    // Functions: GetSin(1, 3) into the respawn time, PerSecToPerFrame(10) into the effect
    // duration; a sample; a text.
    Event("Functions", [this](Code& c, OperandPtr (*self)(ScriptEvent*)) {
        c.Push(self(m_event), ST_OBJECT);
        // The last argument goes first, so 3 is the amplitude and 1 the frequency. The object for
        // the result was pushed before both.
        c.Push(Dbl(3.0), ST_DOUBLE);
        c.Push(Dbl(1.0), ST_DOUBLE);
        c.Move(Call(F("GetSin")), Var(M("respawntime")));
        c.Push(self(m_event), ST_OBJECT);
        c.Push(Dbl(10.0), ST_DOUBLE);
        // At a frame time of 0.05 seconds, 10 per second is 0.5 per frame.
        c.Move(Call(F("PerSecToPerFrame")), Var(M("effectduration")));
        c.Push(Txt("PW_REPS"), ST_STRING);
        c.Move(Call(F("PlaySample")), Sink());
        // The last valid index, as the language file has 50 texts.
        c.Push(Int(49), ST_INT);
        c.Move(Call(F("PrintText")), Sink());
    });
    // The player through any object: money, turbo and damage through their setters, and
    // the four methods.
    Event("Player", [this](Code& c, OperandPtr (*)(ScriptEvent*)) {
        ScriptVariable* p = Local("p");
        c.Move(Call(F("GetPlayer")), Var(p));
        c.Push(Var(p), ST_OBJECT);
        // Over the limit on purpose: the setter keeps 999999. In the same way the turbo of 150
        // below ends at 100 and the damage of 2000 at 1100.
        c.Move(Int(2000000), Var(M("money")));
        c.Push(Obj(0), ST_OBJECT); // any object, even nil
        c.Move(Int(150), Var(M("turbo")));
        c.Push(Var(p), ST_OBJECT);
        c.Move(Int(2000), Var(M("damage")));
        Method(c, "MakeInvulnerable", Var(p), {D(20.0)});
        Method(c, "FreezeRacers", Var(p), {D(6.0)});
        Method(c, "ChangeFOV", Var(p), {D(0.8), D(4.0)});
        Method(c, "FastForward", Var(p), {D(10.0), D(4000.0)});
    });
    // Colours of the mesh, shade mode, particles and the 3D sound.
    Event("Look", [this](Code& c, OperandPtr (*self)(ScriptEvent*)) {
        Method(c, "setcolor", self(m_event), {I(0x10), I(0x20), I(0x30), I(0x40)});
        Method(c, "SetColor", self(m_event), {I(1), I(2), I(3), I(4)});
        c.Push(self(m_event), ST_OBJECT);
        c.Move(Int(2), Var(M("shademode")));
        c.Push(self(m_event), ST_OBJECT);
        c.Move(Int(3), Var(M("obj.shademode")));
        c.Push(self(m_event), ST_OBJECT);
        // The handle is pushed twice, once for the write and once for the read, so that one move
        // uses both the getter and the setter of the member.
        c.Push(self(m_event), ST_OBJECT);
        c.Move(Var(M("obj.color")), Var(M("obj.color")));
        Method(c, "CBonus.CreateParticles", self(m_event), {T("BonusRed")});
        Method(c, "CreateParticles", self(m_event), {T("Smoke")});
        Method(c, "InitSound3D", self(m_event), {T("CRATE")});
        Method(c, "PlaySound3D", self(m_event), {I(5)});
        Method(c, "DeleteSound3D", self(m_event), {});
        // Comes after the delete, so no "object sound" call with 6 may appear in the list.
        Method(c, "PlaySound3D", self(m_event), {I(6)});
    });
    // Physics: an unmovable value of 2 is movable; each set-up with a constraint.
    Event("PhysA", [this](Code& c, OperandPtr (*self)(ScriptEvent*)) {
        Method(c, "InitPhysics", self(m_event), {D(250.0), D(1.0), D(0.2), I(2)});
        // The arguments are mode 0, limit 0 and the anchor (0, 1, 0). The body exists because
        // InitPhysics ran one step earlier; without it the game would end here.
        Method(c, "AddConstraintYAxis", self(m_event), {I(0), D(0.0), D(0.0), D(1.0), D(0.0)});
    });
    Event("PhysB", [this](Code& c, OperandPtr (*self)(ScriptEvent*)) {
        Method(c, "InitPhysics2", self(m_event), {D(10.0), D(1.0), D(0.2), I(1), D(5.0), D(6.0)});
        // The only set-up with a limit other than 0, and so the one that reaches the limiting of
        // the axes.
        Method(c, "AddConstraint", self(m_event), {I(0), D(0.5), D(0.0), D(0.0), D(0.0)});
    });
    Event("PhysC", [this](Code& c, OperandPtr (*self)(ScriptEvent*)) {
        // Mass and Unmovable come from the [Crate] section written below; the two keys missing
        // there take their defaults.
        Method(c, "InitMultiObjectPhysics", self(m_event), {T("Crate")});
        Method(c, "AddConstraintXAxis", self(m_event), {I(0), D(0.0), D(0.0), D(0.0), D(0.0)});
    });
    Event("PhysD", [this](Code& c, OperandPtr (*self)(ScriptEvent*)) {
        Method(c, "InitPiledObjectPhysics", self(m_event), {D(20.0), D(1.0), D(0.2), I(1)});
        Method(c, "AddConstraintZAxis", self(m_event), {I(0), D(0.0), D(0.0), D(0.0), D(0.0)});
    });
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "LANGUAGE.INI", "Ini/LANGUAGE.INI",
                               std::filesystem::copy_options::overwrite_existing);
    testsupport::write_text("Ini/ObjectPhysics.ini", "[Crate]\r\nMass=40\r\nUnmovable=3\r\n");
    set_ini_path("Ini");
    init_language();
    // Stops the test early if the file has another number of texts, since the index 49 used above
    // would then no longer be the last one.
    ASSERT_EQ(get_language_text_count(), 50);
    Load();
    // The number of natives declared in Natives. A native registered by the game but not declared
    // there, or the reverse, shows up here.
    ASSERT_EQ(script_link_table().size(), 46u);

    Fire("Colour", a);
    EXPECT_EQ(main_objects[a].m_light_color >> 16 & 0xFF, 44u) << "r 300 reads 44";
    EXPECT_EQ(main_objects[a].m_light_color, 0xFF2CAB33u) << "alpha stays, g keeps the low 8 bits of 0x1AB";
    // The blue channel 0x33 went into "active", which is stored in m_drawn.
    EXPECT_EQ(main_objects[a].m_drawn, 0x33);

    // Given a value other than 0, so that the zeros checked below must come from the event.
    main_objects[a].m_restitution = 9.0f;
    main_objects[a].m_fade_time = 9.0f;
    Fire("Vector", a);
    EXPECT_EQ(Obj3d(a).scale.x, 2.5f);
    EXPECT_EQ(Obj3d(a).scale.y, 2.5f);
    EXPECT_EQ(Obj3d(a).scale.z, 2.5f);
    EXPECT_EQ(main_objects[a].m_angular_speed.y, 4.0f);
    EXPECT_EQ(main_objects[a].m_restitution, 0.0f);
    EXPECT_EQ(main_objects[a].m_fade_time, 0.0f);

    // A quarter of a second puts a sine of frequency 1 at its top, which makes the result the
    // amplitude itself.
    g_timer.m_time = 0.25f;
    g_timer.m_frame_time = 0.05f;
    Fire("Functions", a);
    // "respawntime" is stored in m_inv_mass, the field that holds 1 / mass once an object has
    // physics.
    EXPECT_FLOAT_EQ(main_objects[a].m_inv_mass, 3.0f) << "3 sin(2 pi 0.25)";
    EXPECT_FLOAT_EQ(main_objects[a].m_restitution, 0.5f);
    EXPECT_EQ(g_PendingOverlayText, 49);
    EXPECT_EQ(race_seam_calls(), std::vector<std::string>{"sample PW_REPS"});

    bonus_seam_values().damage[g_player_object] = 10;
    // Leaves no freeze from earlier, so the request checked below is the one made by FreezeRacers.
    reset_racer_freeze();
    Fire("Player", b);
    EXPECT_EQ(get_player_money(), 999999);
    EXPECT_EQ(get_player_turbo(), 100);
    EXPECT_EQ(seam_get_car_damage(g_player_object), 1100);
    EXPECT_TRUE(get_player_invulnerable());
    EXPECT_EQ(RaceTimers[kInvulnerableTimer].duration, 20000);
    EXPECT_EQ(RaceTimers[kFreezeTimer].duration, 6000);
    EXPECT_TRUE(get_fast_forward_active());
    EXPECT_TRUE(is_penalty_bonus_requested());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"turbo boost 4000"}));
    EXPECT_FLOAT_EQ(g_FovTarget, 0.8f);
    EXPECT_EQ(g_FovRate, 4.0f);

    // The shade mode is stored only in the 3D modes with alpha blending on.
    Calls().clear();
    // The event is fired twice, first with the 3D mode off. Only the shade mode depends on it;
    // particles and sounds run both times, so the list of calls below holds the same four entries
    // twice.
    g_HiColourMode = false;
    g_GfxOptions.alpha_blending = 1;
    Fire("Look", b);
    EXPECT_EQ(Obj3d(b).alpha, 0);
    g_HiColourMode = true;
    Fire("Look", b);
    // 3 and not 2, because the member of CScriptedObject is written after that of CBonus and both
    // set the same field.
    EXPECT_EQ(Obj3d(b).alpha, 3);
    // Put back, as this is a global and not part of the main object.
    g_HiColourMode = false;
    EXPECT_EQ(main_objects[b].m_light_color, 0xFFFFFFFFu) << "the colour setters change the mesh, not the light";
    const std::string at = std::to_string(b) + " at 0 0 0";
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{
                  "particles BonusRed " + at, "particles Smoke " + at, "sound source " + std::to_string(b) + " CRATE",
                  "object sound " + std::to_string(b) + " 5", "particles BonusRed " + at, "particles Smoke " + at,
                  "sound source " + std::to_string(b) + " CRATE", "object sound " + std::to_string(b) + " 5"}))
        << "after DeleteSound3D, PlaySound3D plays nothing";

    // Physics and constraints.
    const int pa = Cube({0, 0, 50});
    const int pb = Cube({0, 0, 80});
    const int pc = Cube({0, 0, 110});
    const int pd = Cube({0, 0, 140});
    Fire("PhysA", pa);
    Fire("PhysB", pb);
    Fire("PhysC", pc);
    Fire("PhysD", pd);
    for (int i : {pa, pb, pc, pd}) {
        EXPECT_EQ(main_objects[i].m_has_physics, 1);
        bool registered = false;
        // An entry counts only while it is in use, so a stale index in a free slot is not taken
        // for a registration.
        for (const physics_object_entry& e : g_physics_objects)
            registered = registered || (e.used != 0 && e.index == i);
        EXPECT_TRUE(registered) << i;
    }
    EXPECT_NEAR(main_objects[pc].m_inv_mass, 1.0f / 40.0f, 1e-6f) << "the mass of ObjectPhysics.ini [Crate]";
    // Pushed up: only the movable ones rise. An unmovable value of 2 is movable (only 1
    // counts from a script); any non-zero Unmovable of the file is unmovable.
    std::map<int, float> y0;
    for (int i : {pa, pb, pc, pd}) {
        // The starting height is read from the body, since that is what the simulation moves.
        y0[i] = main_objects[i].m_physics->GetPosition().y;
        main_objects[i].m_physics->ApplyImpulse(main_objects[i].m_physics->GetPosition(), D3DVECTOR{0, 5000, 0});
    }
    g_PhysicalWorld.Simulate(0.1f);
    EXPECT_GT(main_objects[pa].m_physics->GetPosition().y, y0[pa] + 0.01f);
    // pb and pd got the value 1 from the script and pc the 3 from the file, so these three must
    // stay where they are.
    for (int i : {pb, pc, pd})
        EXPECT_NEAR(main_objects[i].m_physics->GetPosition().y, y0[i], 1e-4f) << i;
}

// Looks at the resolved template alone, without a body or a simulation, so a wrong count can be
// told from a fault in the physics.
TEST_F(Script, ConstraintModeValuesFollowTheModeAndTheAxis)
{
    // The first mode value: 3 for mode 1, else 0; the second: the axis components that are 0.
    struct Case {
        int mode;
        D3DVECTOR axis;
        int locked_translations, locked_rotations;
    };
    // Mode 2 is there to show that only 1 locks the translations. With the axis (0, 1, 0) two
    // components are 0, which gives two locked rotations in any mode.
    for (const Case& k : {Case{1, {0, 1, 0}, 3, 2}, Case{0, {0, 1, 0}, 0, 2}, Case{2, {0, 1, 0}, 0, 2},
                          Case{1, {1, 1, 1}, 3, 0}, Case{0, {1, 1, 1}, 0, 0}}) {
        ConstraintTemplate t;
        // The limit of 0 skips the limiting of the axes, so the locks counted below come from the
        // mode and the axis alone.
        make_scripted_constraint(t, nullptr, k.mode, 0.0f, D3DVECTOR{0, 0, 0}, k.axis);
        const kit::ConstraintTemplate r = t.Resolve();
        int translations = 0;
        int rotations = 0;
        // The first three limits belong to the translations and the last three to the rotations.
        for (int i = 0; i < 3; ++i)
            translations += r.limit[i] == kit::ConstraintTemplate::LOCKED ? 1 : 0;
        for (int i = 3; i < 6; ++i)
            rotations += r.limit[i] == kit::ConstraintTemplate::LOCKED ? 1 : 0;
        EXPECT_EQ(translations, k.locked_translations) << k.mode;
        EXPECT_EQ(rotations, k.locked_rotations) << k.mode;
        EXPECT_TRUE(r.objectFrame);
    }
}

TEST_F(ScriptDeathTest, ATextIndexAtTheTextCountIsFatal)
{
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "LANGUAGE.INI", "Ini/LANGUAGE.INI",
                               std::filesystem::copy_options::overwrite_existing);
    set_ini_path("Ini");
    init_language();
    Event("Text", [this](Code& c, OperandPtr (*)(ScriptEvent*)) {
        // One past the end: with 50 texts the last valid index is 49. The report gives both the
        // index and the count.
        c.Push(Int(50), ST_INT);
        c.Move(Call(F("PrintText")), Sink());
    });
    Load();
    const int a = Cube();
    EXPECT_EXIT(Fire("Text", a), ::testing::ExitedWithCode(1),
                Fatal("Illegal text index found in script!") + ".Index:50, max:50");
}

TEST_F(ScriptDeathTest, EventsEndTheGameWhenMissingEmptyOrFailing)
{
    // The body writes nothing, but Load still adds a return, so the event has code and can be
    // fired.
    Event("Good", [](Code&, OperandPtr (*)(ScriptEvent*)) {});
    // A handle the game never handed out.
    Event("Bad", [this](Code& c, OperandPtr (*)(ScriptEvent*)) {
        // Loading accepts this constant; the handle is looked up only when the member is written,
        // so the failure belongs to the event and not to the load.
        c.Push(Obj(12345), ST_OBJECT);
        c.Move(Int(1), Var(M("active")));
    });
    m_empty.push_back("Idle");
    Load();
    const int a = Cube();
    main_objects[a].m_name = "Good";
    // The event is declared in the script but has no code, and it gets the same report as one that
    // isn't there at all.
    EXPECT_EXIT(fire_on_init(a, "Idle"), ::testing::ExitedWithCode(1),
                Fatal("CScriptedObject Event [OnInit_Idle] not found"));
    EXPECT_NO_FATAL_FAILURE(fire_on_init(a, "Good"));
    // The script has only init events, so the same name with another prefix is missing. The report
    // uses round brackets, as for all events but init.
    EXPECT_EXIT(fire_on_framecall(a, "Good"), ::testing::ExitedWithCode(1),
                Fatal("CScriptedObject Event (OnFramecall_Good) not found"));
    EXPECT_EXIT(fire_on_init(a, "Missing"), ::testing::ExitedWithCode(1),
                Fatal("CScriptedObject Event [OnInit_Missing] not found"));
    // The error names the native that was given the handle, not the event that was running.
    EXPECT_EXIT(fire_on_init(a, "Bad"), ::testing::ExitedWithCode(1),
                Fatal("Runtime error RE:3015:invalid object handle in (CBonus::active)"));
    // A name longer than a 256-character buffer.
    const std::string long_name(300, 'L');
    // Checks that the whole name reaches the report, without being cut at a fixed length.
    EXPECT_EXIT(fire_on_collision(a, long_name), ::testing::ExitedWithCode(1),
                Fatal("CScriptedObject Event (OnCollision_" + long_name + ") not found"));
    fire_on_collision(-1, "Good"); // no object: nothing
}

TEST_F(ScriptDeathTest, LoadingFailuresAreFatal)
{
    load_script("bonus"); // no dot: nothing is loaded and nothing reported
    EXPECT_EQ(script_module().Unit(), nullptr);
    EXPECT_EXIT(load_script("bonus.qso"), ::testing::ExitedWithCode(1), Fatal("Scriptfile not found bonus.qso"));
    // A script naming a native the game does not register.
    Builder b;
    // Declared with a builder of its own, because the class in Natives holds just the natives that
    // exist.
    ScriptClass* cls = b.Class("CScriptedObject");
    b.Method(cls, "Teleport", ST_VOID, {});
    ASSERT_TRUE(plat::write_file_atomic("odd.qso", b.Write(0)));
    EXPECT_EXIT(load_script("odd.qso"), ::testing::ExitedWithCode(1), Fatal("There are 1 link errors in odd.qso"));
    // Written by the child process of the exit check above. The file outlives that process, so it
    // can be read here.
    EXPECT_NE(testsupport::read_text("debug.txt").find("Link error message: "), std::string::npos);
    EXPECT_NE(testsupport::read_text("debug.txt").find("Teleport"), std::string::npos);
}

TEST_F(Script, TheGeneratedBonusScriptGivesATestObjectPhysicsAndUnloadsAtTheEnd)
{
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "bonus.qso", "bonus.qso");
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "ObjectPhysics.ini",
                               "Ini/ObjectPhysics.ini");
    // The generated script registers its own natives' order: start as the game does.
    script_link_table() = LinkTable{};
    // Registers the natives and loads the script in one go, so the table must be empty when it
    // starts.
    init_script_engine();
    const int a = Cube();
    const int c = Cube({0, 0, 50});
    fire_on_init(a, "SampleObject");
    fire_on_init(c, "SampleCrate");
    EXPECT_EQ(main_objects[a].m_has_physics, 1);
    // The two objects show both ways to a mass: 250 and 40 arrive as their inverses, 0.004 and
    // 0.025.
    EXPECT_NEAR(main_objects[a].m_inv_mass, 1.0f / 250.0f, 1e-7f);
    EXPECT_NEAR(main_objects[c].m_inv_mass, 1.0f / 40.0f, 1e-6f);
    // The remaining events share one signature and can be fired in a loop. An event missing for
    // this object would end the game, so getting through the loop is the check.
    for (auto fire :
         {fire_on_revive, fire_on_first_hit, fire_on_framecall, fire_on_freeze, fire_on_simulation, fire_on_collision})
        fire(a, "SampleObject");
    exit_script_engine();
    EXPECT_EQ(script_link_table().size(), 0u);
}

TEST_F(ScriptDeathTest, TheGeneratedBonusScriptsEventsFailFatally)
{
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "bonus.qso", "bonus.qso",
                               std::filesystem::copy_options::overwrite_existing);
    script_link_table() = LinkTable{};
    init_script_engine();
    const int a = Cube();
    // The script has no frame event for this name, which is fatal even though other objects in it
    // have one.
    EXPECT_EXIT(fire_on_framecall(a, "Barrel"), ::testing::ExitedWithCode(1),
                Fatal("CScriptedObject Event (OnFramecall_Barrel) not found"));
    // A main object no one set up: the script's InitPhysics gets a handle of nothing.
    EXPECT_EXIT(fire_on_init(kObjects + 3, "SampleObject"), ::testing::ExitedWithCode(1),
                Fatal("Runtime error RE:3015:invalid object handle in (CScriptedObject::InitPhysics)"));
}

TEST_F(Script, TheScriptUnloadsBeforeItsNativesGo)
{
    Load();
    exit_script_engine();
    // The unload function plays a sample through a native. The call is recorded only if the link
    // table is still filled at that moment, so it proves the order of the shutdown.
    EXPECT_EQ(race_seam_calls(), std::vector<std::string>{"sample UNLOADED"});
    EXPECT_EQ(script_link_table().size(), 0u);
    EXPECT_EQ(script_module().Unit(), nullptr);
}

TEST_F(Script, OneHandlePerDataAndNoneForNil)
{
    const int a = Cube();
    const std::uint32_t h = script_event_handle(a);
    // 0 is the handle of nil and must not be given to an object.
    EXPECT_NE(h, 0u);
    EXPECT_EQ(script_event_handle(a), h);
    // The kind is part of what a handle stands for: the scale of an object gets another handle
    // than the object itself, although both have the same index.
    EXPECT_NE(script_handle(ScriptObjectKind::Scale, a), h);
    EXPECT_EQ(script_object_index(h, "CBonus", "active"), a);
    // Three ways to be wrong: nil, a handle of another kind for the same object, and a number
    // never handed out.
    for (std::uint32_t bad : {0u, script_handle(ScriptObjectKind::Scale, a), 99999u}) {
        // Caught by hand because the code and the message are checked too. Without an exception
        // the failure is added and the loop goes on to the next handle.
        try {
            script_object_index(bad, "CBonus", "active");
            ADD_FAILURE() << bad;
        } catch (const CQSRuntimeError& e) {
            EXPECT_EQ(e.code, kInvalidHandleError);
            EXPECT_EQ(e.message, "invalid object handle");
        }
    }
    // A freed main object's handle names nothing any more.
    free_main_object(a);
    EXPECT_THROW(script_object_index(h, "CBonus", "active"), CQSRuntimeError);
}

} // namespace
