// The race's force feedback; see stand_in_force_feedback.hpp.
#include "game/race/stand_in_force_feedback.hpp"

#include "input/directinput_device.hpp"
#include "input/force_feedback.hpp"
#include "input/input_manager.hpp"

// Does nothing unless force feedback is reported and "Joystick0" exists. The cast gives null for a
// device of another class, which has no DirectInput interface to hand over.
void seam_create_force_feedback_effects()
{
    CInputManager* input = CInputManager::Instance();
    if (!input->HasForceFeedback() || !input->HasDevice("Joystick0"))
        return;
    auto* joystick = dynamic_cast<CDirectInputDevice*>(input->GetDevice("Joystick0"));
    if (joystick == nullptr)
        return;
    CreateForceFeedbackManager(joystick->GetInterface());
}
