/*
 * Checks how an event finds the code to run for an object. FireEvent takes a handle and an event,
 * runs the first handler whose bound object has that handle, and otherwise falls back to the
 * event's own code. Each piece of code stores a different number in the global gi, which shows
 * what ran. A call operand makes the same choice when its dispatch flag is set and goes straight
 * to the own code when it is not. The nil handle is shared state outside the unit, so SetUp resets
 * it for each test.
 */
#include <gtest/gtest.h>

#include "build_helpers.hpp"
#include "script/errors.hpp"

namespace {

using namespace qst;

// A class with an event "OnHit" (own code sets gi = 1) and two handlers bound to named
// objects A (handle 10) and B (handle 10 too, never reached) and C (handle 30).
class Events : public testing::Test {
protected:
    void SetUp() override
    {
        gi = Add<ScriptVariable>(unit.globals, &unit, "gi", ST_INT);
        auto* a = Add<ConstObject>(unit.const_objs, &unit, "A", ST_OBJECT);
        auto* b = Add<ConstObject>(unit.const_objs, &unit, "B", ST_OBJECT);
        auto* c = Add<ConstObject>(unit.const_objs, &unit, "C", ST_OBJECT);
        a->handle = 10;
        b->handle = 10;
        c->handle = 30;
        cls = Add<ScriptClass>(unit.classes, &unit, "CScriptedObject");
        hit = Add<ScriptEvent>(cls->methods, cls, "OnHit", ST_INT);
        // The event and its handlers declare this one argument; it receives the handle that was
        // fired, 4 bytes on the stack.
        Add<ScriptArgument>(hit->arguments, hit, "@self", ST_OBJECT);
        hit->AddInstruction(Instruction::Move(Int(1), Var(gi)));
        hit->AddInstruction(Instruction::Move(Int(77), Reg())); // never the event's answer
        hit->AddInstruction(Instruction::Return());
        // Counts on from the event's own 1, so the handlers for A, B and C store 2, 3 and 4.
        int n = 2;
        for (ConstObject* o : {a, b, c}) {
            auto* h = Add<ScriptEventHandler>(hit->handlers, hit, "OnHit", ST_INT);
            h->bound = o;
            Add<ScriptArgument>(h->arguments, h, "@self", ST_OBJECT);
            h->AddInstruction(Instruction::Move(Int(n++), Var(gi)));
            h->AddInstruction(Instruction::Return());
        }
        empty = Add<ScriptEvent>(cls->methods, cls, "OnIdle", ST_INT);
        Add<ScriptArgument>(empty->arguments, empty, "@self", ST_OBJECT);
        // A native method shares the class's method list with the events, so a lookup by name must
        // tell them apart.
        auto* m = cls->methods.Add(std::make_unique<NativeMethod>(), cls);
        m->name = "Native";
        // Two arguments are one more than FireEvent supplies, which is what the argument count
        // error needs.
        two = Add<ScriptEvent>(cls->methods, cls, "OnTwo", ST_INT);
        Add<ScriptArgument>(two->arguments, two, "a", ST_OBJECT);
        Add<ScriptArgument>(two->arguments, two, "b", ST_OBJECT);
        // Layout gives gi its offset and must come before the globals are put on the stack. Gi()
        // and the tests read through that offset.
        unit.Layout();
        unit.PutGlobalsOnStack();
        SetNilHandle(0);
    }
    // The stack hands out unsigned words; the cast lets the marker -1 compare as a signed number.
    std::int32_t Gi() { return static_cast<std::int32_t>(unit.stack.ReadInt(gi->offset)); }

