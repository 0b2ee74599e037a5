/*
 * Gives script data (variables, arguments, constants, arrays and native values) its access, usage
 * checks, linking, file form and dump text. Script variables and arguments live on the script
 * stack, where an array's slot holds only the id of a separate block with its elements. Native
 * values go through a getter and setter, after the object handle is popped where the value belongs
 * to an object. Array indices are popped and checked before anything else, so they have to be
 * pushed last. The DataSymbol base raises invalid operation for accesses that a class does not
 * override.
 */
#include <cstdio>
#include <cstring>

#include "script/code.hpp"
#include "script/errors.hpp"
#include "script/objfile.hpp"
#include "script/operators.hpp"
#include "script/reporter.hpp"
#include "script/symbols.hpp"

namespace qs {
namespace {

// Clones through the type's own copy constructor, then clears the usage flags, so that Check
// judges the copy by its own use and not by that of its source.
template <class T>
std::unique_ptr<ScriptSymbol> copy_data(const T& s)
{
    auto c = std::make_unique<T>(s);
    c->referenced = false;
    c->assigned = false;
    return c;
}

// A symbol without an owner counts as not owned by a function, and its offset is then absolute.
bool owned_by_function(const ScriptSymbol& s)
{
    return s.owner && s.owner->IsFunction();
}

// With a frame base of 40, offset 8 means address 48 for a function's local and address 8 for a
// global.
std::int32_t address(const ExecutionContext& ctx, std::int32_t offset, bool frame_relative)
{
    return frame_relative ? ctx.frame_base + offset : offset;
}

// Unused variables: 4002 when only assigned, 4003 when not used at all.
void check_variable(const DataSymbol& v)
{
    if (v.referenced)
        return;
    if (v.assigned)
        Reporter().ReportItem(v.name, 4002, "variable assigned but not referenced");
    else
        Reporter().ReportItem(v.name, 4003, "variable not used");
}

} // namespace

// ---- DataSymbol ----

void DataSymbol::Store(ExecutionContext&, const ScriptValue&)
{
    RaiseInvalidOperation();
}

void DataSymbol::Update(ExecutionContext&, const ScriptValue&, std::int32_t)
{
    RaiseInvalidOperation();
}

ScriptValue DataSymbol::Fetch(ExecutionContext&)
{
    RaiseInvalidOperation();
}

void DataSymbol::PushInitial(ScriptStack&)
{
    RaiseInvalidOperation();
}

void DataSymbol::Pop(ScriptStack&)
{
    RaiseInvalidOperation();
}

// Ends without a line break so that callers can add a shape or a value before closing the line.
void DataSymbol::DumpTyped(std::string& out, const char* prefix) const
{
    out += prefix;
    out += TypeText();
    out += ' ';
    out += name;
}

// ---- ScriptVariable ----

std::unique_ptr<ScriptSymbol> ScriptVariable::Copy() const
{
    return copy_data(*this);
}

bool ScriptVariable::IsFrameRelative() const
{
    return owned_by_function(*this);
}

void ScriptVariable::Check()
{
    check_variable(*this);
}

void ScriptVariable::Write(ObjWriter& w) const
{
    // The common symbol fields come first and the offset after them; Read takes them in the same
    // order.
    ScriptSymbol::Write(w);
    w.Int32(offset);
}

void ScriptVariable::Read(ObjReader& r)
{
    ScriptSymbol::Read(r);
    offset = r.Int32();
}

void ScriptVariable::Dump(std::string& out) const
{
    DumpTyped(out, "Var ");
    out += '\n';
}

void ScriptVariable::Store(ExecutionContext& ctx, const ScriptValue& v)
{
    ctx.stack.StoreValue(address(ctx, offset, IsFrameRelative()), v);
}

void ScriptVariable::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op)
{
    const std::int32_t at = address(ctx, offset, IsFrameRelative());
    // The old value is the left side of the operator, and the slot is read by the declared type,
    // not by the kind of v.
    ctx.stack.StoreValue(at, EvaluateBinary(op, ctx.stack.ReadValue(at, type), v));
}

