/*
 * Offers a stack of plain pointers and uses one to remember screen cursors. Pushing a cursor saves
 * the current one and shows the new one; popping brings the saved one back, so the calls must be
 * paired. The stack is made at the first use and freed through the finalization list, for which
 * StartDesktopBase must have run before.
 */
#include "desktop/quorstack.hpp"

#include "desktop/finalize.hpp"

namespace dsk {
namespace {

TObjectStack* g_cursorStack = nullptr;
const TScreenCursorBackend* g_cursorBackend = nullptr;
TCursor g_screenCursor = crDefault;

void free_cursor_stack()
{
    TObjectStack* stack = g_cursorStack;
    g_cursorStack = nullptr;
    TObject::Free(stack);
}

TObjectStack& cursor_stack()
{
    if (!g_cursorStack) {
        g_cursorStack = new TObjectStack();
        // Asserts when the procedure is not registered. It is activated here because only now is
        // there a stack to free.
        TFinalizationList::Instance().AddFinalizeProcedure(free_cursor_stack);
    }
    return *g_cursorStack;
}

} // namespace

void* TObjectStack::Pop()
{
    void* top = Peek();
    m_items.pop_back();
    return top;
}

void* TObjectStack::Peek() const
{
    // Pop depends on this check too, as it calls Peek before removing the item.
    Assert(!m_items.empty(), "Stack is empty.");
    return m_items.back();
}

void SetScreenCursorBackend(const TScreenCursorBackend* backend)
{
    g_cursorBackend = backend;
}

TCursor GetScreenCursor()
{
    return g_cursorBackend ? g_cursorBackend->get() : g_screenCursor;
}

void SetScreenCursor(TCursor cursor)
{
    if (g_cursorBackend)
        g_cursorBackend->set(cursor);
    else
        g_screenCursor = cursor;
}

void PushMouseCursor(TCursor cursor)
{
    // The pointer holds the cursor number itself, not an address.
    cursor_stack().Push(reinterpret_cast<void*>(static_cast<std::intptr_t>(GetScreenCursor())));
    SetScreenCursor(cursor);
}

void PopMouseCursor()
{
    const auto previous = static_cast<TCursor>(reinterpret_cast<std::intptr_t>(cursor_stack().Pop()));
    SetScreenCursor(previous);
}

void PushCursor(TCursor cursor)
{
    PushMouseCursor(cursor);
}

void PopCursor()
{
    PopMouseCursor();
}

TObjectStack* CursorStack()
{
    return g_cursorStack;
}

void StartDesktopBase()
{
    TFinalizationList& registry = TFinalizationList::Instance();
    // Keeps a repeated call from adding a second entry.
    if (!registry.IsRegistered(free_cursor_stack))
        registry.RegisterFinalizeProcedure(free_cursor_stack);
}

} // namespace dsk
