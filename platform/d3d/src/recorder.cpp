// The recorder of the recording backend: every call as a text line, and failure rules.
#include "base.hpp"

namespace plat {

// ---- the recorder ----------------------------------------------------------------------

std::vector<std::string> D3DRecorder::calls_starting(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

// Rules are tried in the order they were added, so an earlier rule hides a later one with an
// overlapping prefix until its count is spent.
void D3DRecorder::fail(const std::string& prefix, HRESULT code, int times)
{
    m_rules.push_back({prefix, code, times});
}

HRESULT D3DRecorder::record(std::string call)
{
    HRESULT result = D3D_OK;
    for (auto& r : m_rules) {
        // A count of 2 refuses two matching calls, then at 0 the search passes on to later rules;
        // a negative count never runs out.
        if (r.times != 0 && call.compare(0, r.prefix.size(), r.prefix) == 0) {
            if (r.times > 0)
                --r.times;
            result = r.code;
            break;
        }
    }
    // Checked after the rules, so failures still happen and count down when no text is kept.
    if (!keep_calls)
        return result;
    if (d3d_failed(result))
        call += " -> refused";
    calls.push_back(std::move(call));
    return result;
}

HRESULT create_recording_direct3d(std::shared_ptr<D3DRecorder> recorder, std::unique_ptr<Direct3D>& out)
{
    if (!recorder)
        recorder = std::make_shared<D3DRecorder>();
    out = std::make_unique<d3d_detail::BaseDirect3D>(std::move(recorder));
    return D3D_OK;
}

Direct3DFactory recording_direct3d_factory(std::shared_ptr<D3DRecorder> recorder)
{
    // The captured pointer makes all objects from one factory share a recorder; if it is null,
    // each call creates its own.
    return [recorder](std::unique_ptr<Direct3D>& out) { return create_recording_direct3d(recorder, out); };
}

} // namespace plat
