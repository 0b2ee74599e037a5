// The track objects: stand-ins; see stand_in_trackobjects.hpp.
#include "game/race/stand_in_trackobjects.hpp"

#include <string>

#include "game/race/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

namespace {
// Hooks take over a call completely: when one is installed, the matching fallback neither stores
// nor records anything.
TrackObjectHooks g_TrackObjectHooks;
} // namespace

void set_track_object_hooks(const TrackObjectHooks& hooks)
{
    g_TrackObjectHooks = hooks;
}

int seam_get_start_animation_flag()
{
    if (g_TrackObjectHooks.get_start_animation_flag != nullptr)
        return g_TrackObjectHooks.get_start_animation_flag();
    // Reads the value that the setter's fallback stores. The two hooks are tested separately, so
    // they should be installed together; with only one of them, the getter and the setter would
    // use different places.
    return race_seam_values().start_animation_flag;
}

void seam_set_start_animation_flag(int flag)
{
    if (g_TrackObjectHooks.set_start_animation_flag != nullptr) {
        g_TrackObjectHooks.set_start_animation_flag(flag);
        return;
    }
    race_seam_values().start_animation_flag = flag;
    record_race_call("start animation " + std::to_string(flag));
}

bool seam_objects_within_pickup_range(int item, int racer)
{
    if (g_TrackObjectHooks.objects_within_pickup_range != nullptr)
        return g_TrackObjectHooks.objects_within_pickup_range(item, racer);
    // The answer comes from a function held in the seam values. It is tested before the call, so
    // with none set nothing counts as in range.
    const auto& f = bonus_seam_values().in_range;
    return f && f(item, racer);
}

bool seam_object_touches_player(int index, int player)
{
    if (g_TrackObjectHooks.object_touches_player != nullptr)
        return g_TrackObjectHooks.object_touches_player(index, player);
    // Works like the range test above, with its own function: none set means no contact.
    const auto& f = bonus_seam_values().touches;
    return f && f(index, player);
}

int seam_scripted_object_init_physics(int index, int frame)
{
    if (g_TrackObjectHooks.scripted_object_init_physics != nullptr)
        return g_TrackObjectHooks.scripted_object_init_physics(index, frame);
    record_bonus_call("scripted part " + std::to_string(index) + " " + std::to_string(frame));
    // Without a hook no physics object is made, and -1 tells the caller so.
    return -1;
}

void seam_scripted_object_collision(CollisionEvent& event, RealObject* object)
{
    if (g_TrackObjectHooks.scripted_object_collision != nullptr) {
        g_TrackObjectHooks.scripted_object_collision(event, object);
        return;
    }
    // The event and the object are not looked at here, so the record shows that a collision came
    // in but not which one.
    record_bonus_call("scripted collision");
}

void seam_bridge_trigger(int index)
{
    if (g_TrackObjectHooks.bridge_trigger != nullptr) {
        g_TrackObjectHooks.bridge_trigger(index);
        return;
    }
    record_trigger_call(FormatString("bridge %d", index));
}
