/*
 * Passes progress and track-object calls on to handlers set at run time. Each call is first logged
 * as text, so the log fills even while no handler is set.
 */
#include "engine/engine_seams.hpp"

namespace {
track_object_placement g_track_object_placement = nullptr;
void (*g_progress_handler)() = nullptr;
} // namespace

void rceng_set_progress_handler(void (*handler)())
{
    g_progress_handler = handler;
}

void seam_handle_progress_bar()
{
    engine_seam_calls().push_back("progress");
    if (g_progress_handler != nullptr)
        g_progress_handler();
}

void rceng_set_track_object_placement(track_object_placement placement)
{
    g_track_object_placement = placement;
}

void seam_tob_add_track_object(int type, const char* model, const char* file, const D3DVECTOR& rotation,
                               const D3DVECTOR& position, int value, int chunk, int textured)
{
    engine_seam_calls().push_back("track object " + std::to_string(type) + " " + model + " chunk " +
                                  std::to_string(chunk));
    if (g_track_object_placement != nullptr)
        g_track_object_placement(type, model, file, rotation, position, value, chunk, textured);
}

std::vector<std::string>& engine_seam_calls()
{
    static std::vector<std::string> calls;
    // The check runs on access, before the caller appends: with 100001 entries the next call
    // empties the log and then adds its own. Earlier entries are lost, but the returned reference
    // stays valid.
    if (calls.size() > 100000) // a long race stays bounded
        calls.clear();
    return calls;
}
