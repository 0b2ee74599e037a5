/*
 * Drives the recording Direct3D object and its device through their public calls and checks the
 * result codes and the lists the recorder keeps. Every recording test builds a fresh Rig, whose
 * recorder is shared with the Direct3D object, so settings changed on it (refusal rules, budget,
 * what is kept) steer later calls. open_scene brings a Rig to the state in which draws are
 * accepted. The pixel test at the end needs no device and converts single values both ways.
 */
#include <plat/d3d_recording.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Members are destroyed in reverse order, so the device goes before the target and the Direct3D
// object it was created with.
struct Rig {
    std::shared_ptr<plat::D3DRecorder> rec = std::make_shared<plat::D3DRecorder>();
    std::unique_ptr<plat::Direct3D> d3d;
    plat::MemoryRenderTarget target{64, 48};
    std::unique_ptr<plat::D3DDevice> dev;
    // A fatal ASSERT_ cannot be used in a constructor, so a failed creation is reported here
    // without stopping the test.
    Rig() { EXPECT_EQ(plat::create_recording_direct3d(rec, d3d), plat::D3D_OK); }
};

// A 64x48 viewport over the whole clip space.
plat::D3DVIEWPORT2 viewport_64x48()
{
    plat::D3DVIEWPORT2 data;
    data.width = 64;
    data.height = 48;
    // The clip box runs from -1 to 1 across and from 0.75 down to -0.75, the 48/64 shape of the
    // target, so both axes get 32 pixels per unit (64 / 2 and 48 / 1.5).
    data.clip_x = -1;
    data.clip_y = 0.75f;
    data.clip_width = 2;
    data.clip_height = 1.5f;
    return data;
}

// A software device on the rig's target with the 64x48 viewport current, in a scene.
void open_scene(Rig& r)
{
    // A failed ASSERT_ leaves only this helper, not the test; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(r.d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::rgb), r.target, r.dev), plat::D3D_OK);
    int vp = -1;
    ASSERT_EQ(r.dev->create_viewport(vp), plat::D3D_OK);
    // The order matters: a viewport can be made current only once it has been added and given its
    // data.
    ASSERT_EQ(r.dev->add_viewport(vp), plat::D3D_OK);
    ASSERT_EQ(r.dev->set_viewport(vp, viewport_64x48()), plat::D3D_OK);
    ASSERT_EQ(r.dev->set_current_viewport(vp), plat::D3D_OK);
    ASSERT_EQ(r.dev->begin_scene(), plat::D3D_OK);
}

TEST(D3DRecording, FailureRulesRefuseMatchingCallsTheGivenNumberOfTimes)
{
    Rig r;
    // The last argument is how often the rule refuses: the first HAL creation fails, the second
    // goes through.
    r.rec->fail("CreateDevice HAL", plat::D3DERR_INVALID_DEVICE, 1);
    EXPECT_EQ(r.d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::hal), r.target, r.dev),
              plat::D3DERR_INVALID_DEVICE);
    EXPECT_EQ(r.dev, nullptr);
    EXPECT_EQ(r.d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::hal), r.target, r.dev), plat::D3D_OK);
    ASSERT_NE(r.dev, nullptr);
    // A refused call is listed too, with its outcome appended to the text.
    EXPECT_EQ(r.rec->calls, (std::vector<std::string>{"CreateDevice HAL -> refused", "CreateDevice HAL"}));
}

TEST(D3DRecording, WithoutKeptCallsTheRulesStillRefuseAndTheListStaysEmpty)
{
    Rig r;
    r.rec->keep_calls = false;
    r.rec->fail("CreateDevice HAL", plat::D3DERR_INVALID_DEVICE, 1);
    EXPECT_EQ(r.d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::hal), r.target, r.dev),
              plat::D3DERR_INVALID_DEVICE);
    EXPECT_EQ(r.d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::hal), r.target, r.dev), plat::D3D_OK);
    ASSERT_NE(r.dev, nullptr);
    // A call whose text carries its arguments is matched by them as well.
    r.rec->fail("SetRenderState 7 1", plat::D3DERR_INVALIDPARAMS, 1);
    // The text ends in 0 here, so the rule for "7 1" is not used up; the next call spends it and
    // the one after passes.
    EXPECT_EQ(r.dev->set_render_state(7, 0), plat::D3D_OK);
    EXPECT_EQ(r.dev->set_render_state(7, 1), plat::D3DERR_INVALIDPARAMS);
    EXPECT_EQ(r.dev->set_render_state(7, 1), plat::D3D_OK);
    EXPECT_TRUE(r.rec->calls.empty());
}

TEST(D3DRecording, DeviceWithoutHalOfferIsRefused)
{
    Rig r;
    r.rec->offer_hal = false;
    EXPECT_EQ(r.d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::hal), r.target, r.dev),
              plat::D3DERR_INVALID_DEVICE);
    std::vector<plat::D3DDeviceInfo> list;
    ASSERT_EQ(r.d3d->enum_devices(list), plat::D3D_OK);
    for (const auto& d : list)
        EXPECT_NE(d.guid, plat::d3d_device_guid(plat::D3DDeviceKind::hal));
}

