/*
 * A byte-addressed value stack: ints and object handles take 4 bytes, doubles 8. Strings live in a
 * side table, and the stack holds just their 4-byte id; blocks have a similar table of their own.
 * Ids are the table index plus one, so 0 is not handed out, and freed ids are used again. A string
 * slot must leave through PopFree or PopText, because Drop4 removes the id without freeing the
 * text. Wrong types and dead ids raise an invalid operation.
 */
#include "script/stack.hpp"

#include "script/errors.hpp"

namespace qs {

ScriptStack::ScriptStack() : m_buf(kInitialCapacity), m_capacity(kInitialCapacity)
{
}

ScriptStack::~ScriptStack() = default;

void ScriptStack::Invalid()
{
    RaiseInvalidOperation();
}

// Adds fixed steps until n more bytes fit. On overflow it throws before the buffer or capacity
// changes. The resize can move the buffer, so pointers into it do not survive a push.
void ScriptStack::Grow(std::int32_t n)
{
    std::int32_t cap = m_capacity;
    while (cap - m_used < n) {
        if (cap >= kMaxCapacity)
            RaiseRuntimeError(RE_STACK_OVERFLOW, "Stack overflow", "", "");
        cap += kGrowStep;
    }
    m_buf.resize(static_cast<std::size_t>(cap));
    m_capacity = cap;
}

void ScriptStack::Drop4()
{
    CheckPop(4);
    m_used -= 4;
}

void ScriptStack::Drop8()
{
    CheckPop(8);
    m_used -= 8;
}

void ScriptStack::PopFree()
{
    CheckPop(4);
    std::uint32_t id;
    std::memcpy(&id, m_buf.data() + m_used - 4, 4);
    // Checks the id before m_used is lowered, so a bad id leaves the stack depth as it was.
    FreeText(id);
    m_used -= 4;
}

std::string ScriptStack::PopText()
{
    CheckPop(4);
    std::uint32_t id;
    std::memcpy(&id, m_buf.data() + m_used - 4, 4);
    if (!TextLive(id))
        Invalid();
    // Moved out first, because FreeText empties the entry.
    std::string s = std::move(m_texts[id - 1]);
    FreeText(id);
    m_used -= 4;
    return s;
}

// Returns a copy; the slot still owns its text.
std::string ScriptStack::ReadText(std::int32_t offset) const
{
    return Text(ReadInt(offset));
}

std::vector<std::int32_t> ScriptStack::PopList(std::int32_t count)
{
    // Dividing m_used, rather than multiplying count, cannot overflow. With 40 bytes in use, at
    // most 10 entries can be popped.
    if (count < 0 || count > m_used / 4)
        Invalid();
    std::vector<std::int32_t> list(static_cast<std::size_t>(count));
    m_used -= count * 4;
    // The list comes out in push order, the latest entry last. The bytes above the lowered m_used
    // are still intact here.
    if (count > 0)
        std::memcpy(list.data(), m_buf.data() + m_used, static_cast<std::size_t>(count) * 4);
    return list;
}

void ScriptStack::PushValue(const ScriptValue& v)
{
    switch (v.kind()) {
    case ST_DOUBLE:
        PushDouble(v.AsDouble());
        return;
    case ST_INT:
    case ST_OBJECT:
        Push4(v.AsObject());
        return;
    case ST_STRING: {
        // Space comes first: if Reserve throws, no text has been created that no slot would own.
        Reserve(4);
        Push4(NewText(v.Text()));
        return;
    }
    default:
        Invalid();
    }
}

void ScriptStack::PushDefault(std::int32_t type)
{
    switch (type) {
    case ST_DOUBLE:
        PushDouble(0.0);
        return;
    case ST_INT:
    case ST_OBJECT:
        Push4(0);
        return;
    case ST_STRING:
        Reserve(4);
        // Even an empty default gets its own entry, so StoreValue later finds a live id to write
        // to.
        Push4(NewText({}));
        return;
    default:
        Invalid();
    }
}

void ScriptStack::StoreValue(std::int32_t offset, const ScriptValue& v)
{
    switch (v.kind()) {
    case ST_DOUBLE:
        WriteDouble(offset, v.AsDouble());
        return;
    case ST_INT:
    case ST_OBJECT:
        WriteInt(offset, v.AsObject());
        return;
    case ST_STRING: {
        const std::uint32_t id = ReadInt(offset);
        if (!TextLive(id))
            Invalid();
        // Replaces the text behind the id and keeps the id, so the slot goes on owning exactly one
        // entry.
        m_texts[id - 1] = v.Text();
        return;
    }
    default:
        Invalid();
    }
}

ScriptValue ScriptStack::PopValue(std::int32_t type)
{
    switch (type) {
    case ST_DOUBLE:
        return ScriptValue(PopDouble());
    case ST_INT:
        return ScriptValue(static_cast<std::int32_t>(Pop4()));
    case ST_OBJECT:
        return ScriptValue(ObjectHandle{Pop4()});
    case ST_STRING:
        return ScriptValue(PopText());
    default:
        Invalid();
    }
}

ScriptValue ScriptStack::ReadValue(std::int32_t offset, std::int32_t type) const
{
    switch (type) {
    case ST_DOUBLE:
        return ScriptValue(ReadDouble(offset));
    case ST_INT:
        return ScriptValue(static_cast<std::int32_t>(ReadInt(offset)));
    case ST_OBJECT:
        return ScriptValue(ObjectHandle{ReadInt(offset)});
    case ST_STRING:
        return ScriptValue(ReadText(offset));
    default:
        Invalid();
    }
}

void ScriptStack::Drop(std::int32_t type)
{
    switch (type) {
    case ST_DOUBLE:
        Drop8();
        return;
    case ST_INT:
    case ST_OBJECT:
        Drop4();
        return;
    case ST_STRING:
        PopFree();
        return;
    default:
        Invalid();
    }
}

std::uint32_t ScriptStack::NewText(std::string text)
{
    std::uint32_t id;
    // The id freed last is reused first. With no free ids, the third text goes to index 2 and gets
    // id 3.
    if (!m_free_texts.empty()) {
        id = m_free_texts.back();
        m_free_texts.pop_back();
        m_texts[id - 1] = std::move(text);
        m_text_live[id - 1] = 1;
    } else {
        m_texts.push_back(std::move(text));
        m_text_live.push_back(1);
        id = static_cast<std::uint32_t>(m_texts.size());
    }
    ++m_live_texts;
    return id;
}

// The reference lasts only until the text is freed or NewText grows the table, which can move the
// strings.
const std::string& ScriptStack::Text(std::uint32_t id) const
{
    if (!TextLive(id))
        Invalid();
    return m_texts[id - 1];
}

std::string& ScriptStack::MutableText(std::uint32_t id)
{
    if (!TextLive(id))
        Invalid();
    return m_texts[id - 1];
}

void ScriptStack::FreeText(std::uint32_t id)
{
    if (!TextLive(id))
        Invalid();
    m_text_live[id - 1] = 0;
    // The swap gives the memory back, where clear() could keep the capacity.
    std::string().swap(m_texts[id - 1]);
    m_free_texts.push_back(id);
    --m_live_texts;
}

std::uint32_t ScriptStack::NewBlock(std::size_t bytes)
{
    std::uint32_t id;
    if (!m_free_blocks.empty()) {
        id = m_free_blocks.back();
        m_free_blocks.pop_back();
        // A reused block is zeroed and resized, so it shows none of its former bytes.
        m_blocks[id - 1].assign(bytes, 0);
        m_block_live[id - 1] = 1;
    } else {
        m_blocks.emplace_back(bytes, 0);
        m_block_live.push_back(1);
        id = static_cast<std::uint32_t>(m_blocks.size());
    }
    ++m_live_blocks;
    return id;
}

std::vector<std::uint8_t>& ScriptStack::Block(std::uint32_t id)
{
    if (id == 0 || id > m_blocks.size() || !m_block_live[id - 1])
        Invalid();
    return m_blocks[id - 1];
}

void ScriptStack::FreeBlock(std::uint32_t id)
{
    // Called for its check alone: an id that is 0, out of range or already freed raises here, so
    // it cannot enter the free list twice.
    Block(id);
    m_block_live[id - 1] = 0;
    std::vector<std::uint8_t>().swap(m_blocks[id - 1]);
    m_free_blocks.push_back(id);
    --m_live_blocks;
}

} // namespace qs
