/*
 * Holds the base behaviour of objects and exceptions. EQuorvani composes a technical message and
 * keeps a separate text for the user, while AnnotateException adds a location to an exception
 * already under way. TObject::Free is the destruction path that may fail: it runs BeforeDestroy
 * first and deletes afterwards. Weak handles share one slot per object, which the destructor sets
 * to null.
 */
#include "desktop/quorobj.hpp"

namespace dsk {
namespace {

std::string trim_method(std::string m)
{
    // The cast keeps bytes from 0x80 up from counting as negative and being trimmed as blanks.
    while (!m.empty() && static_cast<unsigned char>(m.back()) <= ' ')
        m.pop_back();
    return m;
}

std::string build_message(const std::string& context, const std::string& method, const std::string& technical)
{
    std::string msg = context;
    if (!context.empty() && !method.empty() && method.front() != '.')
        msg += '.';
    msg += trim_method(method);
    // A method that already ends in a colon only gets a space: "TList", "Add: " and "full" give
    // "TList.Add: full".
    msg += (!msg.empty() && msg.back() == ':') ? " " : ": ";
    msg += technical;
    return msg;
}

} // namespace

EQuorvani::EQuorvani(const std::string& context, const std::string& method, const std::string& technical,
                     const std::string& user)
    : Exception(build_message(context, method, technical)), m_context(context), m_method(method), m_technical(technical)
{
    // The user text falls back to the technical text, and then to the whole message.
    m_user = !user.empty() ? user : !technical.empty() ? technical : Message();
}

bool AnnotateException(const std::string& context, const std::string& method, const std::string& text)
{
    std::string note = "<" + context;
    if (!context.empty() && !method.empty() && method.front() != '.')
        note += '.';
    note += method + text + ">";
    try {
        // Rethrows the exception being handled to learn its type, so this may only be called
        // inside a catch block. The change is made on that same object, and the caller's own throw
        // carries it on. Exceptions of other types stay as they are.
        throw;
    } catch (Exception& e) {
        e.SetMessage(e.Message() + " " + note);
    } catch (...) {
    }
    return true;
}

} // namespace dsk

namespace dsk {

TWeakHandle::TWeakHandle(const TObject* object)
{
    if (!object)
        return;
    // Made with the first handle; later handles to the same object share it.
    if (!object->m_watch)
        object->m_watch = std::make_shared<TObject*>(const_cast<TObject*>(object));
    m_slot = object->m_watch;
}

TObject::~TObject()
{
    if (m_watch)
        *m_watch = nullptr;
}

void TObject::Free(TObject* object)
{
    if (!object)
        return;
    try {
        object->BeforeDestroy();
    } catch (...) {
        // The type and the name are read before the delete, since neither can be asked of the
        // object afterwards.
        const bool note = dynamic_cast<TQuorObject*>(object) != nullptr;
        const std::string cls = object->ClassName();
        // The object goes even when its release step failed; the caller gets the exception but
        // must not use the pointer again.
        delete object;
        if (note && AnnotateException(cls, "Destroy", ""))
            throw;
        throw;
    }
    delete object;
}

EListError::EListError(int index) : Exception("List index out of bounds (" + std::to_string(index) + ")")
{
}

EFatalError::EFatalError(const std::string& text) : Exception("Fatal error: " + text)
{
}

void FatalError(const std::string& text)
{
    throw EFatalError(text);
}

} // namespace dsk
