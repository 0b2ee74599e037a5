#pragma once
// Last-in-first-out stacks of references, and the process-wide cursor stack that saves
// and restores the screen cursor around long operations.
#include <cstdint>
#include <vector>

#include "desktop/quorobj.hpp"

namespace dsk {

class TBaseStack : public TQuorObject {
public:
    const char* ClassName() const override { return "TBaseStack"; }
    virtual void Clear() = 0;
    virtual int Count() const = 0;
    virtual bool IsEmpty() const = 0;
};

// Holds references it does not own.
class TObjectStack : public TBaseStack {
public:
    const char* ClassName() const override { return "TObjectStack"; }
    void Clear() override { m_items.clear(); }
    int Count() const override { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const override { return m_items.empty(); }
    void Push(void* item) { m_items.push_back(item); }
    // On an empty stack both are the assertion "Stack is empty.".
    void* Pop();
    virtual void* Peek() const;

private:
    std::vector<void*> m_items;
};

// Screen cursor identifiers.
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

// The screen cursor seam: the widget layer installs functions that read and set the
// cursor it shows; without them the cursor is only remembered here.
struct TScreenCursorBackend {
    TCursor (*get)();
    void (*set)(TCursor);
};
void SetScreenCursorBackend(const TScreenCursorBackend* backend);
TCursor GetScreenCursor();
void SetScreenCursor(TCursor cursor);

// Pushes the screen's cursor on the cursor stack, then shows `cursor`.
void PushMouseCursor(TCursor cursor);
// Pops the cursor stack into the screen cursor; an empty stack is the assertion "Stack is
// empty." and the cursor stays.
void PopMouseCursor();
void PushCursor(TCursor cursor = crHourGlass);
void PopCursor();
// The cursor stack, nullptr until first used (then freed by the finalization registry).
TObjectStack* CursorStack();

// Registers the free procedures of the library's global objects with the finalization
// registry; programs call it once at start (again after a Finalize).
void StartDesktopBase();

} // namespace dsk