    RuntimeUnit unit;
    ScriptVariable* gi = nullptr;
    ScriptClass* cls = nullptr;
    ScriptEvent* hit = nullptr;
    ScriptEvent* empty = nullptr;
    ScriptEvent* two = nullptr;
};

TEST_F(Events, HandlersByObjectThenOwnCodeAndTheAnswers)
{
    struct Case {
        ScriptFunction* event;
        std::uint32_t arg;
        bool answer;
        std::int32_t gi;
    };
    const Case cases[] = {
        {hit, 10, true, 2},     // the first handler of two bound to the same handle
        {hit, 30, true, 4},     // the third
        {hit, 99, true, 1},     // no handler: its own code
        {empty, 99, false, -1}, // no handler and no code
    };
    for (const auto& c : cases) {
        // The marker -1 differs from all the stored numbers, so a gi that is still -1 proves that
        // nothing ran.
        unit.stack.WriteInt(gi->offset, static_cast<std::uint32_t>(-1));
        EXPECT_EQ(unit.FireEvent(c.arg, c.event), c.answer) << c.arg;
        EXPECT_EQ(Gi(), c.gi) << c.arg;
        // Four bytes are gi alone: the handle pushed for the event has been popped again, also
        // when there was nothing to run.
        EXPECT_EQ(unit.stack.Used(), 4);
    }
    // Class and event names match in any letter case. A native method, a missing name and an
    // unknown class all give null.
    EXPECT_EQ(unit.FindClassFunction("cscriptedobject", "onhit"), hit);
    EXPECT_EQ(unit.FindClassFunction("CScriptedObject", "Native"), nullptr);
    EXPECT_EQ(unit.FindClassFunction("CScriptedObject", "OnMissing"), nullptr);
    EXPECT_EQ(unit.FindClassFunction("Other", "OnHit"), nullptr);
}

TEST_F(Events, CallOperandDispatchFlag)
{
    auto* f = Add<ScriptFunction>(unit.global_funcs, &unit, "f", ST_INT);
    f->AddInstruction(Instruction::Move(Obj(10), Stk(ST_OBJECT)));
    f->AddInstruction(Instruction::Move(Call(hit, false), Reg())); // own code despite handler A
    // Keeps the 1 left by the own code on the stack, below the next call's argument, because
    // handler A is about to overwrite gi.
    f->AddInstruction(Instruction::Move(Var(gi), Stk(ST_INT)));
    f->AddInstruction(Instruction::Move(Obj(10), Stk(ST_OBJECT)));
    f->AddInstruction(Instruction::Move(Call(hit, true), Sink())); // handler A
    f->AddInstruction(Instruction::Binary(Stk(ST_INT), Int(10), OP_MUL, Stk(ST_INT)));
    f->AddInstruction(Instruction::Binary(Reg(), Var(gi), OP_ADD, Stk(ST_INT)));
    f->AddInstruction(Instruction::Return());
    // f joined the unit after SetUp had laid it out, so the layout is run again before the call.
    unit.Layout();
    // gi after the own code (1), times 10, plus gi after handler A (2).
    EXPECT_EQ(f->Call(unit.stack).AsInt(), 12);
    EXPECT_EQ(unit.stack.Used(), 4);
}

TEST_F(Events, NilHandleAndArgumentCountErrors)
{
    // Makes 55 the nil handle, so that the error is seen to depend on the setting and not on the
    // value 0.
    SetNilHandle(55);
    try {
        unit.FireEvent(55, hit);
        FAIL();
    } catch (const CQSRuntimeError& e) {
        EXPECT_EQ(e.code, 3008);
        EXPECT_EQ(e.message, "Cannot fire event for NIL object");
        EXPECT_EQ(e.function_name, "CScriptedObject.OnHit");
        EXPECT_EQ(e.class_name, "CScriptedObject");
    }
    // Used is 4 bytes of gi plus the 4-byte handle at offset 4. The raise does not pop it, so the
    // test sets the stack back itself.
    EXPECT_EQ(unit.stack.Used(), 8); // the argument stays
    EXPECT_EQ(unit.stack.ReadInt(4), 55u);
    unit.stack.SetUsed(4);
    SetNilHandle(0);

    try {
        // The count is checked before anything is pushed: after this error and the null event
        // below, the stack still holds 4 bytes.
        unit.FireEvent(1, two);
        FAIL();
    } catch (const CQSRuntimeError& e) {
        EXPECT_EQ(e.code, 3004);
        EXPECT_EQ(e.message, "incorrect number of arguments to eventhandler");
        EXPECT_EQ(e.function_name, "CScriptedObject.OnTwo");
        EXPECT_EQ(e.class_name, "CScriptedObject");
    }
    try {
        unit.FireEvent(1, nullptr);
        FAIL();
    } catch (const CQSRuntimeError& e) {
        EXPECT_EQ(e.code, 3011);
        EXPECT_EQ(e.message, "Call to NULL event handler");
    }
    EXPECT_EQ(unit.stack.Used(), 4);
}

} // namespace