ScriptValue ScriptVariable::Fetch(ExecutionContext& ctx)
{
    return ctx.stack.ReadValue(address(ctx, offset, IsFrameRelative()), type);
}

// The slot lands at the current top of the stack, so the offset is right only if symbols are
// pushed in the order of their offsets.
void ScriptVariable::PushInitial(ScriptStack& stack)
{
    stack.PushDefault(type);
}

// Takes whatever is on top, so variables have to be popped in the reverse order of PushInitial.
void ScriptVariable::Pop(ScriptStack& stack)
{
    stack.Drop(type);
}

// ---- ScriptArgument ----

std::unique_ptr<ScriptSymbol> ScriptArgument::Copy() const
{
    return copy_data(*this);
}

void ScriptArgument::Check()
{
    // Being assigned is enough to count as used here, unlike for a variable, and the self argument
    // is never reported.
    if (referenced || assigned || IsSelf())
        return;
    Reporter().ReportItem(name, 4004, "argument not used");
}

void ScriptArgument::Write(ObjWriter& w) const
{
    ScriptSymbol::Write(w);
    w.Int32(offset);
}

void ScriptArgument::Read(ObjReader& r)
{
    ScriptSymbol::Read(r);
    offset = r.Int32();
}

// Adds neither a prefix nor a line end, so the caller supplies what stands between arguments.
void ScriptArgument::Dump(std::string& out) const
{
    out += TypeText();
    out += ' ';
    out += name;
}

void ScriptArgument::Store(ExecutionContext& ctx, const ScriptValue& v)
{
    // Arguments need no owner test: their offset is counted from the frame base in every access.
    ctx.stack.StoreValue(ctx.frame_base + offset, v);
}

void ScriptArgument::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op)
{
    const std::int32_t at = ctx.frame_base + offset;
    ctx.stack.StoreValue(at, EvaluateBinary(op, ctx.stack.ReadValue(at, type), v));
}

ScriptValue ScriptArgument::Fetch(ExecutionContext& ctx)
{
    return ctx.stack.ReadValue(ctx.frame_base + offset, type);
}

// ---- ConstObject and ScriptConst ----

std::unique_ptr<ScriptSymbol> ConstObject::Copy() const
{
    return copy_data(*this);
}

void ConstObject::Link(const LinkTable& t)
{
    // No registration makes named objects: the lookup records its link error.
    (void)t.FindItem(LINK_OBJECT, name);
}

void ConstObject::Dump(std::string& out) const
{
    DumpTyped(out, "Const Obj");
    out += '\n';
}

ScriptValue ConstObject::Fetch(ExecutionContext&)
{
    return ScriptValue(ObjectHandle{handle});
}

std::unique_ptr<ScriptSymbol> ScriptConst::Copy() const
{
    return copy_data(*this);
}

bool ScriptConst::IsFrameRelative() const
{
    return owned_by_function(*this);
}

void ScriptConst::Check()
{
    // A constant has a second way to count as used: used_otherwise silences the report even when
    // no code refers to it.
    if (!referenced && !used_otherwise)
        Reporter().ReportItem(name, 4001, "const not used");
}

void ScriptConst::Dump(std::string& out) const
{
    DumpTyped(out, "Const ");
    out += '=';
    char buf[64];
    switch (value.kind()) {
    case ST_VOID:
        out += "<void>";
        break;
    case ST_DOUBLE:
        // The short form is used here: 0.5 prints as 0.5, where ValueText in code.cpp gives
        // 0.500000.
        std::snprintf(buf, sizeof buf, "%g", value.AsDouble());
        out += buf;
        break;
    case ST_STRING:
        out += '"';
        out += value.Text();
        out += '"';
        break;
    case ST_OBJECT:
        std::snprintf(buf, sizeof buf, "(Obj %08X)", value.AsObject());
        out += buf;
        break;
    default:
        out += std::to_string(value.AsInt());
    }
    out += '\n';
}

ScriptValue ScriptConst::Fetch(ExecutionContext&)
{
    return value;
}

