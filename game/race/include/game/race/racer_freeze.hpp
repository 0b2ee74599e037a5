#pragma once
// The freeze of the computer racers by the penalty bonus. The bonus code asks for it and
// ends it (set_penalty_bonus_active); the racers' car handlers apply the request once per
// frame (step_racer_freeze), which is also where a developer's key freezes them in tweak
// mode; the state machines and the bonus timers ask whether a freeze is on
// (is_penalty_bonus_active). Without racer cars a request is never applied.

// The freeze request of the bonus (true) and its end (false).
void set_penalty_bonus_active(bool on);
// The freeze is requested and applied.
bool is_penalty_bonus_active();
// The request alone.
bool is_penalty_bonus_requested();
// The developer's freeze by key.
bool is_racer_freeze_by_key();
// The racers stand frozen: the applied request or the key.
bool is_racer_freeze_on();

enum class RacerFreezeChange { None, Began, Ended };
// One frame's bookkeeping, run by the first racer handler of the frame. `keyToggle`: the
// freeze key was just pressed in tweak mode. From no freeze, the key sets the by-key
// freeze and a request becomes active (Began when either is now on); from a freeze, the
// key clears the by-key freeze and a withdrawn request clears the active freeze (Ended
// when both are now off).
RacerFreezeChange step_racer_freeze(bool keyToggle);

// Program start and tests: every flag off.
void reset_racer_freeze();
