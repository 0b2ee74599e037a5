// Game/bonus.qso: the compiled bonus script the game loads at start-up, written with the
// script builder. "OnLoad" and "OnUnLoad" have code; the class CScriptedObject has the
// seven events of every scripted object of the sample stages, each with its object argument
// and code; "OnInit_" sets "SampleObject" up with the InitPhysics native and "SampleCrate"
// with InitMultiObjectPhysics and the section "Crate" of ObjectPhysics.ini. Only natives
// the game registers are used.
#include "gen/gen.hpp"
#include "qsobuild/builder.hpp"

namespace {

// The stages carry no scripted object yet: two sample names.
constexpr const char* kScriptedObjects[] = {"SampleObject", "SampleCrate"};
// A fixed compilation time (2010-01-01 00:00:00 UTC) keeps the file the same on every run.
constexpr std::int32_t kCompileTime = 1262304000;

} // namespace

RUZI_GEN_STEP(script_bonus)
{
    using namespace qs;
    qsobuild::Builder b;
    ScriptClass* player_cls = b.Class("CPlayer");
    ScriptClass* obj_cls = b.Class("CScriptedObject");
    NativeMethod* init_physics =
        b.Method(obj_cls, "InitPhysics", ST_VOID,
                 {{"mass", ST_DOUBLE}, {"friction", ST_DOUBLE}, {"elasticity", ST_DOUBLE}, {"unmovable", ST_INT}});
    NativeMethod* init_multi = b.Method(obj_cls, "InitMultiObjectPhysics", ST_VOID, {{"section", ST_STRING}});
    NativeFunctionSymbol* get_player = b.External("GetPlayer", ST_OBJECT, {});
    get_player->type_class = player_cls;

    ScriptVariable* player = b.Global("player", ST_OBJECT, player_cls);
    ScriptVariable* loaded = b.Global("loaded", ST_INT);
    ScriptVariable* frames = b.Global("frames", ST_INT);
    ScriptVariable* hits = b.Global("hits", ST_INT);

    {
        qsobuild::Code c(b.Function("OnLoad", ST_VOID));
        c.Move(qsobuild::Call(get_player), qsobuild::Var(player));
        c.Move(qsobuild::Int(1), qsobuild::Var(loaded));
        c.Return();
        c.Finish();
    }
    {
        qsobuild::Code c(b.Function("OnUnLoad", ST_VOID));
        c.Move(qsobuild::Int(0), qsobuild::Var(loaded));
        c.Return();
        c.Finish();
    }

    const qsobuild::Param self{"@self", ST_OBJECT, obj_cls};
    for (const char* name : kScriptedObjects) {
        const std::string n(name);
        {
            ScriptEvent* e = b.Event(obj_cls, "OnInit_" + n, {self});
            qsobuild::Code c(e);
            // Arguments in their stored order (the last parameter first), then the object.
            if (n == "SampleCrate") {
                c.Push(qsobuild::Txt("Crate"), ST_STRING);
                c.Push(qsobuild::Var(qsobuild::Builder::Arg(e, "@self")), ST_OBJECT);
                c.Move(qsobuild::Call(init_multi), qsobuild::Sink());
            } else {
                c.Push(qsobuild::Int(0), ST_INT);        // unmovable
                c.Push(qsobuild::Dbl(0.2), ST_DOUBLE);   // elasticity
                c.Push(qsobuild::Dbl(1.0), ST_DOUBLE);   // friction
                c.Push(qsobuild::Dbl(250.0), ST_DOUBLE); // mass
                c.Push(qsobuild::Var(qsobuild::Builder::Arg(e, "@self")), ST_OBJECT);
                c.Move(qsobuild::Call(init_physics), qsobuild::Sink());
            }
            c.Return();
            c.Finish();
        }
        // The other six in the order the game fires them; each counts its calls.
        for (const char* event :
             {"OnRevive_", "OnFirstHit_", "OnFramecall_", "OnFreeze_", "OnSimulation_", "OnCollision_"}) {
            ScriptVariable* counter = std::string(event) == "OnFramecall_" ? frames : hits;
            qsobuild::Code c(b.Event(obj_cls, event + n, {self}));
            c.Update(qsobuild::Var(counter), qsobuild::Int(1), OP_ADD);
            c.Return();
            c.Finish();
        }
    }
    ctx.write_bytes("Game/bonus.qso", b.Write(kCompileTime));
}