// ---- ExternalVariable and NativeMember ----

std::unique_ptr<ScriptSymbol> ExternalVariable::Copy() const
{
    return copy_data(*this);
}

void ExternalVariable::Link(const LinkTable& t)
{
    // No registration makes native variables: the lookup records its link error.
    (void)t.FindItem(LINK_VARIABLE, name);
}

void ExternalVariable::Dump(std::string& out) const
{
    DumpTyped(out, "External ");
    out += '\n';
}

void ExternalVariable::Store(ExecutionContext&, const ScriptValue& v)
{
    if (!setter)
        RaiseInvalidOperation();
    // The first argument is the object handle in the member accessors; a variable has no object
    // and passes 0.
    setter(0, v);
}

void ExternalVariable::Update(ExecutionContext&, const ScriptValue& v, std::int32_t op)
{
    // Both are tested before either is called, so a variable lacking a setter fails without its
    // getter having run.
    if (!getter || !setter)
        RaiseInvalidOperation();
    setter(0, EvaluateBinary(op, getter(0), v));
}

ScriptValue ExternalVariable::Fetch(ExecutionContext&)
{
    if (!getter)
        RaiseInvalidOperation();
    return getter(0);
}

std::unique_ptr<ScriptSymbol> NativeMember::Copy() const
{
    return copy_data(*this);
}

void NativeMember::Link(const LinkTable& t)
{
    // The item is looked up under the owner's class name. Asking for LINK_MEMBER is what justifies
    // the casts below; when nothing is found, getter and setter stay as they were.
    if (const auto* item = t.FindClassItem(LINK_MEMBER, owner ? owner->name : std::string(), name)) {
        getter = static_cast<const LinkMember*>(item)->getter;
        setter = static_cast<const LinkMember*>(item)->setter;
    }
}

void NativeMember::Dump(std::string& out) const
{
    DumpTyped(out, "Member ");
    out += '\n';
}

void NativeMember::Store(ExecutionContext& ctx, const ScriptValue& v)
{
    // The handle comes off before the setter is tested, so it is gone from the stack even when the
    // call raises. A value taken from the stack must have been pushed above it.
    const std::uint32_t object = ctx.stack.Pop4();
    if (!setter)
        RaiseInvalidOperation();
    setter(object, v);
}

void NativeMember::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op)
{
    // One handle serves both the read and the write. Calling Fetch and then Store would pop two.
    const std::uint32_t object = ctx.stack.Pop4();
    if (!getter || !setter)
        RaiseInvalidOperation();
    setter(object, EvaluateBinary(op, getter(object), v));
}

ScriptValue NativeMember::Fetch(ExecutionContext& ctx)
{
    const std::uint32_t object = ctx.stack.Pop4();
    if (!getter)
        RaiseInvalidOperation();
    return getter(object);
}

// ---- arrays ----

void ArrayShape::Check(const std::vector<std::int32_t>& idx) const
{
    for (std::size_t d = 0; d < dims.size() && d < idx.size(); ++d) {
        const auto& dim = dims[d];
        // Both bounds are inclusive: with 1 TO 5, index 5 passes and 6 raises. An open dimension
        // has no bounds to test here and is left to the check in Element.
        if (!dim.open && (idx[d] < dim.lower || idx[d] > dim.upper))
            RaiseRuntimeError(RE_ARRAY_BOUNDS,
                              FormatText("array: index=%d out of bounds[%d,%d]", idx[d], dim.lower, dim.upper), "", "");
    }
}

std::int64_t ArrayShape::ElementCount() const
{
    std::int64_t n = 1;
    for (const auto& d : dims) {
        // Bounds are inclusive, hence the + 1: 1 TO 3 by 0 TO 4 gives 3 * 5 = 15 elements.
        // Widening first keeps the full 32-bit range, 2^32 values, from overflowing. An open or
        // reversed dimension has no elements.
        const std::int64_t size = d.open ? 0 : std::int64_t(d.upper) - d.lower + 1;
        if (size <= 0)
            return 0;
        constexpr std::int64_t kCap = std::int64_t(1) << 40; // far beyond any block the runtime allows
        // Dividing instead of multiplying finds an overrun before it can happen. Two dimensions of
        // 2^32 each stop here, since 2^32 is more than 2^40 / 2^32 = 256.
        if (n > kCap / size)
            return kCap;
        n *= size;
    }
    return n;
}

