// The registry of form classes by name.
#include "desktop/formclasses.hpp"

#include <map>

namespace dsk {
namespace {

// Keeps form factories by class name in a function-local static map, built on first use, so
// registering from another file's static initializer works too.
std::map<std::string, TFormFactory>& form_classes()
{
    static std::map<std::string, TFormFactory> classes;
    return classes;
}

} // namespace

void RegisterFormClass(const std::string& className, TFormFactory factory)
{
    // A second registration of a name replaces the first; an empty factory removes it.
    if (factory)
        form_classes()[className] = factory;
    else
        form_classes().erase(className);
}

bool IsFormClassRegistered(const std::string& className)
{
    return form_classes().count(className) != 0;
}

TCustomForm* CreateFormByClassName(const std::string& className, TComponent* owner)
{
    const auto it = form_classes().find(className);
    return it == form_classes().end() ? nullptr : it->second(owner);
}

} // namespace dsk
