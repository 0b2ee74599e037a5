#pragma once
// The root classes of the desktop programs: plain objects, the exception family with a
// message that handlers may extend on the way up, the library's own exception
// `EQuorvani`, assertion failures, and `AnnotateException`.
#include <exception>
#include <string>

namespace dsk {

// Root of every object a `TObjectList` can own: freed through its virtual destructor.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    // The class name used in notes and assertion texts.
    virtual const char* ClassName() const { return "TObject"; }
};

// Root of the maker's plain objects. Construction and destruction are plain.
class TQuorObject : public TObject {
public:
    const char* ClassName() const override { return "TQuorObject"; }
};

// Root of the exception family: a message that `AnnotateException` may extend.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const { return m_message; }
    void SetMessage(std::string m) { m_message = std::move(m); }
    virtual const char* ClassName() const { return "Exception"; }

private:
    std::string m_message;
};

// A failed check of the program's own assumptions; the message is the check's text.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EAssertionFailed"; }
};

// Raises EAssertionFailed with the text when the condition does not hold. Checks stay
// active in every build.
inline void Assert(bool condition, const std::string& text)
{
    if (!condition)
        throw EAssertionFailed(text);
}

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

// Call only inside a catch handler. Appends " <" + context + "." + method + text + ">"
// (no "." without context or when the method starts with one) to the message of the
// exception being handled when it is of the `Exception` family; any other exception is
// left as it is. Always returns true: the caller raises the same exception again with
// `throw;`.
bool AnnotateException(const std::string& context, const std::string& method, const std::string& text);

} // namespace dsk
