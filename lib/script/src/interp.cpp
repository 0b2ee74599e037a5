// Script functions, and the interpreter: each code list is decoded once, before it first
// runs, into handlers specialised by the kinds and types of their operands. What is not
// specialised runs through the instruction objects themselves, so both paths share the
// same results, errors, stack effects and order of fetches.
#include <array>
#include <cstring>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "script/code.hpp"
#include "script/errors.hpp"
#include "script/objfile.hpp"
#include "script/operators.hpp"
#include "script/symbols.hpp"

namespace qs {

struct DInstr;
// A handler runs one instruction and answers the next one (null: return).
using Handler = const DInstr* (*)(const DInstr&, ExecutionContext&);

// Operand modes of the decoded form.
enum Mode : std::uint8_t {
    // The values of the first three modes are used directly as table indices and as the template
    // arguments of get_i and get_d, and is_source relies on them coming first. Renumbering them
    // would select the wrong handlers.
    M_CONST = 0,
    M_SLOT = 1,
    M_STACK = 2,
    M_REG = 3,
    M_OTHER = 4,
};

// An operand reduced to plain data, so that a handler needs no virtual call or cast to reach it.
// The default mode M_OTHER means "not specialised" and leads choose to the generic handler.
struct DOperand {
    Mode mode = M_OTHER;
    std::int32_t type = ST_VOID;
    std::int32_t offset = 0;
    // Used as a mask to avoid a branch. With offset 8 and frame base 100, -1 keeps the base and
    // gives address 108, while 0 clears it and gives the absolute address 8.
    std::int32_t rel = 0; // -1 when frame-relative: address = offset + (frame base & rel)
    std::int32_t ival = 0;
    double dval = 0.0;
    // Points at the string inside the instruction's own operand, so it is valid only as long as
    // that instruction exists.
    const std::string* text = nullptr;
};

struct DInstr {
    Handler fn = nullptr;
    // Not owned: the instruction belongs to the function's m_code, which is why a change to the
    // code list must drop the decoded form.
    const Instruction* ins = nullptr;
    ScriptFunction* callee = nullptr; // a plain script function called by a move
    const DInstr* jump = nullptr;     // the decoded target (null: return; the end marker: outside)
    // Position in the decoded list. The generic handler subtracts it from its own address to find
    // the start of the list.
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::int32_t target = 0;
    // The outcome on which a conditional jump is taken: true jumps when the tested value is
    // non-zero, false when it is zero.
    bool nz = false;
    // The second source A, the first source B and the destination: a binary operation computes d =
    // b op a.
    DOperand a, b, d;
};

struct DecodedCode {
    std::vector<DInstr> code; // the instructions, then the end marker
    std::uint32_t count = 0;
    // True while the locals are all single variables of non-text types in the range ST_DOUBLE to
    // ST_OBJECT. RunFrame can then create them with one zero fill and remove them with one
    // subtraction, and locals_bytes is their total size.
    bool plain_locals = true;
    bool plain_arguments = true;
    std::int32_t locals_bytes = 0;
    std::int32_t arguments_bytes = 0;
};

namespace {

// Consulted only while a function is being decoded, not while it runs.
bool g_specialise = true;

// Script calls nest as native calls: a frame without arguments or locals takes no room on
// the script's stack, so the depth is bounded on its own and overflows like the stack does.
constexpr int kMaxCallDepth = 2000;
int g_call_depth = 0;

struct CallDepth {
    CallDepth()
    {
        // The test comes before the increment because a constructor that throws gets no destructor
        // call, so the counter stays balanced. With 2000 calls active, the next one raises the
        // error.
        if (g_call_depth >= kMaxCallDepth)
            RaiseRuntimeError(RE_STACK_OVERFLOW, "Stack overflow", "", "");
        ++g_call_depth;
    }
    ~CallDepth() { --g_call_depth; }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
};

[[noreturn]] void past_end()
{
    // Reached through the end marker, when control runs off the list or jumps outside it.
    throw std::out_of_range("invalid vector<T> subscript");
}

[[gnu::always_inline]] inline std::int32_t addr(const DOperand& o, const ExecutionContext& c)
{
    return o.offset + (c.frame_base & o.rel);
}

// Source modes 0..2: constant, slot, stack. Destination modes 0..2: slot, stack, register.
template <int M>
[[gnu::always_inline]] inline std::int32_t get_i(const DOperand& o, ExecutionContext& c)
{
    // Modes 0 and 1 leave the stack as it is, but mode 2 pops. When both operands come from the
    // stack, the order of the calls decides which value each one gets.
    if constexpr (M == 0)
        return o.ival;
    else if constexpr (M == 1)
        return static_cast<std::int32_t>(c.stack.ReadInt(addr(o, c)));
    else
        return static_cast<std::int32_t>(c.stack.Pop4());
}

template <int M>
[[gnu::always_inline]] inline double get_d(const DOperand& o, ExecutionContext& c)
{
    if constexpr (M == 0)
        return o.dval;
    else if constexpr (M == 1)
        return c.stack.ReadDouble(addr(o, c));
    else
        return c.stack.PopDouble();
}

// The overloads for int and double are chosen by the type of the value, so a comparison of
// doubles, which yields an int, is stored as an int without the handler having to say so.
template <int M>
[[gnu::always_inline]] inline void put(const DOperand& o, ExecutionContext& c, std::int32_t v)
{
    if constexpr (M == 0)
        c.stack.WriteInt(addr(o, c), static_cast<std::uint32_t>(v));
    else if constexpr (M == 1)
        c.stack.Push4(static_cast<std::uint32_t>(v));
    else
        c.result.SetInt(v);
}

template <int M>
[[gnu::always_inline]] inline void put(const DOperand& o, ExecutionContext& c, double v)
{
    if constexpr (M == 0)
        c.stack.WriteDouble(addr(o, c), v);
    else if constexpr (M == 1)
        c.stack.PushDouble(v);
    else
        c.result.SetDouble(v);
}

// Differs from the int form of put only for the register, where SetObject is used in place of
// SetInt. In a slot or on the stack both are the same four bytes.
template <int M>
[[gnu::always_inline]] inline void put_obj(const DOperand& o, ExecutionContext& c, std::uint32_t v)
{
    if constexpr (M == 0)
        c.stack.WriteInt(addr(o, c), v);
    else if constexpr (M == 1)
        c.stack.Push4(v);
    else
        c.result.SetObject(v);
}

template <int OP>
[[gnu::always_inline]] inline std::int32_t int_op(std::int32_t l, std::int32_t r)
{
    // Signed overflow is undefined in C++, so these three work on unsigned values and wrap:
    // 2147483647 + 1 gives -2147483648.
    if constexpr (OP == OP_ADD)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(l) + static_cast<std::uint32_t>(r));
    else if constexpr (OP == OP_MUL)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(l) * static_cast<std::uint32_t>(r));
    else if constexpr (OP == OP_SUB)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(l) - static_cast<std::uint32_t>(r));
    else if constexpr (OP == OP_GE)
        return l >= r;
    else if constexpr (OP == OP_LE)
        return l <= r;
    else if constexpr (OP == OP_GT)
        return l > r;
    else if constexpr (OP == OP_LT)
        return l < r;
    else if constexpr (OP == OP_EQ)
        return l == r;
    else if constexpr (OP == OP_NE)
        return l != r;
    else if constexpr (OP == OP_OR)
        return l != 0 || r != 0;
    else if constexpr (OP == OP_AND)
        return l != 0 && r != 0;
    else if constexpr (OP == OP_MOD) {
        // A positive divisor can neither be zero nor overflow, as -2147483648 % -1 would. The sign
        // follows the left side: -7 % 3 gives -1.
        if (r > 0)
            return l % r; // the common case without the helper's checks
        return IntBinary(OP, l, r);
    } else
        return IntBinary(OP, l, r);
}

