/*
 * Turns a stored exception into text for the user. The pointer is rethrown so that the catch order
 * picks the text: the user text of an EQuorvani comes before a plain what().
 */
#include "desktop/exceptiontext.hpp"

#include "desktop/quorobj.hpp"

namespace dsk {

std::string TranslateException(const std::exception_ptr& e, const char* routine)
{
    static const char* kUnknown = "Onherkenbare exceptie";
    if (!e)
        return kUnknown;
    try {
        std::rethrow_exception(e);
    } catch (const EQuorvani& q) {
        return q.UserText();
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return std::string(routine) + ": " + kUnknown;
    }
}

std::string TranslateQuorException(const std::exception_ptr& e)
{
    return TranslateException(e, "TranslateQuorException: ");
}

} // namespace dsk
