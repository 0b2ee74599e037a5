#include "engine/engine_seams.hpp"

void seam_handle_progress_bar()
{
    engine_seam_calls().push_back("progress");
}

void seam_tob_add_track_object(int type, const char* model, const char*, const D3DVECTOR&, const D3DVECTOR&, int,
                               int chunk, int)
{
    engine_seam_calls().push_back("track object " + std::to_string(type) + " " + model + " chunk " +
                                  std::to_string(chunk));
}

std::vector<std::string>& engine_seam_calls()
{
    static std::vector<std::string> calls;
    if (calls.size() > 100000) // a long race stays bounded
        calls.clear();
    return calls;
}
