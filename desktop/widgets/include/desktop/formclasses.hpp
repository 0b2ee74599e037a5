#pragma once
// Form classes by name: a program registers the forms that other code makes without
// knowing their class (the service tool's form services), and makes them by name.
#include <string>

namespace dsk {

class TComponent;
class TCustomForm;

using TFormFactory = TCustomForm* (*)(TComponent* owner);

// Registers (or replaces, or with nullptr removes) the factory of a form class.
void RegisterFormClass(const std::string& className, TFormFactory factory);
bool IsFormClassRegistered(const std::string& className);
// A new form of the class with the owner; nullptr for a class nobody registered.
TCustomForm* CreateFormByClassName(const std::string& className, TComponent* owner);

} // namespace dsk
