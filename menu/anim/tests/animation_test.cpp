/*
 * Tests playback, frame bounds, saving and loading, and the sharing of loaders, on a clock the
 * tests move by hand so nothing waits in real time. StreamOf builds an animation in memory, Tick
 * moves the clock and lets due timers fire, and the fixture's Play collects the frame numbers seen
 * along the way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "menu/animfile.hpp"
#include "menu/quoranimation.hpp"
#include "plat/bytes.hpp"
#include "plat/clock.hpp"
#include "plat/gui.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
using testsupport::raised_text;

// A stream of `count` 2x2 frames, frame i filled with grey i*50.
std::vector<std::uint8_t> StreamOf(std::uint32_t count, int fps, TQuorLoopProperties loop = {})
{
    plat::ByteWriter w;
    animfile::write_record(w, {count, fps, 2, 2, loop.HasLoop, loop.LoopCount, loop.LoopStartIndex, loop.LoopEndIndex});
    TMemoryStream frames;
    for (std::uint32_t i = 0; i < count; ++i) {
        TDIB d;
        d.SetSize(2, 2, 24);
        // Six bytes make one row of two 24-bit pixels.
        for (int y = 0; y < 2; ++y)
            std::fill_n(d.ScanLine(y), 6, static_cast<std::uint8_t>(i * 50));
        d.SaveToStream(frames);
    }
    w.bytes(frames.Bytes());
    return w.data();
}

class Animation : public ::testing::Test {
protected:
    void SetUp() override { plat::set_clock(&clock); }
    // The factory and other finalized objects go first, while the test clock is still set.
    void TearDown() override
    {
        dsk::TFinalizationList::Finalize();
        plat::gui::FreeApplication();
        plat::set_clock(nullptr);
    }
    // Moves the clock and lets the shared timer fire what is due.
    void Tick(std::uint64_t ms)
    {
        clock.advance_ms(ms);
        if (TQuorSharedTimer::HasInstance() && !TQuorSharedTimer::Instance().Queue().empty())
            TQuorSharedTimer::Instance().OnSystemTimer(nullptr);
    }
    // Loads the stream and records the frames shown at each 100 ms step.
    std::vector<std::uint32_t> Play(TQuorAnimation& a, int steps)
    {
        std::vector<std::uint32_t> shown{a.FrameIndex()};
        for (int i = 0; i < steps; ++i) {
            Tick(100);
            // While playing, a step is recorded even if the frame is unchanged; once stopped, only
            // a change is. The step on which playback ends at the last frame therefore adds no
            // second 3.
            if (shown.back() != a.FrameIndex() || a.Playing())
                shown.push_back(a.FrameIndex());
        }
        return shown;
    }
    plat::ManualClock clock{5000};
};

TEST_F(Animation, PlaysFramesAndLoops)
{
    struct Case {
        const char* name;
        TQuorLoopProperties loop;
        int steps;
        std::vector<std::uint32_t> shown;
        int stops;
    };
    // In the second case the two jumps back use up the loop count, so the third pass runs on to
    // frame 3 and the eighth step stops. In the last case the index never passes 9, so the loop is
    // not taken.
    const Case cases[] = {
        {"no loop", {}, 6, {0, 1, 2, 3}, 1},
        {"loop 1-2 twice", {true, 2, 1, 2}, 10, {0, 1, 2, 1, 2, 1, 2, 3}, 1},
        {"loop without end", {true, 0, 1, 2}, 9, {0, 1, 2, 1, 2, 1, 2, 1, 2, 1}, 0},
        {"loop end beyond the last frame", {true, 0, 0, 9}, 6, {0, 1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuorAnimation a;
        int starts = 0, stops = 0, changes = 0;
        // The handlers are set before loading because a new animation starts playing as soon as
        // its stream is loaded.
        a.OnStart = [&](TQuorAnimation*) { ++starts; };
        a.OnStop = [&](TQuorAnimation*) { ++stops; };
        a.OnFrameChanged = [&](TQuorAnimation*) { ++changes; };
        TMemoryStream s(StreamOf(4, 10, c.loop));
        a.LoadFromStream(s);
        ASSERT_EQ(a.FrameTimer()->Interval(), 100u);
        EXPECT_EQ(Play(a, c.steps), c.shown);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(stops, c.stops);
        // The first entry is the starting frame, which is not reported as a change.
        EXPECT_EQ(changes, static_cast<int>(c.shown.size()) - 1);
        EXPECT_EQ(a.Playing(), c.stops == 0);
    }
}

TEST_F(Animation, RateZeroPlaysOneFrameASecond)
{
    TQuorAnimation a;
    TMemoryStream s(StreamOf(3, 0));
    a.LoadFromStream(s);
    ASSERT_NE(a.FrameTimer(), nullptr);
    EXPECT_EQ(a.FrameTimer()->Interval(), 1000u);
    // One millisecond short of the interval nothing moves; the next one completes it.
    Tick(999);
    EXPECT_EQ(a.FrameIndex(), 0u);
    Tick(1);
    EXPECT_EQ(a.FrameIndex(), 1u);
}

TEST_F(Animation, FrameIndexAndBounds)
{
    TQuorAnimation a;
    TMemoryStream s(StreamOf(4, 10));
    a.LoadFromStream(s);
    int changes = 0;
    a.OnFrameChanged = [&](TQuorAnimation*) { ++changes; };
    a.SetFrameIndex(2); // playing: ignored
    EXPECT_EQ(a.FrameIndex(), 0u);
    EXPECT_EQ(changes, 0);
    // Stop drops the timer, and from then on SetFrameIndex takes effect.
    a.Stop();
    a.SetFrameIndex(2);
    EXPECT_EQ(a.FrameIndex(), 2u);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(raised_text<dsk::EAssertionFailed>([&] { a.GetFrame(4); }),
              "TQuorAnimation.GetFrame: Frame index out of bounds.");
    EXPECT_EQ(raised_text<dsk::EAssertionFailed>([&] { a.SetFrameIndex(4); }),
              "TQuorAnimation.SetFrameIndex: Frame index out of bounds.");
    // What is drawn is the frame shown.
    plat::PixelBuffer buffer(4, 4);
    plat::Canvas canvas(buffer.View());
    a.Draw(canvas, {0, 0, 4, 4});
    // Frame 2 is filled with 2 * 50 = 100, which is 0x64 in each channel. The corner pixel also
    // shows that the 2x2 frame is stretched over the 4x4 target.
    EXPECT_EQ(buffer.View().ColorAt(3, 3), 0x646464u);
}

TEST_F(Animation, StreamAndClipboardRoundTrip)
{
    TQuorAnimation a;
    TMemoryStream s(StreamOf(3, 25, {true, 2, 0, 1}));
    a.LoadFromStream(s);
    a.Stop();
    EXPECT_FALSE(a.Playing());
    int format = 0;
    const auto clip = a.SaveToClipboardFormat(format);
    EXPECT_EQ(format, 130);
    // The bytes match although the animation has been stopped, since the play state is not part of
    // the stream.
    EXPECT_EQ(clip, s.Bytes());

    TQuorAnimation b;
    b.LoadFromClipboardFormat(130, clip);
    EXPECT_EQ(b.Properties(), a.Properties());
    // For the same reason the copy plays after loading: it follows its own setting, not that of
    // its source.
    EXPECT_TRUE(b.Playing());
    EXPECT_EQ(b.FrameTimer()->Interval(), 40u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(b.GetFrame(i)->PixelColor(1, 1), a.GetFrame(i)->PixelColor(1, 1));
    EXPECT_EQ(raised_text<dsk::EAssertionFailed>([&] { b.LoadFromClipboardFormat(8, clip); }),
              "TQuorAnimation.LoadFromClipboardFormat: Wrong clipboard data format.");

    // A damaged stream leaves the animation empty with the reader's text.
    auto cut = clip;
    // The cut falls in the last frame, yet the two whole frames before it are given up as well.
    cut.resize(cut.size() - 5);
    EXPECT_EQ(raised_text<EInvalidGraphic>([&] { b.LoadFromClipboardFormat(130, cut); }), "DIB is invalid");
    EXPECT_TRUE(b.Empty());
    // Loading resets before it parses, so the earlier timer is gone and no new one was started.
    EXPECT_EQ(b.FrameTimer(), nullptr);
    // So does a frame wider than the screen it would be shown on.
    plat::ByteWriter wide;
    animfile::write_record(wide, {1, 10, 801, 1, false, 0, 0, 0});
    TMemoryStream frame;
    TDIB d;
    // The frame's own bitmap header is one pixel over the limit. The width in the record is not
    // what the reader checks.
    d.SetSize(plat::gui::kScreenWidth + 1, 1, 24);
    d.SaveToStream(frame);
    wide.bytes(frame.Bytes());
    EXPECT_EQ(raised_text<EInvalidGraphic>([&] { b.LoadFromClipboardFormat(130, wide.data()); }), "DIB is invalid");
    EXPECT_TRUE(b.Empty());

    EXPECT_NE(raised_text<dsk::EQuorvani>([&] { a.SaveToFile("x.qad"); }).find("Unable to save to file x.qad."),
              std::string::npos);
}

TEST_F(Animation, LoadsSharedLoadersAndCaches)
{
    testsupport::ScratchDir dir;
    TDIB f;
    f.SetSize(8, 2, 24);
    f.SaveToFile("strip.bmp");
    // With no AnimationType the file counts as a strip, so one picture serves four frames of 8 / 4
    // = 2 pixels each.
    testsupport::write_text("a.qad", "[Properties]\nFrameCount=4\nFramesPerSecond=20\nFrameWidth=2\nFrameHeight=2\n"
                                     "[Frames]\n0=strip.bmp\n");
    TQuorAnimation a, b;
    a.LoadFromFile("a.qad");
    EXPECT_TRUE(a.Playing());
    EXPECT_EQ(a.FrameTimer()->Interval(), 50u);
    // The copy asks for the same file with the same time, so it gets the loader already in use.
    b.Assign(&a);
    EXPECT_EQ(b.Loader(), a.Loader());
    EXPECT_EQ(TQuorAnimationLoaderFactory::Instance().Count(), 1u);
    // Caching gives back the copy's use; the first animation still holds the loader until its
    // Reset below, which empties the factory.
    b.SetCached(true);
    EXPECT_EQ(b.Loader(), nullptr);
    EXPECT_EQ(b.CachedFrameCount(), 4u);
    a.Reset();
    EXPECT_EQ(TQuorAnimationLoaderFactory::Instance().Count(), 0u);
    EXPECT_NE(raised_text<dsk::EAssertionFailed>([&] {
                  a.LoadFromFile("gone.qad");
              }).find("TQuorAnimation.LoadFromFile:  File \"gone.qad\" not found"),
              std::string::npos);
    // Giving a loader back after the program's end freed the factory is an error.
    a.LoadFromFile("a.qad");
    dsk::TFinalizationList::Finalize();
    // The failed Reset has already dropped its loader pointer, so the destructor at the end of the
    // test has nothing left to release.
    EXPECT_NE(raised_text<dsk::EQuorvani>([&] { a.Reset(); }).find("already been finalized"), std::string::npos);
}

} // namespace