// Row-major position, with the last index moving fastest. For 1 TO 3 by 0 TO 4, the indices 2 and
// 3 give 1 and then 1 * 5 + 3 = 8.
std::int64_t ArrayShape::LinearIndex(const std::vector<std::int32_t>& idx) const
{
    std::int64_t r = 0;
    for (std::size_t d = 0; d < dims.size() && d < idx.size(); ++d) {
        const auto& dim = dims[d];
        const std::int64_t size = dim.open ? 0 : std::int64_t(dim.upper) - dim.lower + 1;
        std::int64_t scaled;
        // Indices and bounds come from scripts and files, so the arithmetic is checked; -1 on
        // overflow is a value that Element refuses.
        if (__builtin_mul_overflow(r, size, &scaled) ||
            __builtin_add_overflow(scaled, std::int64_t(idx[d]) - dim.lower, &r))
            return -1; // outside any block
    }
    return r;
}

std::string ArrayShape::Text() const
{
    std::string s;
    for (const auto& d : dims) {
        s += '[';
        if (!d.open)
            s += std::to_string(d.lower) + " TO " + std::to_string(d.upper);
        s += ']';
    }
    return s;
}

void ArrayShape::Write(ObjWriter& w) const
{
    w.Int32(static_cast<std::int32_t>(dims.size()));
    for (const auto& d : dims) {
        w.Byte(d.open ? 1 : 0);
        // An open dimension is only its flag byte, with no bounds after it. Read depends on the
        // flag to know whether two more integers follow.
        if (!d.open) {
            w.Int32(d.lower);
            w.Int32(d.upper);
        }
    }
}

void ArrayShape::Read(ObjReader& r)
{
    const std::int32_t n = r.Count(1);
    dims.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        ArrayDimension d;
        d.open = r.Byte() != 0;
        if (!d.open) {
            d.lower = r.Int32();
            d.upper = r.Int32();
        }
        dims.push_back(d);
    }
}

std::vector<std::int32_t> ArraySymbol::PopIdx(ExecutionContext& ctx) const
{
    // The list is matched to the dimensions by position, and its length comes from the symbol, so
    // the code has to push one index per dimension.
    std::vector<std::int32_t> idx = ctx.stack.PopList(DimensionCount());
    shape.Check(idx);
    return idx;
}

std::unique_ptr<ScriptSymbol> ScriptArrayVariable::Copy() const
{
    return copy_data(*this);
}

bool ScriptArrayVariable::IsFrameRelative() const
{
    return owned_by_function(*this);
}

void ScriptArrayVariable::Check()
{
    check_variable(*this);
}

void ScriptArrayVariable::Write(ObjWriter& w) const
{
    ScriptSymbol::Write(w);
    w.Int32(offset);
    shape.Write(w);
}

void ScriptArrayVariable::Read(ObjReader& r)
{
    ScriptSymbol::Read(r);
    offset = r.Int32();
    shape.Read(r);
}

void ScriptArrayVariable::Dump(std::string& out) const
{
    DumpTyped(out, "Var ");
    out += shape.Text();
    out += '\n';
}

void ScriptArrayVariable::PushInitial(ScriptStack& stack)
{
    // The capped count keeps this product well inside 64 bits, so an enormous shape reaches the
    // limit test below as a large number and not as a wrapped one.
    const std::int64_t bytes = shape.ElementCount() * ScriptStack::SizeOf(type);
    if (bytes > kMaxBlockBytes)
        RaiseRuntimeError(RE_ARRAY_ALLOC, "out of memory on allocation of array", name, "");
    // Room for the slot is asked for before the block exists, so a failure at this point leaves no
    // block without a slot that names it.
    stack.Reserve(4);
    stack.Push4(stack.NewBlock(static_cast<std::size_t>(bytes)));
}

