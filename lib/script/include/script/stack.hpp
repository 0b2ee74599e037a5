#pragma once
// The stack machine's byte stack. Values lie on it in a compact typed form without
// padding: a double in 8 bytes, an integer, a text or an object handle in 4. A text slot
// holds a 32-bit id into the text pool that the stack owns (0 = none); an array variable's
// slot holds an id into the stack's block pool. Destroying the stack frees both pools.
//
// Every offset and every pop is checked against the bytes in use, and every text or block
// id against the pools: anything outside raises 3014 "invalid operation" and changes
// nothing.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/value.hpp"

namespace qs {

class ScriptStack {
public:
    static constexpr std::int32_t kInitialCapacity = 10000;
    static constexpr std::int32_t kGrowStep = 5000;
    static constexpr std::int32_t kMaxCapacity = 100000;

    ScriptStack();
    virtual ~ScriptStack();
    ScriptStack(const ScriptStack&) = delete;
    ScriptStack& operator=(const ScriptStack&) = delete;

    std::int32_t Used() const { return m_used; }
    std::int32_t Capacity() const { return m_capacity; }

    // Raw 32-bit access.
    void Push4(std::uint32_t v)
    {
        if (m_capacity - m_used < 4)
            Grow(4);
        std::memcpy(m_buf.data() + m_used, &v, 4);
        m_used += 4;
    }
    std::uint32_t Pop4()
    {
        CheckPop(4);
        m_used -= 4;
        std::uint32_t v;
        std::memcpy(&v, m_buf.data() + m_used, 4);
        return v;
    }
    void Drop4();
    void Drop8();
    void PopFree();
    std::uint32_t ReadInt(std::int32_t offset) const
    {
        CheckRange(offset, 4);
        std::uint32_t v;
        std::memcpy(&v, m_buf.data() + offset, 4);
        return v;
    }
    void WriteInt(std::int32_t offset, std::uint32_t v)
    {
        CheckRange(offset, 4);
        std::memcpy(m_buf.data() + offset, &v, 4);
    }
    double ReadDouble(std::int32_t offset) const
    {
        CheckRange(offset, 8);
        double v;
        std::memcpy(&v, m_buf.data() + offset, 8);
        return v;
    }
    void WriteDouble(std::int32_t offset, double v)
    {
        CheckRange(offset, 8);
        std::memcpy(m_buf.data() + offset, &v, 8);
    }
    void PushDouble(double v)
    {
        if (m_capacity - m_used < 8)
            Grow(8);
        std::memcpy(m_buf.data() + m_used, &v, 8);
        m_used += 8;
    }
    double PopDouble()
    {
        CheckPop(8);
        m_used -= 8;
        double v;
        std::memcpy(&v, m_buf.data() + m_used, 8);
        return v;
    }
    std::string PopText();
    std::string ReadText(std::int32_t offset) const;
    // Pops count 32-bit values; the result is in push order (the last popped first).
    std::vector<std::int32_t> PopList(std::int32_t count);

    // Typed access; ST_VOID and codes outside 1..4 raise 3014.
    static std::int32_t SizeOf(std::int32_t type) { return type == ST_DOUBLE ? 8 : 4; }
    void PushValue(const ScriptValue& v);
    void PushDefault(std::int32_t type);
    void StoreValue(std::int32_t offset, const ScriptValue& v);
    ScriptValue PopValue(std::int32_t type);
    ScriptValue ReadValue(std::int32_t offset, std::int32_t type) const;
    void Drop(std::int32_t type);

    // The text pool. Ids start at 1.
    std::uint32_t NewText(std::string text);
    const std::string& Text(std::uint32_t id) const;
    std::string& MutableText(std::uint32_t id);
    void FreeText(std::uint32_t id);
    bool TextLive(std::uint32_t id) const { return id != 0 && id <= m_texts.size() && m_text_live[id - 1]; }
    std::size_t LiveTexts() const { return m_live_texts; }

    // The block pool of array variables. Ids start at 1; a new block is zero-filled.
    std::uint32_t NewBlock(std::size_t bytes);
    std::vector<std::uint8_t>& Block(std::uint32_t id);
    void FreeBlock(std::uint32_t id);
    std::size_t LiveBlocks() const { return m_live_blocks; }

    // Raw bytes for the interpreter's specialised handlers (valid until the next push).
    std::uint8_t* Data() { return m_buf.data(); }
    const std::uint8_t* Data() const { return m_buf.data(); }
    void CheckRange(std::int32_t offset, std::int32_t n) const
    {
        if (offset < 0 || offset > m_used - n)
            Invalid();
    }
    void CheckPop(std::int32_t n) const
    {
        if (m_used < n)
            Invalid();
    }
    // Makes room for n more bytes (3002 past the largest capacity).
    void Reserve(std::int32_t n)
    {
        if (m_capacity - m_used < n)
            Grow(n);
    }
    void SetUsed(std::int32_t used) { m_used = used; }

private:
    void Grow(std::int32_t n);
    [[noreturn]] static void Invalid();

    std::vector<std::uint8_t> m_buf;
    std::int32_t m_used = 0;
    std::int32_t m_capacity = 0;

    std::vector<std::string> m_texts;
    std::vector<std::uint8_t> m_text_live;
    std::vector<std::uint32_t> m_free_texts;
    std::size_t m_live_texts = 0;

    std::vector<std::vector<std::uint8_t>> m_blocks;
    std::vector<std::uint8_t> m_block_live;
    std::vector<std::uint32_t> m_free_blocks;
    std::size_t m_live_blocks = 0;
};

} // namespace qs