// Double arithmetic: the result's kind follows the operator.
template <int OP>
[[gnu::always_inline]] inline auto dbl_op(double l, double r)
{
    // The return type is deduced separately for each operator: double for the arithmetic ones, int
    // for the comparisons. The casts to std::int32_t keep bool out, so put and upd_d have only two
    // kinds to deal with.
    if constexpr (OP == OP_ADD)
        return l + r;
    else if constexpr (OP == OP_MUL)
        return l * r;
    else if constexpr (OP == OP_SUB)
        return l - r;
    else if constexpr (OP == OP_DIVIDE)
        return l / r;
    else if constexpr (OP == OP_GE)
        return std::int32_t(l >= r);
    else if constexpr (OP == OP_LE)
        return std::int32_t(l <= r);
    else if constexpr (OP == OP_GT)
        return std::int32_t(l > r);
    else if constexpr (OP == OP_LT)
        return std::int32_t(l < r);
    else if constexpr (OP == OP_EQ)
        return std::int32_t(l == r);
    else if constexpr (OP == OP_NE)
        return std::int32_t(l != r);
    else if constexpr (OP == OP_MOD || OP == OP_POW)
        return DoubleBinaryArith(OP, l, r);
    else if constexpr (OP == OP_DIV)
        return DoubleToInt(l / r);
    else
        return EvaluateBinary(OP, ScriptValue(l), ScriptValue(r)).AsInt(); // raises 3014
}

// Indexed by operator number. False keeps choose away from the specialised int handlers, although
// the tables hold an instantiation for that operator too.
constexpr bool kIntOps[kBinaryOperatorCount] = {false, true, true, true, true,  true, true, true, true,
                                                true,  true, true, true, false, true, true, true};
// The same filter for two double operands, used for binary operations and updates. Compare jumps
// on doubles test the operator directly in choose instead.
constexpr bool kDblOps[kBinaryOperatorCount] = {false, true, true,  true,  true,  true, true, true, true,
                                                true,  true, false, false, false, true, true, true};