void ScriptArrayVariable::Pop(ScriptStack& stack)
{
    // The array's slot has to be the topmost one. Its id is read without popping because the block
    // is still needed to find the texts.
    const std::uint32_t id = stack.ReadInt(stack.Used() - 4);
    auto& block = stack.Block(id);
    if (type == ST_STRING) {
        // String elements are ids of texts kept outside the block, so they are freed one by one,
        // from the last to the first. Id 0 means no text, and ids that are no longer live are
        // skipped.
        for (std::size_t at = block.size() / 4; at-- > 0;) {
            std::uint32_t text;
            std::memcpy(&text, block.data() + at * 4, 4);
            if (text != 0 && stack.TextLive(text))
                stack.FreeText(text);
        }
    }
    // The block goes only after its texts, as it holds their ids; the reference to it must not be
    // used past this line.
    stack.FreeBlock(id);
    stack.Drop4();
}

std::uint8_t* ScriptArrayVariable::Element(ExecutionContext& ctx, const std::vector<std::int32_t>& idx) const
{
    auto& block = ctx.stack.Block(ctx.stack.ReadInt(address(ctx, offset, IsFrameRelative())));
    const std::int64_t size = ScriptStack::SizeOf(type);
    // The count comes from the block's real size and not from the declared shape, so it also
    // covers open dimensions. An empty block has a count of 0 and refuses every index.
    const std::int64_t count = static_cast<std::int64_t>(block.size()) / size;
    const std::int64_t n = shape.LinearIndex(idx);
    if (n < 0 || n >= count)
        RaiseRuntimeError(RE_ARRAY_BOUNDS,
                          FormatText("array: index=%lld out of bounds[%d,%lld]", static_cast<long long>(n), 0,
                                     static_cast<long long>(count - 1)),
                          "", "");
    // Points into the block itself, so it may be used only while the block is neither freed nor
    // resized.
    return block.data() + n * size;
}

ScriptValue ScriptArrayVariable::ReadElement(ExecutionContext& ctx, const std::uint8_t* e) const
{
    switch (type) {
    case ST_DOUBLE: {
        double d;
        std::memcpy(&d, e, 8);
        return ScriptValue(d);
    }
    case ST_STRING: {
        std::uint32_t id;
        std::memcpy(&id, e, 4);
        // An element with id 0 has no text of its own and reads as an empty string.
        return ScriptValue(id == 0 ? std::string() : ctx.stack.Text(id));
    }
    case ST_OBJECT: {
        std::uint32_t h;
        std::memcpy(&h, e, 4);
        return ScriptValue(ObjectHandle{h});
    }
    default: {
        std::int32_t i;
        std::memcpy(&i, e, 4);
        return ScriptValue(i);
    }
    }
}

void ScriptArrayVariable::WriteElement(ExecutionContext& ctx, std::uint8_t* e, const ScriptValue& v) const
{
    switch (type) {
    case ST_DOUBLE: {
        const double d = v.AsDouble();
        std::memcpy(e, &d, 8);
        return;
    }
    case ST_STRING: {
        // The new text is made before the old one is freed. If v is not a string, Text raises here
        // and the element still holds its old text.
        const std::uint32_t fresh = ctx.stack.NewText(v.Text());
        std::uint32_t id;
        std::memcpy(&id, e, 4);
        if (id != 0 && ctx.stack.TextLive(id))
            ctx.stack.FreeText(id);
        std::memcpy(e, &fresh, 4);
        return;
    }
    default: {
        // Integers and handles share the low 32 bits of the payload, so one case serves both: -1
        // is stored as FFFFFFFF and read back as -1.
        const std::uint32_t u = v.AsObject();
        std::memcpy(e, &u, 4);
        return;
    }
    }
}

ScriptValue ScriptArrayVariable::Fetch(ExecutionContext& ctx)
{
    const auto idx = PopIdx(ctx);
    return ReadElement(ctx, Element(ctx, idx));
}

