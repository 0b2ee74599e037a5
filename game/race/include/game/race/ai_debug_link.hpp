#pragma once
// The race's way to the AI's debug overlay, which sits above the race (game/ai): reading
// the race options switches the overlay off through the function the overlay installs.
// Until one is installed (the race's own tests) nothing happens.
void set_ai_debug_display_off_link(void (*display_off)());
void ai_debug_display_off_link();