// ---- binary operation: dest = B op A, A fetched first ----

template <int OP, int AM, int BM, int DM>
const DInstr* bin_i(const DInstr& in, ExecutionContext& c)
{
    // A must be fetched first because it was pushed last. For 10 - 3 with both on the stack, 3 is
    // popped into a, then 10 into b, and int_op gets them as (10, 3).
    const std::int32_t a = get_i<AM>(in.a, c);
    const std::int32_t b = get_i<BM>(in.b, c);
    put<DM>(in.d, c, int_op<OP>(b, a));
    return &in + 1;
}

template <int OP, int AM, int BM, int DM>
const DInstr* bin_d(const DInstr& in, ExecutionContext& c)
{
    const double a = get_d<AM>(in.a, c);
    const double b = get_d<BM>(in.b, c);
    put<DM>(in.d, c, dbl_op<OP>(b, a));
    return &in + 1;
}

template <int OP, int AM, int BM>
const DInstr* cj_i(const DInstr& in, ExecutionContext& c)
{
    const std::int32_t a = get_i<AM>(in.a, c);
    const std::int32_t b = get_i<BM>(in.b, c);
    // With b = 5, a = 3 and OP_GT the result is 1, so the jump is taken if nz is true and the next
    // instruction follows if it is false. A null jump pointer ends the run.
    return (int_op<OP>(b, a) != 0) == in.nz ? in.jump : &in + 1;
}

template <int OP, int AM, int BM>
const DInstr* cj_d(const DInstr& in, ExecutionContext& c)
{
    const double a = get_d<AM>(in.a, c);
    const double b = get_d<BM>(in.b, c);
    // A jump with nz false is not the same as a jump on the opposite operator: if either side is
    // NaN, l < r is false and this jump is taken, but l >= r would be false as well.
    return (dbl_op<OP>(b, a) != 0) == in.nz ? in.jump : &in + 1;
}

template <int OP, int AM>
const DInstr* upd_i(const DInstr& in, ExecutionContext& c)
{
    // The operand is fetched before the slot is read, and the slot is the left side: a slot
    // holding 10, updated with OP_SUB and 3, becomes 7.
    const std::int32_t a = get_i<AM>(in.a, c);
    const std::int32_t at = addr(in.d, c);
    c.stack.WriteInt(at, static_cast<std::uint32_t>(int_op<OP>(static_cast<std::int32_t>(c.stack.ReadInt(at)), a)));
    return &in + 1;
}

template <int OP, int AM>
const DInstr* upd_d(const DInstr& in, ExecutionContext& c)
{
    const double a = get_d<AM>(in.a, c);
    const std::int32_t at = addr(in.d, c);
    const auto r = dbl_op<OP>(c.stack.ReadDouble(at), a);
    // The comparison names const double because r is declared const. Without the const on both
    // sides, double results would fall into the int branch and lose their fraction.
    if constexpr (std::is_same_v<decltype(r), const double>)
        c.stack.WriteDouble(at, r);
    else
        c.stack.WriteInt(at, static_cast<std::uint32_t>(r));
    return &in + 1;
}

template <int AM>
const DInstr* vj_i(const DInstr& in, ExecutionContext& c)
{
    return (get_i<AM>(in.a, c) != 0) == in.nz ? in.jump : &in + 1;
}

template <int AM, int DM>
const DInstr* mov_i(const DInstr& in, ExecutionContext& c)
{
    put<DM>(in.d, c, get_i<AM>(in.a, c));
    return &in + 1;
}

template <int AM, int DM>
const DInstr* mov_o(const DInstr& in, ExecutionContext& c)
{
    // get_i serves for objects as well, since an object value is handled here as a four-byte
    // number.
    put_obj<DM>(in.d, c, static_cast<std::uint32_t>(get_i<AM>(in.a, c)));
    return &in + 1;
}

template <int AM, int DM>
const DInstr* mov_d(const DInstr& in, ExecutionContext& c)
{
    put<DM>(in.d, c, get_d<AM>(in.a, c));
    return &in + 1;
}

// Casts between the number kinds.
template <int AM, int DM>
const DInstr* cast_i_d(const DInstr& in, ExecutionContext& c)
{
    put<DM>(in.d, c, static_cast<double>(get_i<AM>(in.a, c)));
    return &in + 1;
}

template <int AM, int DM>
const DInstr* cast_d_i(const DInstr& in, ExecutionContext& c)
{
    // The conversion goes through DoubleToInt, as OP_DIV on doubles does, so both give the same
    // integer for the same double.
    put<DM>(in.d, c, DoubleToInt(get_d<AM>(in.a, c)));
    return &in + 1;
}

// Texts in place: s = s + constant, s = constant, STRLEN s.
const DInstr* concat_const_in_place(const DInstr& in, ExecutionContext& c)
{
    // The slot holds the id of a text, not its characters. Appending through that id changes the
    // text where it is and leaves the slot alone. With "ab" in the slot and the constant "cd", the
    // text becomes "abcd".
    const std::int32_t at = addr(in.d, c);
    c.stack.MutableText(c.stack.ReadInt(at)).append(*in.a.text);
    return &in + 1;
}