void ScriptArrayVariable::Store(ExecutionContext& ctx, const ScriptValue& v)
{
    const auto idx = PopIdx(ctx);
    WriteElement(ctx, Element(ctx, idx), v);
}

void ScriptArrayVariable::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op)
{
    // The indices are popped once and the element found once for both halves; Fetch followed by
    // Store would look for a second set of indices. The pointer stays in use while texts are made
    // and freed, so that must not move the block.
    const auto idx = PopIdx(ctx);
    std::uint8_t* e = Element(ctx, idx);
    WriteElement(ctx, e, EvaluateBinary(op, ReadElement(ctx, e), v));
}

std::unique_ptr<ScriptSymbol> ExternalArrayVariable::Copy() const
{
    return copy_data(*this);
}

// The lookup runs only for the link error it records, and its result is dropped. Getter and setter
// are not set here.
void ExternalArrayVariable::Link(const LinkTable& t)
{
    (void)t.FindItem(LINK_ARRAY, name);
}

void ExternalArrayVariable::Write(ObjWriter& w) const
{
    ScriptSymbol::Write(w);
    shape.Write(w);
}

void ExternalArrayVariable::Read(ObjReader& r)
{
    ScriptSymbol::Read(r);
    shape.Read(r);
}

void ExternalArrayVariable::Dump(std::string& out) const
{
    DumpTyped(out, "External ");
    out += shape.Text();
    out += '\n';
}

ScriptValue ExternalArrayVariable::Fetch(ExecutionContext& ctx)
{
    // Indices are popped and checked before the getter is tested, so a bad index is reported
    // first.
    const auto idx = PopIdx(ctx);
    if (!getter)
        RaiseInvalidOperation();
    return getter(0, idx);
}

void ExternalArrayVariable::Store(ExecutionContext& ctx, const ScriptValue& v)
{
    const auto idx = PopIdx(ctx);
    if (!setter)
        RaiseInvalidOperation();
    setter(0, idx, v);
}

void ExternalArrayVariable::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op)
{
    const auto idx = PopIdx(ctx);
    if (!getter || !setter)
        RaiseInvalidOperation();
    setter(0, idx, EvaluateBinary(op, getter(0, idx), v));
}

std::unique_ptr<ScriptSymbol> NativeMemberArray::Copy() const
{
    return copy_data(*this);
}

void NativeMemberArray::Link(const LinkTable& t)
{
    (void)t.FindClassItem(LINK_MEMBER_ARRAY, owner ? owner->name : std::string(), name);
}

void NativeMemberArray::Write(ObjWriter& w) const
{
    ScriptSymbol::Write(w);
    shape.Write(w);
}

void NativeMemberArray::Read(ObjReader& r)
{
    ScriptSymbol::Read(r);
    shape.Read(r);
}

void NativeMemberArray::Dump(std::string& out) const
{
    DumpTyped(out, "Member ");
    out += shape.Text();
    out += '\n';
}

ScriptValue NativeMemberArray::Fetch(ExecutionContext& ctx)
{
    // The handle lies beneath the indices, so the code pushes the object first and then the
    // indices. Swapping these two lines would take the last index for the object.
    const auto idx = PopIdx(ctx);
    const std::uint32_t object = ctx.stack.Pop4();
    if (!getter)
        RaiseInvalidOperation();
    return getter(object, idx);
}

void NativeMemberArray::Store(ExecutionContext& ctx, const ScriptValue& v)
{
    const auto idx = PopIdx(ctx);
    const std::uint32_t object = ctx.stack.Pop4();
    if (!setter)
        RaiseInvalidOperation();
    setter(object, idx, v);
}

void NativeMemberArray::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op)
{
    const auto idx = PopIdx(ctx);
    const std::uint32_t object = ctx.stack.Pop4();
    // Getter and setter receive the same handle and the same index list, so the write goes back to
    // the element that was read.
    if (!getter || !setter)
        RaiseInvalidOperation();
    setter(object, idx, EvaluateBinary(op, getter(object, idx), v));
}

} // namespace qs
