// The specialised handlers against the plain instruction objects: every operator on Int and
// Double operands, in every combination of operand places, must give the same result and
// leave the same stack (or raise the same error).
#include <gtest/gtest.h>

#include <cstring>

#include "build_helpers.hpp"
#include "script/errors.hpp"

namespace {

using namespace qst;

// Where an operand lives. P_REG serves as a destination, not as a source, and failure messages
// show these values as plain numbers, in the order of the enum.
enum Place { P_CONST, P_SLOT, P_STACK, P_REG };

// All that is compared between the two ways of running. If an error was raised, kind and bits keep
// their defaults and error holds the code; used is filled in either way.
struct Outcome {
    std::int32_t error = 0;
    std::int32_t kind = -1;
    std::uint64_t bits = 0;
    std::int32_t used = 0;

    bool operator==(const Outcome&) const = default;
};

// Comparing texts instead of structs makes a failed assertion print both outcomes in readable
// form.
std::string show(const Outcome& o)
{
    return "error " + std::to_string(o.error) + " kind " + std::to_string(o.kind) + " bits " + std::to_string(o.bits) +
           " used " + std::to_string(o.used);
}

// Any type but ST_INT gives a Double. For ST_INT the value must fit in 32 bits, because the cast
// of a larger double is undefined.
ScriptValue number(std::int32_t type, double v)
{
    return type == ST_INT ? ScriptValue(static_cast<std::int32_t>(v)) : ScriptValue(v);
}

OperandPtr constant(const ScriptValue& v)
{
    return std::make_unique<ValueOperand>(v);
}

// Builds and runs one function; `emit` adds the instruction under test between the set-up
// of the operands and the return.
template <class Emit>
Outcome run(bool specialised, Emit&& emit)
{
    // Set before the function is built, so that one setting covers building, layout and call. It
    // is switched on again below for the tests that follow.
    SetSpecialisedHandlers(specialised);
    RuntimeUnit unit;
    auto* f = Add<ScriptFunction>(unit.global_funcs, &unit, "f");
    // The emitted code must reach a Return on each path it can take. Running off the list throws
    // std::out_of_range, which is not among the errors caught here.
    emit(f);
    unit.Layout();
    Outcome o;
    try {
        const ScriptValue r = f->Call(unit.stack);
        o.kind = r.kind();
        // Doubles are compared by their bits, so a negative zero differs from zero and a NaN
        // equals the same NaN, neither of which == would give.
        if (r.kind() == ST_DOUBLE) {
            const double d = r.AsDouble();
            std::memcpy(&o.bits, &d, 8);
        } else {
            o.bits = static_cast<std::uint32_t>(r.AsInt());
        }
    } catch (const CQSRuntimeError& e) {
        o.error = e.code;
    }
    // Read after an error too, so both ways must also agree on what a failed instruction leaves on
    // the stack. The unit has no globals that would add to the number.
    o.used = unit.stack.Used();
    SetSpecialisedHandlers(true);
    return o;
}

// Operand `place` holding v: constants and slots are set up first; stack values are pushed
// by the caller in the order the instruction pops them.
OperandPtr operand(ScriptFunction* f, Place place, const ScriptValue& v, const char* name)
{
    switch (place) {
    case P_CONST:
        return constant(v);
    case P_SLOT: {
        // The local takes its type from the value, and the Move that fills it goes into the code
        // ahead of the instruction under test.
        auto* local = Add<ScriptVariable>(f->locals, f, name, v.kind());
        f->AddInstruction(Instruction::Move(constant(v), Var(local)));
        return Var(local);
    }
    default:
        // Pushes nothing: the caller still has to emit the Move to the stack, or the instruction
        // would pop a value that is not there.
        return Stk(v.kind());
    }
}

// Gives the place for a result of the given type. *slot is written for P_SLOT alone, so the caller
// starts it at null and passes it on to result_to_register.
OperandPtr destination(ScriptFunction* f, Place place, std::int32_t type, ScriptVariable** slot)
{
    switch (place) {
    case P_SLOT:
        *slot = Add<ScriptVariable>(f->locals, f, "d", type);
        return Var(*slot);
    case P_STACK:
        return Stk(type);
    default:
        return Reg();
    }
}

// The result into register 0 (from a slot or popped from the stack as its kind).
void result_to_register(ScriptFunction* f, Place place, ScriptVariable* slot, std::int32_t result_kind)
{
    // A register destination needs no step, as Reg() already is register 0, the one that a call
    // returns.
    if (place == P_SLOT)
        f->AddInstruction(Instruction::Move(Var(slot), Reg()));
    else if (place == P_STACK)
        f->AddInstruction(Instruction::Move(Stk(result_kind), Reg()));
}

// Finds the kind by evaluating the operation once, since a slot or stack destination must be
// declared with the kind of the result, which need not be that of the operands.
std::int32_t result_kind(std::int32_t op, const ScriptValue& left, const ScriptValue& right)
{
    try {
        return EvaluateBinary(op, left, right).kind();
    } catch (const CQSRuntimeError&) {
        // The operation raises an error, so no result will be stored and the left kind is just a
        // type to declare the destination with.
        return left.kind();
    }
}

// Runs 81 combinations (three value pairs, nine source pairs, three destinations) for each type
// and operator. The operator loop goes one past the last code, so an invalid operator must fail
// alike in both ways.
TEST(SpecialisedHandlers, BinaryOperationsMatchThePlainObjects)
{
    const Place sources[] = {P_CONST, P_SLOT, P_STACK};
    const Place dests[] = {P_SLOT, P_STACK, P_REG};
    // The pair {3, 17} means 17 op 3. The zero on the right brings in division by zero for Int.
    const std::pair<double, double> values[] = {{3, 17}, {-4, 9}, {0, 5}}; // first (right), second (left)
    int compared = 0;
    for (std::int32_t type : {ST_INT, ST_DOUBLE})
        for (std::int32_t op = 0; op < kBinaryOperatorCount + 1; ++op)
            for (const auto& [av, bv] : values)
                for (Place ap : sources)
                    for (Place bp : sources)
                        for (Place dp : dests) {
                            // The fraction makes the right value 3.25, -3.75 or 0.25 for Double,
                            // so results are not all whole numbers and the zero case becomes 5 op
                            // 0.25.
                            const ScriptValue a = number(type, av + (type == ST_DOUBLE ? 0.25 : 0));
                            const ScriptValue b = number(type, bv);
                            const std::int32_t rk = result_kind(op, b, a);
                            // Called once per run, so it builds fresh operands and locals each
                            // time and captures plain values, not operands that the first run
                            // would have moved away.
                            auto emit = [&](ScriptFunction* f) {
                                OperandPtr bo = operand(f, bp, b, "b");
                                OperandPtr ao = operand(f, ap, a, "a");
                                // The first value pops first: push the second value, then the first.
                                if (bp == P_STACK)
                                    f->AddInstruction(Instruction::Move(constant(b), Stk(type)));
                                if (ap == P_STACK)
                                    f->AddInstruction(Instruction::Move(constant(a), Stk(type)));
                                ScriptVariable* slot = nullptr;
                                OperandPtr d = destination(f, dp, rk, &slot);
                                f->AddInstruction(Instruction::Binary(std::move(d), std::move(ao), op, std::move(bo)));
                                result_to_register(f, dp, slot, rk);
                                f->AddInstruction(Instruction::Return());
                            };
                            const Outcome fast = run(true, emit);
                            const Outcome plain = run(false, emit);
                            // The message names the failing combination, and ASSERT ends the test
                            // at the first mismatch.
                            ASSERT_EQ(show(fast), show(plain)) << "type " << type << " op " << op << " places " << ap
                                                               << bp << dp << " values " << av << "," << bv;
                            ++compared;
                        }
    // Guards against the loops shrinking to nothing, which would pass without comparing anything.
    EXPECT_GT(compared, 0);
}

TEST(SpecialisedHandlers, CompareJumpsUpdatesMovesAndCastsMatchThePlainObjects)
{
    const Place sources[] = {P_CONST, P_SLOT, P_STACK};
    for (std::int32_t type : {ST_INT, ST_DOUBLE})
        for (std::int32_t op = 0; op < kBinaryOperatorCount + 1; ++op)
            for (Place ap : sources)
                for (Place bp : sources)
                    for (bool nz : {false, true}) {
                        // b is the left value, so the Int case computes 0 op 3 and the Double case
                        // -2.5 op 3. Operators that are no comparisons run here too, with their
                        // result deciding the jump.
                        const ScriptValue a = number(type, 3), b = number(type, type == ST_INT ? 0 : -2.5);
                        auto emit = [&](ScriptFunction* f) {
                            OperandPtr bo = operand(f, bp, b, "b");
                            OperandPtr ao = operand(f, ap, a, "a");
                            if (bp == P_STACK)
                                f->AddInstruction(Instruction::Move(constant(b), Stk(type)));
                            if (ap == P_STACK)
                                f->AddInstruction(Instruction::Move(constant(a), Stk(type)));
                            // The set-up emits zero to two instructions, so the target is counted
                            // from the current size. With two slots the jump is instruction 2 and
                            // its target 5, past the Move and Return at 3 and 4.
                            const std::int32_t jump_to = static_cast<std::int32_t>(f->Code().size()) + 3;
                            f->AddInstruction(Instruction::CompareJump(jump_to, nz, std::move(ao), op, std::move(bo)));
                            // The result tells the paths apart: 1 when the jump is not taken, 2
                            // when it is.
                            f->AddInstruction(Instruction::Move(Int(1), Reg()));
                            f->AddInstruction(Instruction::Return());
                            f->AddInstruction(Instruction::Move(Int(2), Reg()));
                            f->AddInstruction(Instruction::Return());
                        };
                        ASSERT_EQ(show(run(true, emit)), show(run(false, emit)))
                            << "jump type " << type << " op " << op << " " << ap << bp << nz;
                    }

    for (std::int32_t type : {ST_INT, ST_DOUBLE})
        for (std::int32_t op = 0; op < kBinaryOperatorCount + 1; ++op)
            for (Place ap : sources)
                for (double av : {0.0, 7.0}) {
                    const ScriptValue a = number(type, av);
                    auto emit = [&](ScriptFunction* f) {
                        auto* d = Add<ScriptVariable>(f->locals, f, "d", type);
                        // The update reads its target as the left operand: with 7 and OP_ADD, d
                        // goes from -20 to -13.
                        f->AddInstruction(Instruction::Move(constant(number(type, -20)), Var(d)));
                        OperandPtr ao = operand(f, ap, a, "a");
                        if (ap == P_STACK)
                            f->AddInstruction(Instruction::Move(constant(a), Stk(type)));
                        f->AddInstruction(Instruction::Update(Var(d), std::move(ao), op));
                        f->AddInstruction(Instruction::Move(Var(d), Reg()));
                        f->AddInstruction(Instruction::Return());
                    };
                    ASSERT_EQ(show(run(true, emit)), show(run(false, emit)))
                        << "update type " << type << " op " << op << " " << ap << " " << av;
                }

    const Place dests[] = {P_SLOT, P_STACK, P_REG};
    for (std::int32_t type : {ST_INT, ST_DOUBLE, ST_OBJECT})
        for (Place ap : sources)
            for (Place dp : dests)
                for (std::int32_t uop : {std::int32_t(-1), std::int32_t(UOP_CAST_I_D), std::int32_t(UOP_CAST_D_I)}) {
                    // The handle has its top bit set, so a mix-up of signed and unsigned words
                    // would show. 3e10 does not fit in an Int, which makes the cast from Double to
                    // Int an out-of-range one.
                    const ScriptValue a = type == ST_OBJECT ? ScriptValue(ObjectHandle{0x80000001u})
                                                            : number(type, type == ST_INT ? -7 : 3e10);
                    // A Move keeps the source type, the casts give Double and Int. The destination
                    // is declared and popped again with this kind.
                    const std::int32_t rk = uop == -1 ? type : uop == UOP_CAST_I_D ? ST_DOUBLE : ST_INT;
                    auto emit = [&](ScriptFunction* f) {
                        OperandPtr ao = operand(f, ap, a, "a");
                        if (ap == P_STACK)
                            f->AddInstruction(Instruction::Move(constant(a), Stk(type)));
                        ScriptVariable* slot = nullptr;
                        OperandPtr d = destination(f, dp, rk, &slot);
                        if (uop == -1)
                            f->AddInstruction(Instruction::Move(std::move(ao), std::move(d)));
                        else
                            f->AddInstruction(Instruction::Unary(std::move(d), std::move(ao), uop));
                        result_to_register(f, dp, slot, rk);
                        f->AddInstruction(Instruction::Return());
                    };
                    ASSERT_EQ(show(run(true, emit)), show(run(false, emit)))
                        << "move/cast type " << type << " uop " << uop << " " << ap << dp;
                }
}

TEST(SpecialisedHandlers, TextsAndCallsMatchThePlainObjects)
{
    // s = s + "cd" in place, into another text, s = constant, STRLEN into each place.
    const Place dests[] = {P_SLOT, P_STACK, P_REG};
    for (bool same : {true, false})
        for (Place dp : dests) {
            auto emit = [&](ScriptFunction* f) {
                auto* s1 = Add<ScriptVariable>(f->locals, f, "s", ST_STRING);
                auto* s2 = Add<ScriptVariable>(f->locals, f, "t", ST_STRING);
                f->AddInstruction(Instruction::Move(Txt("ab"), Var(s1)));
                // The target is either the left operand itself or another text, so that appending
                // in place is compared as well as building a new text.
                f->AddInstruction(Instruction::Binary(Var(same ? s1 : s2), Txt("cd"), OP_ADD, Var(s1)));
                // With the target s, t becomes t + s, "abcd" of length 4 if t starts out empty.
                // With the target t it becomes "abcd" + "ab", length 6.
                f->AddInstruction(Instruction::Binary(Var(s2), Var(s1), OP_ADD, Var(s2)));
                ScriptVariable* slot = nullptr;
                OperandPtr d = destination(f, dp, ST_INT, &slot);
                f->AddInstruction(Instruction::Unary(std::move(d), Var(s2), UOP_STRLEN));
                result_to_register(f, dp, slot, ST_INT);
                f->AddInstruction(Instruction::Return());
            };
            ASSERT_EQ(show(run(true, emit)), show(run(false, emit))) << same << " " << dp;
        }

    // A call of a plain script function into every place, for each kind of result.
    for (std::int32_t kind : {ST_VOID, ST_INT, ST_DOUBLE, ST_STRING})
        for (Place dp : {P_SLOT, P_STACK, P_REG, P_CONST}) {
            auto emit = [&](ScriptFunction* f) {
                // run() adds f to its unit's global functions, so the owner is that unit, and g
                // can be added beside f.
                auto* owner = static_cast<RuntimeUnit*>(f->owner);
                auto* g = Add<ScriptFunction>(owner->global_funcs, owner, "g", kind);
                auto* arg = Add<ScriptArgument>(g->arguments, g, "x", ST_INT);
                // Writes to the argument's own place on the stack: the pushed 41 becomes 42, and
                // the result is made from that.
                g->AddInstruction(Instruction::Update(Var(arg), Int(1), OP_ADD));
                if (kind == ST_INT)
                    g->AddInstruction(Instruction::Move(Var(arg), Reg()));
                else if (kind == ST_DOUBLE)
                    g->AddInstruction(Instruction::Unary(Reg(), Var(arg), UOP_CAST_I_D));
                else if (kind == ST_STRING)
                    g->AddInstruction(Instruction::Unary(Reg(), Var(arg), UOP_CAST_I_S));
                g->AddInstruction(Instruction::Return());
                g->Layout();
                f->AddInstruction(Instruction::Move(Int(41), Stk(ST_INT)));
                // A call without a result still needs a typed slot or stack entry to be moved
                // into, so Int stands in for void.
                const std::int32_t rk = kind == ST_VOID ? ST_INT : kind;
                ScriptVariable* slot = nullptr;
                // P_CONST stands for the sink here.
                OperandPtr d = dp == P_CONST ? Sink() : destination(f, dp, rk, &slot);
                f->AddInstruction(Instruction::Move(Call(g), std::move(d)));
                // The text is popped by STRLEN, so the outcome carries the length of "42", which
                // is 2, in register 0.
                if (dp == P_STACK && kind == ST_STRING)
                    f->AddInstruction(Instruction::Unary(Reg(), Stk(ST_STRING), UOP_STRLEN));
                else if (dp != P_CONST)
                    result_to_register(f, dp, slot, rk);
                f->AddInstruction(Instruction::Return());
            };
            ASSERT_EQ(show(run(true, emit)), show(run(false, emit))) << "call kind " << kind << " place " << dp;
        }
}

} // namespace
