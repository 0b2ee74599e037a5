#pragma once
// The gradient panel: bands of colour from `FromColor` to `Color` (at most 64 of them)
// inside a solid border, with the caption on top. The bands are painted once into a
// client-sized buffer with its table of band colours; later paints copy the buffer until
// the size, a colour, the border or the direction changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/stdctrls.hpp"

namespace dsk {

enum TFillDirection { fdLeftToRight, fdRightToLeft, fdTopToBottom, fdBottomToTop };

class TQuorCustomGradient : public TCustomControl {
public:
    explicit TQuorCustomGradient(TComponent* owner);
    ~TQuorCustomGradient() override;
    const char* ClassName() const override { return "TQuorCustomGradient"; }

    plat::TColor FromColor() const { return m_fromColor; }
    void SetFromColor(plat::TColor c);
    plat::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(plat::TColor c);
    int BorderWidth() const { return m_borderWidth; }
    // At least 0 (smaller values become 0).
    void SetBorderWidth(int w);
    TFillDirection Direction() const { return m_direction; }
    void SetDirection(TFillDirection d);
    TAlignment Alignment = taCenter;

    // The band colours of the buffer (red-green-blue), made at the first paint after a
    // change; empty before.
    const std::vector<std::uint32_t>& BandColors();
    // How often the buffer was built (the bands painted).
    int BuildCount() const { return m_buildCount; }
    // Frees the buffer and the band colours; the next paint builds them again.
    void DiscardBuffer();

protected:
    void Paint(plat::Canvas& canvas) override;
    virtual void PaintBorder(plat::Canvas& canvas);
    virtual void GetFillSize(int& width, int& height);
    virtual void PaintBands(plat::Canvas& canvas, int width, int height);
    virtual void ShowBuffer(plat::Canvas& canvas);
    virtual void PaintGradientCaption(plat::Canvas& canvas);
    void ColorChanged();

private:
    std::vector<std::uint32_t> m_bands;
    std::unique_ptr<plat::PixelBuffer> m_buffer;
    plat::TColor m_builtColor = 0; // Color() when the buffer was built
    plat::TColor m_fromColor = 0;
    plat::TColor m_borderColor = 0;
    int m_borderWidth = 0;
    TFillDirection m_direction = fdLeftToRight;
    int m_buildCount = 0;
};

class TQuorGradient : public TQuorCustomGradient {
public:
    explicit TQuorGradient(TComponent* owner);
    const char* ClassName() const override { return "TQuorGradient"; }
};

} // namespace dsk
