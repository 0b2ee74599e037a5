#include "menu/gamemenuexception.hpp"

#include "desktop/quorobj.hpp"

namespace menu {
namespace {

std::string translate(const std::exception_ptr& e, const char* prefix)
{
    static const char* kUnknown = "Onherkenbare exceptie";
    if (!e)
        return kUnknown;
    try {
        std::rethrow_exception(e);
    } catch (const dsk::EQuorvani& q) {
        return q.UserText();
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return std::string(prefix) + ": " + kUnknown;
    }
}

} // namespace

std::string TranslateQuorException(const std::exception_ptr& e)
{
    return translate(e, "TranslateQuorException: ");
}

std::string TranslateMenuException(const std::exception_ptr& e)
{
    return translate(e, "TranslateMenuException: ");
}

} // namespace menu
