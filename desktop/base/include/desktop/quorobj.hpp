#pragma once
// The root classes of the desktop programs: plain objects with class records and weak
// handles, the exception family with a message that handlers may extend on the way up,
// the library's own exception `EQuorvani`, assertion failures, `AnnotateException` and
// `FatalError`.
#include <exception>
#include <memory>
#include <string>

namespace dsk {

class TObject;
struct TClassRec;

// A handle that notices when the object it names is freed: `Get` answers nullptr from
// then on. Any object can be watched; the handle may outlive it.
class TWeakHandle {
public:
    TWeakHandle() = default;
    explicit TWeakHandle(const TObject* object);
    TObject* Get() const { return m_slot ? *m_slot : nullptr; }
    bool Alive() const { return Get() != nullptr; }
    // True when the handle was made for an object (alive or freed).
    bool Assigned() const { return m_slot != nullptr; }

private:
    std::shared_ptr<TObject*> m_slot;
};

// Root of every object a `TObjectList` can own.
//
// Destructors never throw. A class whose clean-up can fail does that work in
// `BeforeDestroy`, which `Free` runs before deleting the object; a failure there still
// frees the object and travels on (for a `TQuorObject` with the note "<Class.Destroy>").
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();
    // The class name used in notes and assertion texts.
    virtual const char* ClassName() const;
    // The record of the object's class (the nearest registered class).
    virtual const TClassRec& ClassType() const;
    static TClassRec& StaticClass();
    bool InheritsFrom(const TClassRec& cls) const;

    // The fallible part of freeing the object; nothing by default.
    virtual void BeforeDestroy() {}
    // Runs `BeforeDestroy`, then deletes the object; nullptr is ignored.
    static void Free(TObject* object);

private:
    friend class TWeakHandle;
    mutable std::shared_ptr<TObject*> m_watch;
};

// Root of the maker's plain objects. Construction is plain; `Free` notes the class and
// "Destroy" on an exception from the release step.
class TQuorObject : public TObject {
public:
    static TClassRec& StaticClass();
    const TClassRec& ClassType() const override;
    const char* ClassName() const override { return "TQuorObject"; }
};

// Root of the exception family: a message that `AnnotateException` may extend, and a help
// context.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const { return m_message; }
    void SetMessage(std::string m) { m_message = std::move(m); }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    virtual const char* ClassName() const { return "Exception"; }

private:
    std::string m_message;
    int m_helpContext = 0;
};

// A failed check of the program's own assumptions. The message is the check's text; the
// place of the check is kept beside it.
class EAssertionFailed : public Exception {
public:
    explicit EAssertionFailed(std::string text, std::string file = std::string(), int line = 0)
        : Exception(std::move(text)), m_file(std::move(file)), m_line(line)
    {
    }
    const char* ClassName() const override { return "EAssertionFailed"; }
    const std::string& File() const { return m_file; }
    int Line() const { return m_line; }

private:
    std::string m_file;
    int m_line;
};

// A bad list index ("List index out of bounds (%d)") or another list error with its text.
class EListError : public Exception {
public:
    explicit EListError(int index);
    explicit EListError(std::string text) : Exception(std::move(text)) {}
    const char* ClassName() const override { return "EListError"; }
};

// A value that does not fit its integer type ("Integer overflow").
class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
    const char* ClassName() const override { return "EIntOverflow"; }
};

// A text or value that cannot be converted to the type asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EConvertError"; }
};

// A memory request that cannot be met ("Out of memory").
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
    const char* ClassName() const override { return "EOutOfMemory"; }
};

// Raises EAssertionFailed with the text when the condition does not hold. Checks stay
// active in every build. The place is the caller's (the builtins' defaults are taken where
// the call is; every compiler the project builds with has them, also where
// std::source_location is missing).
inline void Assert(bool condition, const std::string& text, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE())
{
    if (!condition)
        throw EAssertionFailed(text, file, line);
}

// The same check with the text built only when it fails.
#define DSK_ASSERT(condition, text)                                                                                    \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            throw ::dsk::EAssertionFailed((text), __FILE__, __LINE__);                                                 \
    } while (false)

// The maker's exception: a developer text and a separate text for the user.
class EQuorvani : public Exception {
public:
    // The message is the context, "." (unless the method is empty or starts with "."),
    // the method without trailing blanks and control characters, " " when that ends in
    // ":" (else ": "), then the technical text. The user text falls back to the technical
    // text, then to the message.
    EQuorvani(const std::string& context, const std::string& method, const std::string& technical,
              const std::string& user = std::string());
    const char* ClassName() const override { return "EQuorvani"; }
    const std::string& ContextName() const { return m_context; }
    const std::string& MethodName() const { return m_method; }
    const std::string& TechnicalText() const { return m_technical; }
    const std::string& UserText() const { return m_user; }

private:
    std::string m_context, m_method, m_technical, m_user;
};

// A broken internal invariant: "Fatal error: " + the text.
class EFatalError : public Exception {
public:
    explicit EFatalError(const std::string& text);
    const char* ClassName() const override { return "EFatalError"; }
};

[[noreturn]] void FatalError(const std::string& text);

// Call only inside a catch handler. Appends " <" + context + "." + method + text + ">"
// (no "." without context or when the method starts with one) to the message of the
// exception being handled when it is of the `Exception` family; any other exception is
// left as it is. Always returns true: the caller raises the same exception again with
// `throw;`.
bool AnnotateException(const std::string& context, const std::string& method, const std::string& text);

} // namespace dsk