const DInstr* move_text_const(const DInstr& in, ExecutionContext& c)
{
    // Assigns to the text the slot already refers to, so the id in the slot stays the same.
    c.stack.MutableText(c.stack.ReadInt(addr(in.d, c))) = *in.a.text;
    return &in + 1;
}

template <int DM>
const DInstr* strlen_slot(const DInstr& in, ExecutionContext& c)
{
    // Reads the text by reference, without copying it or changing the stack. The result is the
    // number of chars stored.
    const auto n = c.stack.Text(c.stack.ReadInt(addr(in.a, c))).size();
    put<DM>(in.d, c, static_cast<std::int32_t>(n));
    return &in + 1;
}

// A move whose source calls a plain script function: straight into its frame.
template <int DM>
const DInstr* call_script(const DInstr& in, ExecutionContext& c)
{
    // RunFrame removes the callee's arguments before it returns, so a result pushed below takes
    // the place they had. The callee runs in a context of its own, so the frame base in c still
    // belongs to the caller when the destination address is worked out.
    ScriptValue r = in.callee->RunFrame(c.stack);
    if constexpr (DM == 0)
        c.stack.StoreValue(addr(in.d, c), r);
    else if constexpr (DM == 1)
        c.stack.PushValue(r);
    else if constexpr (DM == 2)
        c.result = std::move(r);
    return &in + 1;
}

// Index 3 is the sink: call_script has no branch for it, so the result is dropped when the handler
// ends.
constexpr Handler kCallScript[4] = {&call_script<0>, &call_script<1>, &call_script<2>, &call_script<3>};

const DInstr* jump(const DInstr& in, ExecutionContext&)
{
    return in.jump;
}

// The instruction object itself; it moves the program counter of the context.
const DInstr* generic(const DInstr& in, ExecutionContext& c)
{
    // The counter is set to the following instruction before Execute, so an instruction that does
    // not jump simply leaves it, and one that jumps overwrites it.
    c.pc = in.index + 1;
    in.ins->Execute(c);
    if (c.pc == kReturnTarget)
        return nullptr;
    // Works because the decoded instructions lie next to each other in one vector.
    const DInstr* base = &in - in.index;
    // The unsigned comparison catches negative counters as well: -1 becomes 4294967295, which is
    // not below the count, so control goes to the end marker.
    return static_cast<std::uint32_t>(c.pc) < static_cast<std::uint32_t>(in.count) ? base + c.pc : base + in.count;
}

// The marker after the last instruction: running into it, or jumping outside the list.
const DInstr* past_end_marker(const DInstr&, ExecutionContext&)
{
    past_end();
}

// ---- handler tables ----

