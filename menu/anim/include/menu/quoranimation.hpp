#pragma once
// `TQuorAnimation`: a picture that plays a QAD or AVI animation. It takes its frames from
// a shared loader (menu/animloader.hpp) or from its own copies, advances them on a shared
// menu timer at the animation's rate, repeats the loop stretch as often as the properties
// say and stops on the last frame. It reads and writes the animation stream (the 29-byte
// properties record, then one bitmap file per frame), also as clipboard format 130.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "menu/animloader.hpp"
#include "menu/dib.hpp"
#include "menu/graphic.hpp"
#include "menu/picstream.hpp"
#include "menu/quortimer.hpp"

namespace menu {

class TQuorAnimation : public TGraphic {
public:
    TQuorAnimation();
    ~TQuorAnimation() override;
    TQuorAnimation(const TQuorAnimation&) = delete;
    TQuorAnimation& operator=(const TQuorAnimation&) = delete;
    const char* ClassName() const override { return "TQuorAnimation"; }

    static constexpr int CF_ANIMATION = 130;

    bool Empty() const override { return m_properties.FrameCount == 0; }
    int Width() const override { return m_properties.FrameWidth; }
    int Height() const override { return m_properties.FrameHeight; }
    // Change the frame size and notify when it differs.
    void SetWidth(int width);
    void SetHeight(int height);
    bool Transparent() const override { return m_transparent; }
    void SetTransparent(bool t);
    std::uint32_t TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(std::uint32_t c);
    TDIB::TTransparentMode TransparentMode() const { return m_transparentMode; }
    void SetTransparentMode(TDIB::TTransparentMode m);

    // The frame shown, stretched into the rectangle with the animation's transparency.
    void Draw(plat::Canvas& canvas, const plat::PixRect& rect) const override;

    // A missing file is an assertion; otherwise the shared loader of the file, its
    // properties, the frames copied when Cached, play when Playing, then OnChange.
    void LoadFromFile(const std::string& fileName);
    // Always EQuorvani: animations are not saved as files.
    void SaveToFile(const std::string& fileName) const;
    // The stream format: a cut or damaged stream leaves the animation empty and raises
    // its text (menu/animfile.hpp).
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    std::vector<std::uint8_t> SaveToClipboardFormat(int& format) const;
    // Only format 130 ("Wrong clipboard data format.").
    void LoadFromClipboardFormat(int format, std::span<const std::uint8_t> bytes);
    // Null empties; another animation shares its loader (or copies its frames) and takes
    // its state; any other picture is refused.
    void Assign(const TGraphic* source);

    const TQuorAnimationProperties& Properties() const { return m_properties; }
    void SetProperties(const TQuorAnimationProperties& p) { m_properties = p; }
    TQuorAnimationLoader* Loader() const { return m_loader; }
    std::size_t CachedFrameCount() const { return m_frames.size(); }

    // The frame of that index ("Frame index out of bounds." at FrameCount or above): the
    // loader's (valid until its next request) or the own copy; null when it has neither.
    TDIB* GetFrame(std::uint32_t index) const;
    std::uint32_t FrameIndex() const { return m_frameIndex; }
    // Ignored while the frame timer runs.
    void SetFrameIndex(std::uint32_t index);
    bool Playing() const { return m_playing; }
    void SetPlaying(bool playing);
    void Play();
    void Stop();
    bool Cached() const { return m_cached; }
    void SetCached(bool cached);
    // Copies every frame of the loader and gives the loader back.
    void CacheFrames();
    // Frees the timer, gives the loader back, no frames.
    void Reset();
    // One step of the frame timer.
    void NextFrame();
    // The frame timer while it exists.
    TQuorTimer* FrameTimer() const { return m_timer.get(); }

    std::function<void(TQuorAnimation*)> OnFrameChanged, OnStart, OnStop;
    // Every change of what the animation shows (the owner repaints).
    std::function<void(TQuorAnimation*)> OnChange;

protected:
    virtual void DoFrameChanged();
    virtual void DoStart();
    virtual void DoStop();
    void Changed();

private:
    void SafeDeleteAnimationLoader();
    TQuorAnimationLoader* m_loader = nullptr;
    std::string m_loaderFile;
    TQuorAnimationProperties m_properties;
    std::uint32_t m_frameIndex = 0;
    std::vector<std::unique_ptr<TDIB>> m_frames;
    std::int32_t m_loopCounter = 0;
    bool m_playing = true;
    bool m_cached = false;
    std::unique_ptr<TQuorTimer> m_timer;
    bool m_transparent = false;
    std::uint32_t m_transparentColor = 0;
    TDIB::TTransparentMode m_transparentMode = TDIB::tmAuto;
};

} // namespace menu
