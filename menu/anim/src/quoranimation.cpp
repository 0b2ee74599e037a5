/*
 * Plays a sequence of pictures as one graphic. Frames come either from a loader shared through the
 * factory or from m_frames, copies this object owns. Loading goes through Reset, which drops
 * timer, loader and frames, then sets the properties and starts playback if m_playing is set. From
 * then on the timer calls NextFrame, which moves m_frameIndex and reports the change, and Draw
 * paints the frame at that index.
 */
#include "menu/quoranimation.hpp"

#include "menu/animfile.hpp"
#include "plat/bytes.hpp"
#include "plat/gui.hpp"
#include "plat/path.hpp"

namespace menu {

// The picture readers bound frames and run-length pictures by the screen they are shown on.
static_assert(picfiles::kScreenWidth == plat::gui::kScreenWidth && picfiles::kScreenHeight == plat::gui::kScreenHeight);

TQuorAnimation::TQuorAnimation() = default;

// OnChange is cleared and the timer destroyed first, so no tick or change notice arrives while the
// loader is being released.
TQuorAnimation::~TQuorAnimation()
{
    OnChange = nullptr;
    m_timer.reset();
    // The loader goes back quietly: a destructor cannot report a factory already freed.
    if (m_loader && TQuorAnimationLoaderFactory::HasInstance())
        TQuorAnimationLoaderFactory::Instance().ReleaseLoader(m_loader);
    m_loader = nullptr;
}

void TQuorAnimation::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQuorAnimation::DoFrameChanged()
{
    if (OnFrameChanged)
        OnFrameChanged(this);
}

void TQuorAnimation::DoStart()
{
    if (OnStart)
        OnStart(this);
}

void TQuorAnimation::DoStop()
{
    if (OnStop)
        OnStop(this);
}

// Changes the stored size alone; the frames keep their pixels.
void TQuorAnimation::SetWidth(int width)
{
    if (width == m_properties.FrameWidth)
        return;
    m_properties.FrameWidth = width;
    Changed();
}

void TQuorAnimation::SetHeight(int height)
{
    if (height == m_properties.FrameHeight)
        return;
    m_properties.FrameHeight = height;
    Changed();
}

void TQuorAnimation::SetTransparent(bool t)
{
    if (t == m_transparent)
        return;
    m_transparent = t;
    Changed();
}

// Reports a change even when the colour is the same, unlike SetTransparent.
void TQuorAnimation::SetTransparentColor(std::uint32_t c)
{
    m_transparentColor = c;
    Changed();
}

void TQuorAnimation::SetTransparentMode(TDIB::TTransparentMode m)
{
    m_transparentMode = m;
    Changed();
}

void TQuorAnimation::SafeDeleteAnimationLoader()
{
    if (!m_loader)
        return;
    if (!TQuorAnimationLoaderFactory::HasInstance()) {
        // The pointer is dropped before the throw, because the loader went with its factory. A
        // second call then finds nothing to release and returns quietly.
        m_loader = nullptr;
        throw dsk::EQuorvani(ClassName(), "SafeDeleteAnimationLoader",
                             "Could not delete because the application has already been finalized.",
                             "Make sure everything has been freed before the application is closed.");
    }
    TQuorAnimationLoaderFactory::Instance().ReleaseLoader(m_loader);
    m_loader = nullptr;
}

// Leaves m_playing and m_cached alone, so the next load plays and caches as the last one did. Of
// the properties, just the frame count is cleared.
void TQuorAnimation::Reset()
{
    m_timer.reset();
    SafeDeleteAnimationLoader();
    m_properties.FrameCount = 0;
    m_frames.clear();
    m_frameIndex = 0;
}

void TQuorAnimation::LoadFromFile(const std::string& fileName)
{
    // Checked before Reset, so a missing file leaves the current animation in place. A file that
    // exists but cannot be opened as an animation raises its exception later, after the old one is
    // gone.
    dsk::Assert(plat::file_exists(fileName),
                std::string(ClassName()) + ".LoadFromFile:  File \"" + fileName + "\" not found");
    Reset();
    m_loader = TQuorAnimationLoaderFactory::Instance().GetLoader(fileName);
    m_loaderFile = fileName;
    if (m_loader)
        SetProperties(m_loader->Properties());
    // Caching swaps the loader for owned copies, and playback then runs from those.
    if (m_cached)
        CacheFrames();
    if (m_playing)
        Play();
    Changed();
}

void TQuorAnimation::SaveToFile(const std::string& fileName) const
{
    throw dsk::EQuorvani(ClassName(), "SafeToFile", "Unable to save to file " + fileName + ".",
                         "Function is not implemented.");
}

// The picture is not the caller's to delete. With a loader it is the loader's one shared picture,
// which the next GetFrame may overwrite, even one made by another animation on the same file.
TDIB* TQuorAnimation::GetFrame(std::uint32_t index) const
{
    dsk::Assert(index < m_properties.FrameCount, std::string(ClassName()) + ".GetFrame: Frame index out of bounds.");
    if (m_loader)
        return &m_loader->GetFrame(index);
    if (index < m_frames.size())
        return m_frames[index].get();
    return nullptr;
}

void TQuorAnimation::SetFrameIndex(std::uint32_t index)
{
    dsk::Assert(index < m_properties.FrameCount,
                std::string(ClassName()) + ".SetFrameIndex: Frame index out of bounds.");
    // While the timer runs the call has no effect, but an index out of range still raises an
    // exception.
    if (m_timer && m_timer->Enabled())
        return;
    if (index == m_frameIndex)
        return;
    m_frameIndex = index;
    DoFrameChanged();
    Changed();
}

void TQuorAnimation::SetPlaying(bool playing)
{
    if (playing)
        Play();
    else
        Stop();
}

// Starts over from the first frame with a fresh loop count. An existing timer is switched on again
// with the interval it already has.
void TQuorAnimation::Play()
{
    if (Empty())
        return;
    m_frameIndex = 0;
    m_loopCounter = 0;
    m_playing = true;
    if (m_timer) {
        m_timer->SetEnabled(true);
    } else {
        m_timer = std::make_unique<TQuorTimer>(nullptr);
        // A rate of 0 (or less) plays one frame a second.
        const std::int32_t fps = m_properties.FramesPerSecond;
        // Whole milliseconds, rounded down: 25 frames a second gives 40, 30 gives 33.
        m_timer->SetInterval(fps > 0 ? static_cast<std::uint32_t>(1000 / fps) : 1000u);
        m_timer->SetOnTimer([this](dsk::TObject*) { NextFrame(); });
    }
    DoStart();
    Changed();
}

void TQuorAnimation::Stop()
{
    if (Empty())
        return;
    m_playing = false;
    // OnStop is reported only if there was a timer to drop, so a second Stop is silent. The frame
    // shown stays where it is.
    if (m_timer) {
        m_timer.reset();
        DoStop();
    }
}

void TQuorAnimation::NextFrame()
{
    const std::uint32_t old = m_frameIndex;
    ++m_frameIndex;
    const TQuorLoopProperties& loop = m_properties.Loop;
    // LoopCount is the number of jumps back, and 0 means no limit. Four frames with a loop from 1
    // to 2 and a count of 2 show 0 1 2 1 2 1 2 3. An end index past the last frame is not reached,
    // so playback stops as if there were no loop.
    if (loop.HasLoop && static_cast<std::int64_t>(m_frameIndex) > loop.LoopEndIndex &&
        (loop.LoopCount == 0 || m_loopCounter < loop.LoopCount)) {
        ++m_loopCounter;
        // A start index outside the frames would leave them: it starts from the first.
        m_frameIndex =
            loop.LoopStartIndex >= 0 && static_cast<std::uint32_t>(loop.LoopStartIndex) < m_properties.FrameCount
                ? static_cast<std::uint32_t>(loop.LoopStartIndex)
                : 0;
    }
    // Steps back to the last frame before stopping, so the final picture stays on view.
    if (m_frameIndex >= m_properties.FrameCount) {
        m_frameIndex = m_properties.FrameCount - 1;
        Stop();
    }
    if (m_frameIndex != old)
        DoFrameChanged();
    Changed();
}

// Switching caching off clears the flag and no more: copies already made stay in use, and the
// loader is not fetched again.
void TQuorAnimation::SetCached(bool cached)
{
    if (cached == m_cached)
        return;
    m_cached = cached;
    if (cached)
        CacheFrames();
}

void TQuorAnimation::CacheFrames()
{
    if (Empty() || !m_loader)
        return;
    m_frames.clear();
    for (std::uint32_t i = 0; i < m_properties.FrameCount; ++i) {
        auto frame = std::make_unique<TDIB>();
        // Each frame is copied before the next is asked for, since the loader may reuse the same
        // picture for all of them.
        frame->Assign(&m_loader->GetFrame(i));
        m_frames.push_back(std::move(frame));
    }
    SafeDeleteAnimationLoader();
}

void TQuorAnimation::Draw(plat::Canvas& canvas, const plat::PixRect& rect) const
{
    if (Empty())
        return;
    TDIB* frame = GetFrame(m_frameIndex);
    if (!frame)
        return;
    // Set at every draw because the picture may belong to a loader shared with animations that
    // have other settings.
    frame->SetTransparent(m_transparent);
    frame->SetTransparentColor(m_transparentColor);
    frame->SetTransparentMode(m_transparentMode);
    frame->Draw(canvas, rect);
}

void TQuorAnimation::Assign(const TGraphic* source)
{
    if (source == this)
        return;
    if (!source) {
        Reset();
        Changed();
        return;
    }
    const auto* other = dynamic_cast<const TQuorAnimation*>(source);
    // The type is checked before Reset, so a graphic of another kind leaves this one unchanged.
    dsk::Assert(other != nullptr, std::string("Cannot assign a ") + source->ClassName() + " to a " + ClassName());
    Reset();
    if (other->m_loader) {
        // Asks the factory again and does not copy the pointer, so this object holds a use of its
        // own to release.
        m_loader = TQuorAnimationLoaderFactory::Instance().GetLoader(other->m_loaderFile);
        m_loaderFile = other->m_loaderFile;
    } else {
        for (const auto& f : other->m_frames) {
            auto copy = std::make_unique<TDIB>();
            copy->Assign(f.get());
            m_frames.push_back(std::move(copy));
        }
    }
    m_properties = other->m_properties;
    SetPlaying(other->m_playing);
    // A source without a timer passes on its position. A copy of one with a timer starts from
    // frame 0, where SetPlaying put it.
    if (!other->m_timer && other->m_frameIndex < m_properties.FrameCount) {
        m_frameIndex = other->m_frameIndex;
    }
    m_cached = other->m_cached;
    m_transparent = other->m_transparent;
    m_transparentColor = other->m_transparentColor;
    m_transparentMode = other->m_transparentMode;
    Changed();
}

void TQuorAnimation::LoadFromStream(TStream& stream)
{
    Reset();
    const std::int32_t start = stream.Position();
    const std::vector<std::uint8_t> bytes = stream.ReadRest();
    animfile::AnimStream parsed = animfile::read_anim_stream(bytes);
    if (!parsed.error.empty()) {
        // On failure the stream returns to where it was, while the animation stays empty after the
        // Reset above.
        stream.Seek(start, soFromBeginning);
        throw EInvalidGraphic(parsed.error);
    }
    // The frames as the stream reader decoded them: their pixels are taken over.
    for (auto& f : parsed.frames) {
        auto frame = std::make_unique<TDIB>();
        frame->LoadDecoded(std::move(f.bitmap));
        m_frames.push_back(std::move(frame));
    }
    const animfile::AnimRecord& r = parsed.record;
    m_properties.FrameCount = r.frameCount;
    m_properties.FramesPerSecond = r.framesPerSecond;
    m_properties.FrameWidth = r.frameWidth;
    m_properties.FrameHeight = r.frameHeight;
    m_properties.Loop = {r.hasLoop, r.loopCount, r.loopStartIndex, r.loopEndIndex};
    // ReadRest took everything to the end, so the position is set back to just after the last
    // frame, where data that follows can be read.
    stream.Seek(start + static_cast<std::int32_t>(parsed.used), soFromBeginning);
    if (!Empty() && m_playing)
        Play();
    Changed();
}

// Writes the layout read_anim_stream expects: the record, then exactly FrameCount pictures.
// Whether the animation is playing is not stored.
void TQuorAnimation::SaveToStream(TStream& stream) const
{
    plat::ByteWriter w;
    const TQuorAnimationProperties& p = m_properties;
    animfile::write_record(w, {p.FrameCount, p.FramesPerSecond, p.FrameWidth, p.FrameHeight, p.Loop.HasLoop,
                               p.Loop.LoopCount, p.Loop.LoopStartIndex, p.Loop.LoopEndIndex});
    stream.WriteBytes(w.data());
    for (std::uint32_t i = 0; i < p.FrameCount; ++i) {
        const TDIB* frame = GetFrame(i);
        // Every frame takes its place in the stream, so a missing one is a 1x1 picture
        // rather than nothing (which would shift every frame after it).
        if (frame && !frame->Empty()) {
            frame->SaveToStream(stream);
        } else {
            TDIB blank;
            blank.SetSize(1, 1, 24);
            blank.SaveToStream(stream);
        }
    }
}

std::vector<std::uint8_t> TQuorAnimation::SaveToClipboardFormat(int& format) const
{
    format = CF_ANIMATION;
    TMemoryStream stream;
    SaveToStream(stream);
    return stream.Bytes();
}

void TQuorAnimation::LoadFromClipboardFormat(int format, std::span<const std::uint8_t> bytes)
{
    dsk::Assert(format == CF_ANIMATION,
                std::string(ClassName()) + ".LoadFromClipboardFormat: Wrong clipboard data format.");
    TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    LoadFromStream(stream);
}

} // namespace menu
