#pragma once
// A flow screen for the flow's later places, which the screen tests register under the real
// screens' class names (the real ones are not built here).
#include "menu/basescreens.hpp"

namespace menutest {

class TestWizard : public menu::TBaseFrmWizard {
public:
    using menu::TBaseFrmWizard::TBaseFrmWizard;
    const char* ClassName() const override { return "TestWizard"; }
};

} // namespace menutest