TEST(D3DRecording, VideoMemoryBudgetStopsSurfacesAndReleaseGivesItBack)
{
    Rig r;
    // Room for exactly three 256x256 surfaces of two bytes a pixel: 3 * 131072 = 393216 bytes.
    r.rec->texture_budget = 3 * 256 * 256 * 2;
    // Replaces the object the Rig made, so the one tested is created with the budget already set.
    ASSERT_EQ(plat::create_recording_direct3d(r.rec, r.d3d), plat::D3D_OK);
    std::vector<int> ids;
    int id = -1;
    // The refusal of the fourth surface is what ends this loop.
    while (r.d3d->create_video_surface(256, 256, 16, id) == plat::D3D_OK)
        ids.push_back(id);
    EXPECT_EQ(ids.size(), 3u);
    // One release frees room for one surface of the same size: the next creation succeeds and the
    // one after is refused again.
    r.d3d->release_video_surface(ids[0]);
    EXPECT_EQ(r.d3d->create_video_surface(256, 256, 16, id), plat::D3D_OK);
    EXPECT_EQ(r.d3d->create_video_surface(256, 256, 16, id), plat::D3DERR_OUTOFVIDEOMEMORY);
}

TEST(D3DRecording, SceneAndViewportRulesAreChecked)
{
    Rig r;
    ASSERT_EQ(r.d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::rgb), r.target, r.dev), plat::D3D_OK);
    plat::D3DLVERTEX v[3] = {};
    // Scene and viewport are both missing at this point; the scene is the one reported.
    EXPECT_EQ(r.dev->draw_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, v, 3, 0),
              plat::D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(r.dev->begin_scene(), plat::D3D_OK);
    EXPECT_EQ(r.dev->begin_scene(), plat::D3DERR_SCENE_IN_SCENE);
    // The refused second begin_scene left the first scene open, so the draw now gets as far as the
    // viewport check.
    EXPECT_EQ(r.dev->draw_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, v, 3, 0),
              plat::D3DERR_INVALIDCURRENTVIEWPORT);
    int vp = -1;
    ASSERT_EQ(r.dev->create_viewport(vp), plat::D3D_OK);
    EXPECT_EQ(r.dev->set_current_viewport(vp), plat::D3DERR_INVALIDCURRENTVIEWPORT); // not added
    ASSERT_EQ(r.dev->add_viewport(vp), plat::D3D_OK);
    EXPECT_EQ(r.dev->set_current_viewport(vp), plat::D3DERR_VIEWPORTDATANOTSET);
    ASSERT_EQ(r.dev->set_viewport(vp, viewport_64x48()), plat::D3D_OK);
    ASSERT_EQ(r.dev->set_current_viewport(vp), plat::D3D_OK);
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    const std::uint16_t bad_index[3] = {0, 1, 3};
    EXPECT_EQ(r.dev->draw_indexed_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, v, 3, bad_index, 3, 0),
              plat::D3DERR_INVALIDPARAMS);
    EXPECT_EQ(r.dev->draw_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, v, 3, 0), plat::D3D_OK);
    EXPECT_EQ(r.dev->end_scene(), plat::D3D_OK);
}

// A recorder that keeps no draws lets the device skip lighting the vertices; every drawing
// call must still answer as when the draws are kept, and only kept draws are listed.
TEST(D3DRecording, DrawingCallsAnswerAlikeWhetherOrNotDrawsAreKept)
{
    const plat::D3DLVERTEX lv[3] = {};
    const plat::D3DVERTEX v[3] = {};
    const std::uint16_t good[3] = {0, 1, 2}, beyond[3] = {0, 1, 3};
    struct Case {
        const char* what;
        bool indexed;
        // A plain int, so that values naming no vertex type (7 and 0) can be passed.
        int vertex_type;
        const void* vertices;
        const std::uint16_t* indices;
        plat::HRESULT expected;
    };
    // The last row breaks two rules at once and pins which is reported: the index range comes
    // before the vertex type.
    const Case cases[] = {
        {"pre-lit", false, plat::D3DVT_LVERTEX, lv, nullptr, plat::D3D_OK},
        {"plain", false, plat::D3DVT_VERTEX, v, nullptr, plat::D3D_OK},
        {"unknown type", false, 7, v, nullptr, plat::D3DERR_INVALIDVERTEXTYPE},
        {"indexed pre-lit", true, plat::D3DVT_LVERTEX, lv, good, plat::D3D_OK},
        {"indexed plain", true, plat::D3DVT_VERTEX, v, good, plat::D3D_OK},
        {"indexed unknown type", true, 0, v, good, plat::D3DERR_INVALIDVERTEXTYPE},
        {"index beyond the vertices", true, plat::D3DVT_LVERTEX, lv, beyond, plat::D3DERR_INVALIDPARAMS},
        {"index beyond, unknown type", true, 7, v, beyond, plat::D3DERR_INVALIDPARAMS},
    };
    for (const bool keep : {false, true}) {
        // A new Rig for each pass, so the draw list starts empty and its size counts this pass
        // alone.
        Rig r;
        r.rec->keep_draws = keep;
        ASSERT_NO_FATAL_FAILURE(open_scene(r));
        std::size_t accepted = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (keep ? " (draws kept)" : " (draws not kept)"));
            const plat::HRESULT got =
                c.indexed ? r.dev->draw_indexed_primitive(plat::D3DPT_TRIANGLELIST, c.vertex_type, c.vertices, 3,
                                                          c.indices, 3, 0)
                          : r.dev->draw_primitive(plat::D3DPT_TRIANGLELIST, c.vertex_type, c.vertices, 3, 0);
            EXPECT_EQ(got, c.expected);
            // Counts what the device really accepted, so the list is compared with its own
            // answers; with the expected results that is four draws.
            accepted += got == plat::D3D_OK ? 1 : 0;
        }
        EXPECT_EQ(r.rec->draws.size(), keep ? accepted : 0u);
        EXPECT_EQ(r.dev->end_scene(), plat::D3D_OK);
    }
}