#define QS_TABLE4(NAME, FN)                                                                                            \
    template <int OP, std::size_t... I>                                                                                \
    constexpr std::array<Handler, 27> NAME##_row(std::index_sequence<I...>)                                            \
    {                                                                                                                  \
        return {&FN<OP, int(I / 9), int(I / 3 % 3), int(I % 3)>...};                                                   \
    }                                                                                                                  \
    template <std::size_t... OPS>                                                                                      \
    constexpr std::array<std::array<Handler, 27>, kBinaryOperatorCount> NAME##_table(std::index_sequence<OPS...>)      \
    {                                                                                                                  \
        return {NAME##_row<int(OPS)>(std::make_index_sequence<27>{})...};                                              \
    }                                                                                                                  \
    constexpr auto NAME = NAME##_table(std::make_index_sequence<kBinaryOperatorCount>{});

// Builds one row of nine handlers for each operator, with the flat index A * 3 + B. A constant A
// (0) and a stack B (2) are found at index 2, and 2 / 3 and 2 % 3 give the modes back. Lookups in
// choose must use the same formula.
#define QS_TABLE3(NAME, FN)                                                                                            \
    template <int OP, std::size_t... I>                                                                                \
    constexpr std::array<Handler, 9> NAME##_row(std::index_sequence<I...>)                                             \
    {                                                                                                                  \
        return {&FN<OP, int(I / 3), int(I % 3)>...};                                                                   \
    }                                                                                                                  \
    template <std::size_t... OPS>                                                                                      \
    constexpr std::array<std::array<Handler, 9>, kBinaryOperatorCount> NAME##_table(std::index_sequence<OPS...>)       \
    {                                                                                                                  \
        return {NAME##_row<int(OPS)>(std::make_index_sequence<9>{})...};                                               \
    }                                                                                                                  \
    constexpr auto NAME = NAME##_table(std::make_index_sequence<kBinaryOperatorCount>{});

// For handlers with a single varying operand, so the index within a row is simply the source mode.
#define QS_TABLE2(NAME, FN)                                                                                            \
    template <int OP, std::size_t... I>                                                                                \
    constexpr std::array<Handler, 3> NAME##_row(std::index_sequence<I...>)                                             \
    {                                                                                                                  \
        return {&FN<OP, int(I)>...};                                                                                   \
    }                                                                                                                  \
    template <std::size_t... OPS>                                                                                      \
    constexpr std::array<std::array<Handler, 3>, kBinaryOperatorCount> NAME##_table(std::index_sequence<OPS...>)       \
    {                                                                                                                  \
        return {NAME##_row<int(OPS)>(std::make_index_sequence<3>{})...};                                               \
    }                                                                                                                  \
    constexpr auto NAME = NAME##_table(std::make_index_sequence<kBinaryOperatorCount>{});

// Each operator gets a row, including those the int or double handlers are not meant for. The
// checks in choose, not the tables, decide what may be used.
QS_TABLE4(kBinInt, bin_i)
QS_TABLE4(kBinDbl, bin_d)
QS_TABLE3(kCjInt, cj_i)
QS_TABLE3(kCjDbl, cj_d)
QS_TABLE2(kUpdInt, upd_i)
QS_TABLE2(kUpdDbl, upd_d)

#define QS_MOVE_TABLE(NAME, FN)                                                                                        \
    template <std::size_t... I>                                                                                        \
    constexpr std::array<Handler, 9> NAME##_make(std::index_sequence<I...>)                                            \
    {                                                                                                                  \
        return {&FN<int(I / 3), int(I % 3)>...};                                                                       \
    }                                                                                                                  \
    constexpr auto NAME = NAME##_make(std::make_index_sequence<9>{});

QS_MOVE_TABLE(kMovInt, mov_i)
QS_MOVE_TABLE(kMovObj, mov_o)
QS_MOVE_TABLE(kMovDbl, mov_d)
QS_MOVE_TABLE(kCastID, cast_i_d)
QS_MOVE_TABLE(kCastDI, cast_d_i)

constexpr Handler kVjInt[3] = {&vj_i<0>, &vj_i<1>, &vj_i<2>};
// Indexed by destination, unlike kVjInt, which is indexed by source mode.
constexpr Handler kStrlen[3] = {&strlen_slot<0>, &strlen_slot<1>, &strlen_slot<2>};

// ---- decoding ----

DOperand decode(const Operand* o)
{
    // Anything not recognised below is returned with mode M_OTHER, as is a missing operand, and so
    // ends up in the generic handler.
    DOperand d;
    if (!o)
        return d;
    switch (o->kind) {
    case OK_VALUE: {
        const ScriptValue& v = static_cast<const ValueOperand*>(o)->value;
        d.mode = M_CONST;
        d.type = v.kind();
        if (v.kind() == ST_DOUBLE)
            d.dval = v.AsDouble();
        else if (v.kind() == ST_STRING)
            d.text = &v.Text();
        else
            d.ival = v.AsInt();
        return d;
    }
    case OK_STACK:
        d.mode = M_STACK;
        d.type = static_cast<const StackOperand*>(o)->type;
        return d;
    case OK_VARIABLE: {
        const DataSymbol* s = static_cast<const VariableOperand*>(o)->symbol;
        // The offset is copied here, so the decoded form is only right for the layout in force
        // now; Layout discards it for that reason.
        if (const auto* v = dynamic_cast<const ScriptVariable*>(s)) {
            d.mode = M_SLOT;
            d.offset = v->offset;
            d.rel = v->IsFrameRelative() ? -1 : 0;
            d.type = v->type;
        } else if (const auto* a = dynamic_cast<const ScriptArgument*>(s)) {
            d.mode = M_SLOT;
            d.offset = a->offset;
            // Arguments are on the stack before the frame is set up, so they are addressed
            // relative to the frame base without a check.
            d.rel = -1;
            d.type = a->type;
        }
        return d;
    }
    case OK_REGISTER:
        // Only register 0 stands for the result of the context. Other registers stay M_OTHER.
        if (static_cast<const RegisterOperand*>(o)->reg == 0)
            d.mode = M_REG;
        return d;
    default:
        return d;
    }
}

bool is_source(const DOperand& o)
{
    // Compares by enum order, which holds because M_CONST, M_SLOT and M_STACK are the lowest three
    // values.
    return o.mode <= M_STACK;
}

// Destination index 0..2 (slot, stack, register) or -1.
int dest_index(const DOperand& o)
{
    // Destinations have a numbering of their own, since a constant cannot be written to: M_SLOT is
    // 1 as a source but 0 here. The result must match the branches of put.
    switch (o.mode) {
    case M_SLOT:
        return 0;
    case M_STACK:
        return 1;
    case M_REG:
        return 2;
    default:
        return -1;
    }
}

bool number_op(std::int32_t op)
{
    // Must be tested before the operator is used as an index into the filter arrays and handler
    // tables.
    return op >= 0 && op < kBinaryOperatorCount;
}

// Picks the handler from the instruction kind, the operator and the modes and types of the
// operands. A combination with no special handler breaks out of the switch and gets generic, so a
// new case can be added without covering all variants. It also fills in callee for direct calls.
Handler choose(DInstr& d, const Instruction& ins)
{
    const int dm = dest_index(d.d);
    switch (ins.kind) {
    case IK_JUMP:
        return jump;
    case IK_VALUE_JUMP:
        if (is_source(d.a) && d.a.type == ST_INT)
            return kVjInt[d.a.mode];
        break;
    case IK_COMPARE_JUMP:
        if (!number_op(ins.op) || !is_source(d.a) || !is_source(d.b))
            break;
        if (d.a.type == ST_INT && d.b.type == ST_INT && kIntOps[ins.op])
            return kCjInt[ins.op][d.a.mode * 3 + d.b.mode];
        // Jumps test the integer of the result: only operators with an Int result on doubles.
        if (d.a.type == ST_DOUBLE && d.b.type == ST_DOUBLE &&
            ((ins.op >= OP_GE && ins.op <= OP_NE) || ins.op == OP_DIV))
            return kCjDbl[ins.op][d.a.mode * 3 + d.b.mode];
        break;
    case IK_MOVE:
        if (ins.a->kind == OK_CALL) {
            auto* f = static_cast<const CallOperand*>(ins.a.get())->function;
            // The exact type is compared because a class derived from ScriptFunction may run
            // differently. Such a function, like one that is not a script function, is called
            // through the generic handler.
            if (f && f->kind == SK_FUNCTION && typeid(*f) == typeid(ScriptFunction)) {
                // A sink decodes to M_OTHER, for which dest_index gives -1, so it needs its own
                // index to remain usable with calls.
                const int call_dm = ins.dest->kind == OK_SINK ? 3 : dm;
                if (call_dm >= 0) {
                    d.callee = static_cast<ScriptFunction*>(f);
                    return kCallScript[call_dm];
                }
            }
            break;
        }
        if (!is_source(d.a) || dm < 0)
            break;
        if (d.a.type == ST_INT)
            return kMovInt[d.a.mode * 3 + dm];
        if (d.a.type == ST_OBJECT)
            return kMovObj[d.a.mode * 3 + dm];
        if (d.a.type == ST_DOUBLE)
            return kMovDbl[d.a.mode * 3 + dm];
        // Only a constant moved into a slot is handled here. Other text moves go to the generic
        // handler.
        if (d.a.type == ST_STRING && d.a.mode == M_CONST && d.d.mode == M_SLOT)
            return move_text_const;
        break;
    case IK_BINARY:
        if (!number_op(ins.op) || !is_source(d.a) || !is_source(d.b) || dm < 0)
            break;
        if (d.a.type == ST_INT && d.b.type == ST_INT && kIntOps[ins.op])
            return kBinInt[ins.op][d.a.mode * 9 + d.b.mode * 3 + dm];
        if (d.a.type == ST_DOUBLE && d.b.type == ST_DOUBLE && kDblOps[ins.op])
            return kBinDbl[ins.op][d.a.mode * 9 + d.b.mode * 3 + dm];
        // Appending in place is right only if source and destination are the same slot. Both
        // offset and rel are compared, because a global and a local can share an offset.
        if (ins.op == OP_ADD && d.a.type == ST_STRING && d.a.mode == M_CONST && d.b.type == ST_STRING &&
            d.b.mode == M_SLOT && d.d.mode == M_SLOT && d.d.offset == d.b.offset && d.d.rel == d.b.rel)
            return concat_const_in_place;
        break;
    case IK_UNARY:
        if (!is_source(d.a) || dm < 0)
            break;
        if (ins.op == UOP_CAST_I_D && d.a.type == ST_INT)
            return kCastID[d.a.mode * 3 + dm];
        if (ins.op == UOP_CAST_D_I && d.a.type == ST_DOUBLE)
            return kCastDI[d.a.mode * 3 + dm];
        if (ins.op == UOP_STRLEN && d.a.type == ST_STRING && d.a.mode == M_SLOT)
            return kStrlen[dm];
        break;
    case IK_UPDATE:
        if (!number_op(ins.op) || !is_source(d.a) || d.d.mode != M_SLOT)
            break;
        if (d.d.type == ST_INT && d.a.type == ST_INT && kIntOps[ins.op])
            return kUpdInt[ins.op][d.a.mode];
        // OP_DIV and the comparisons give an int even for doubles, which upd_d would write over a
        // double slot, so they are left to the generic handler. The range test needs OP_GE to
        // OP_NE to be consecutive.
        if (d.d.type == ST_DOUBLE && d.a.type == ST_DOUBLE && kDblOps[ins.op] && ins.op != OP_DIV &&
            (ins.op < OP_GE || ins.op > OP_NE))
            return kUpdDbl[ins.op][d.a.mode];
        break;
    default:
        break;
    }
    return generic;
}

} // namespace

void SetSpecialisedHandlers(bool on)
{
    // Functions already decoded keep their handlers until their decoded form is dropped, so set
    // this before the first run.
    g_specialise = on;
}

// ---- ExecutionContext ----

void ExecutionContext::Run(const ScriptFunction& fn)
{
    Run(fn.Decoded());
}

// Each handler returns the next instruction, so the loop has no dispatch of its own and stops at
// null. The list must not be changed during the run, since ip points into it.
void ExecutionContext::Run(const DecodedCode& d)
{
    // Starts at the pc of the context, which need not be 0. A value outside the list, negative
    // ones included, selects the end marker, which throws.
    const DInstr* ip = d.code.data() + (static_cast<std::uint32_t>(pc) < d.count ? pc : d.count);
    while (ip)
        ip = ip->fn(*ip, *this);
    // Specialised handlers do not keep pc up to date; only generic sets it. It is therefore given
    // its final value here.
    pc = kReturnTarget;
}

// ---- ScriptFunction ----

ScriptFunction::ScriptFunction(std::int32_t k) : FunctionSymbol(k)
{
}

ScriptFunction::ScriptFunction(const ScriptFunction& o) : FunctionSymbol(o)
{
    // The symbol lists are copied with this function passed along, and each instruction is cloned.
    // The decoded form is not taken over, because its pointers lead to the instructions of the
    // source.
    arguments.CopyFrom(o.arguments, this);
    locals.CopyFrom(o.locals, this);
    further.CopyFrom(o.further, this);
    for (const auto& i : o.m_code)
        m_code.push_back(i->Copy());
}

ScriptFunction::~ScriptFunction() = default;

std::unique_ptr<ScriptSymbol> ScriptFunction::Copy() const
{
    return std::make_unique<ScriptFunction>(*this);
}

void ScriptFunction::AddInstruction(std::unique_ptr<Instruction> ins)
{
    m_code.push_back(std::move(ins));
    // The decoded list lacks the new instruction, so it is dropped and built again when next
    // needed.
    m_decoded.reset();
}

void ScriptFunction::ClearCode()
{
    m_code.clear();
    m_decoded.reset();
}

// Gives the locals consecutive offsets from the frame base, in list order. RunFrame creates them
// in that same order, so the two must stay in step. Two arrays followed by a variable get offsets
// 0, 4 and 8.
void ScriptFunction::Layout()
{
    FunctionSymbol::Layout();
    std::int32_t sum = 0;
    for (const auto& l : locals) {
        if (auto* v = dynamic_cast<ScriptVariable*>(l.get())) {
            v->offset = sum;
            sum += ScriptStack::SizeOf(v->type);
        } else if (auto* a = dynamic_cast<ScriptArrayVariable*>(l.get())) {
            // The slot holds the block's id: 4 bytes whatever the element type.
            a->offset = sum;
            sum += 4;
        }
    }
    // Decoded operands contain the old offsets.
    m_decoded.reset();
}

void ScriptFunction::Check()
{
    if (!HasCode())
        return;
    arguments.Check();
    locals.Check();
    further.Check();
}

void ScriptFunction::Write(ObjWriter& w) const
{
    FunctionSymbol::Write(w);
    locals.Write(w);
    // The count precedes the instructions so that Read knows how many to expect. Read takes the
    // parts in the order written here, so a change to one needs the same change in the other.
    w.Int16(static_cast<std::int16_t>(m_code.size()));
    for (const auto& i : m_code)
        i->Write(w);
}

void ScriptFunction::Read(ObjReader& r)
{
    FunctionSymbol::Read(r);
    locals.Read(r, this);
    const std::int16_t n = r.Int16();
    if (n < 0)
        r.Malformed();
    // Clears the old code and its decoded form together, which is why the loop below can append to
    // m_code directly.
    ClearCode();
    for (std::int16_t i = 0; i < n; ++i)
        m_code.push_back(Instruction::Read(r));
    for (const auto& i : m_code) {
        const bool jumps = i->kind == IK_JUMP || i->kind == IK_VALUE_JUMP || i->kind == IK_COMPARE_JUMP;
        // A jump may go to the return target or to an existing instruction. With three
        // instructions, target 2 is accepted and target 3 is malformed.
        if (jumps && i->target != kReturnTarget && (i->target < 0 || i->target >= n))
            r.Malformed();
    }
}

void ScriptFunction::DumpBody(std::string& out) const
{
    out += QualifiedName();
    DumpArguments(out);
    further.Dump(out);
    locals.Dump(out);
    out += DumpCode(m_code);
}

void ScriptFunction::Dump(std::string& out) const
{
    DumpBody(out);
}

// Translates the code list in two passes, because a jump may lead forward to an instruction not
// yet decoded: the first creates the entries, the second turns target numbers into pointers. It
// then sums up the locals and arguments for RunFrame, stores the result in m_decoded and returns
// it.
const DecodedCode& ScriptFunction::BuildDecoded() const
{
    auto d = std::make_unique<DecodedCode>();
    const auto n = static_cast<std::int32_t>(m_code.size());
    d->count = static_cast<std::uint32_t>(n);
    d->code.reserve(m_code.size() + 1);
    for (const auto& ins : m_code) {
        DInstr di;
        di.ins = ins.get();
        di.index = static_cast<std::int32_t>(d->code.size());
        di.count = n;
        di.target = ins->target;
        di.nz = ins->nz;
        di.a = decode(ins->a.get());
        di.b = decode(ins->b.get());
        di.d = decode(ins->dest.get());
        // Plain jumps use the same handler in both settings; with specialisation off, the rest run
        // through their instruction objects.
        di.fn = g_specialise ? choose(di, *ins) : (ins->kind == IK_JUMP ? jump : generic);
        d->code.push_back(di);
    }
    // One entry more than there are instructions, so that running past the last one reaches a
    // handler that throws and does not read beyond the vector.
    DInstr end;
    end.fn = past_end_marker;
    end.index = n;
    end.count = n;
    d->code.push_back(end);
    // Jump targets as pointers: null returns, anything outside the list reaches the marker.
    for (auto& di : d->code) {
        // Done only once the vector is complete, since growth could move its elements. With three
        // instructions, target 1 points at the second entry and target 7 at the marker. Moving the
        // owning pointer below does not move the elements.
        if (di.target == kReturnTarget)
            di.jump = nullptr;
        else if (di.target >= 0 && di.target < n)
            di.jump = d->code.data() + di.target;
        else
            di.jump = d->code.data() + n;
    }
    for (const auto& l : locals) {
        const auto* v = dynamic_cast<const ScriptVariable*>(l.get());
        // One local that is a text, an array or of a type outside the range makes the whole frame
        // use the slower path, where each local creates and removes itself. The range test depends
        // on the order of the type constants.
        if (!v || v->type == ST_STRING || v->type < ST_DOUBLE || v->type > ST_OBJECT)
            d->plain_locals = false;
        else
            d->locals_bytes += ScriptStack::SizeOf(v->type);
    }
    for (const auto& a : arguments) {
        if (a->type == ST_STRING || a->type < ST_DOUBLE || a->type > ST_OBJECT)
            d->plain_arguments = false;
        else
            d->arguments_bytes += ScriptStack::SizeOf(a->type);
    }
    m_decoded = std::move(d);
    return *m_decoded;
}

void ScriptFunction::DropArguments(ScriptStack& stack) const
{
    DropArguments(stack, Decoded());
}

void ScriptFunction::DropArguments(ScriptStack& stack, const DecodedCode& d) const
{
    if (d.plain_arguments) {
        // Checked before the used size is lowered, as the subtraction itself has no test for going
        // too far.
        stack.CheckPop(d.arguments_bytes);
        stack.SetUsed(stack.Used() - d.arguments_bytes);
        return;
    }
    // The last argument is on top of the stack, so they are dropped from the end.
    for (auto it = arguments.end(); it != arguments.begin();) {
        --it;
        stack.Drop((*it)->type);
    }
}

// Expects the arguments on the stack and leaves it without them, handing the result back
// separately. The order is fixed: take the frame base, create the locals, run, remove the locals,
// remove the arguments.
ScriptValue ScriptFunction::RunFrame(ScriptStack& stack)
{
    const DecodedCode& d = Decoded();
    const CallDepth depth;
    // The frame base is the stack size before any local exists, so the first local has offset 0
    // and the arguments lie below the base.
    ExecutionContext ctx(stack, stack.Used());
    if (d.plain_locals) {
        if (d.locals_bytes > 0) {
            stack.Reserve(d.locals_bytes);
            // Zero bytes are the value 0 for ints and objects and 0.0 for doubles, so one fill
            // initialises all plain locals.
            std::memset(stack.Data() + stack.Used(), 0, static_cast<std::size_t>(d.locals_bytes));
            stack.SetUsed(stack.Used() + d.locals_bytes);
        }
    } else {
        for (const auto& l : locals) {
            auto* data = dynamic_cast<DataSymbol*>(l.get());
            // This check also covers the static_cast in the removal loop below, which relies on
            // each local being a DataSymbol.
            if (!data)
                RaiseInvalidOperation();
            data->PushInitial(stack);
        }
    }
    ctx.Run(d);
    if (d.plain_locals) {
        stack.CheckPop(d.locals_bytes);
        stack.SetUsed(stack.Used() - d.locals_bytes);
    } else {
        // Removed in reverse, because the local created last is on top.
        for (auto it = locals.end(); it != locals.begin();) {
            --it;
            static_cast<DataSymbol*>(it->get())->Pop(stack);
        }
    }
    DropArguments(stack, d);
    // The result is a member of ctx, which the compiler would otherwise copy; the move avoids
    // duplicating a text.
    return std::move(ctx.result);
}

ScriptValue ScriptFunction::Call(ScriptStack& stack)
{
    return RunFrame(stack);
}

} // namespace qs
