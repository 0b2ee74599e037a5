#pragma once
// What a backend records and refuses: every call of the 3D layer as one text line
// ("SetRenderState 7 1", "CreateDevice HAL"), failure rules that tests install, and
// the offer a backend makes (devices, texture formats, texture-memory budget).
#include <plat/d3d.hpp>

#include <memory>
#include <string>
#include <vector>

namespace plat {

// One drawing call as the device saw it (kept while D3DRecorder::keep_draws is set): the
// primitive, the lit vertices (and indices of an indexed call), the world transform and the
// texture and blend states in force.
struct RecordedDraw {
    int prim = 0;
    std::vector<D3DLVERTEX> vertices;
    std::vector<std::uint16_t> indices;
    D3DMATRIX world;
    std::uint32_t texture = 0;
    bool alpha_blend = false;
    int src_blend = 0, dest_blend = 0;
};

class D3DRecorder {
public:
    // What the backend offers.
    bool offer_hal = true;
    bool offer_rgb = true;
    bool offer_ramp = true;
    std::size_t texture_budget = kDefaultTextureBudget;
    std::vector<D3DPixelFormat> texture_formats = {pixel_format_565(), pixel_format_555(), pixel_format_1555(),
                                                   pixel_format_4444(), pixel_format_pal8()};

    // Every call, in order (while keep_calls is set; a long run that only needs the
    // failure rules, such as a benchmark, clears it so the list does not grow all run).
    bool keep_calls = true;
    std::vector<std::string> calls;
    void clear()
    {
        calls.clear();
        draws.clear();
    }
    // The drawing calls with their vertices and states, while keep_draws is set.
    bool keep_draws = false;
    std::vector<RecordedDraw> draws;
    // The calls that start with the prefix.
    std::vector<std::string> calls_starting(const std::string& prefix) const;
    std::size_t count(const std::string& prefix) const { return calls_starting(prefix).size(); }

    // A call whose text starts with `prefix` is refused with `code`, `times` times
    // (-1: always).
    void fail(const std::string& prefix, HRESULT code, int times = -1);

    // Video-memory surfaces (textures, the z-buffer) report lost until restored.
    void lose_surfaces() { ++m_lost_generation; }
    int lost_generation() const { return m_lost_generation; }

    // Records a call; the code of the first matching failure rule, else D3D_OK.
    HRESULT record(std::string call);
    // Whether a call's text matters: kept in the list or matched against failure rules.
    bool needs_text() const { return keep_calls || !m_rules.empty(); }

private:
    struct Rule {
        std::string prefix;
        HRESULT code;
        int times;
    };
    std::vector<Rule> m_rules;
    int m_lost_generation = 0;
};

// A backend that keeps all state and CPU pixels and draws nothing.
HRESULT create_recording_direct3d(std::shared_ptr<D3DRecorder> recorder, std::unique_ptr<Direct3D>& out);
Direct3DFactory recording_direct3d_factory(std::shared_ptr<D3DRecorder> recorder);

} // namespace plat