// Every index of a long list is checked against the vertices, wherever the one beyond them
// stands (the check takes the indices in blocks).
TEST(D3DRecording, AnIndexBeyondTheVerticesIsRefusedWhereverItStands)
{
    constexpr int kVertices = 40, kIndices = 39; // two blocks of sixteen and a tail of seven
    std::vector<plat::D3DLVERTEX> lv(kVertices);
    std::vector<std::uint16_t> all(kIndices);
    // 7 and 40 share no factor, so the 39 indices all differ. They include the highest valid one,
    // 39, at position 17 (119 % 40), which is why the same list fails with 39 vertices.
    for (int i = 0; i < kIndices; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((i * 7) % kVertices);
    Rig r;
    ASSERT_NO_FATAL_FAILURE(open_scene(r));
    const auto draw = [&](const std::vector<std::uint16_t>& indices, int vertices) {
        return r.dev->draw_indexed_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, lv.data(), vertices,
                                             indices.data(), kIndices, 0);
    };
    EXPECT_EQ(draw(all, kVertices), plat::D3D_OK);
    struct Case {
        int at;              // the index changed
        std::uint16_t value; // to this
        plat::HRESULT expected;
    };
    // The places cover both ends of each block (0 and 15, 16 and 31) and of the tail (32 and 38).
    // kVertices is the lowest bad value; 0xFFFF would pass as -1 in a signed 16-bit comparison.
    // The last two rows show that the highest valid index is still accepted.
    const Case cases[] = {
        {0, kVertices, plat::D3DERR_INVALIDPARAMS},
        {5, kVertices, plat::D3DERR_INVALIDPARAMS},
        {15, 0xFFFF, plat::D3DERR_INVALIDPARAMS},
        {16, kVertices, plat::D3DERR_INVALIDPARAMS},
        {31, kVertices + 1, plat::D3DERR_INVALIDPARAMS},
        {32, kVertices, plat::D3DERR_INVALIDPARAMS},
        {38, kVertices, plat::D3DERR_INVALIDPARAMS},
        {38, kVertices - 1, plat::D3D_OK},
        {20, kVertices - 1, plat::D3D_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " = " + std::to_string(c.value));
        // Each case changes a fresh copy, so no earlier bad index can cause the refusal.
        std::vector<std::uint16_t> indices = all;
        indices[static_cast<std::size_t>(c.at)] = c.value;
        EXPECT_EQ(draw(indices, kVertices), c.expected);
    }
    // With fewer vertices the same list reaches beyond them.
    EXPECT_EQ(draw(all, kVertices - 1), plat::D3DERR_INVALIDPARAMS);
    // With no vertices even index 0 is out of range.
    EXPECT_EQ(draw(all, 0), plat::D3DERR_INVALIDPARAMS);
    EXPECT_EQ(r.dev->end_scene(), plat::D3D_OK);
}

TEST(D3DPixels, SixteenBitConversionsRoundTripAndExpandChannels)
{
    struct Case {
        plat::D3DPixelFormat f;
        std::uint16_t pixel;
        std::uint32_t argb;
    };
    // Full channels must widen to 0xFF, not 0xF8, and formats without alpha give 0xFF there. In
    // the 1555 row the top bit is clear, so alpha is 0. In the 4444 row alpha 8 widens to 0x88 by
    // repeating its four bits, and green F to 0xFF.
    const Case cases[] = {
        {plat::pixel_format_565(), 0xF800, 0xFFFF0000u},  {plat::pixel_format_565(), 0x07E0, 0xFF00FF00u},
        {plat::pixel_format_565(), 0x001F, 0xFF0000FFu},  {plat::pixel_format_555(), 0x7FFF, 0xFFFFFFFFu},
        {plat::pixel_format_1555(), 0x7C00, 0x00FF0000u}, {plat::pixel_format_4444(), 0x80F0, 0x8800FF00u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::pixel16_to_argb(c.pixel, c.f), c.argb) << std::hex << c.pixel;
        EXPECT_EQ(plat::argb_to_pixel16(c.argb, c.f), c.pixel) << std::hex << c.argb;
    }
}

} // namespace
