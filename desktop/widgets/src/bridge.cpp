// Conversions between the layer and Qt: texts, colours, pictures, keys.
#include <QMouseEvent>
#include <QPainter>

#include "desktop/cp1252.hpp"
#include "qtbridge.hpp"

namespace dsk {

// QString::fromStdString reads UTF-8, so the text is converted from code page 1252 first. The euro
// sign, for instance, is the single byte 0x80 in 1252 and has to become E2 82 AC before Qt can
// read it.
QString ToQ(const std::string& cp1252)
{
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

// The reverse of ToQ: toStdString yields UTF-8, which is then brought back to one byte per
// character.
std::string FromQ(const QString& text)
{
    return Utf8ToCp1252(text.toStdString());
}

QColor ToQColor(plat::TColor c)
{
    // Red sits in the lowest byte, so 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF. The
    // shifts bind tighter than the masks, so no inner parentheses are needed.
    const std::uint32_t rgb = plat::ColorToRGB(c); // 0x00BBGGRR
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb >> 16 & 0xFF));
}

// The image is laid over the buffer's own memory and copies nothing, so the buffer must outlive
// the returned QImage and every shallow copy of it.
QImage ToQImage(plat::PixelBuffer& buffer)
{
    plat::PixelView v = buffer.View();
    // B, G, R, A bytes are Qt's ARGB32 words on a little-endian machine.
    return QImage(v.top, v.width, v.height, static_cast<qsizetype>(v.step), QImage::Format_ARGB32);
}

// Copies a picture into plain 0x00RRGGBB words, row after row without padding: with a width of 10,
// the pixel at x 3, y 2 lands at index 23. A null image has size 0 by 0 and gives an empty grab.
TGrab GrabOf(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    TGrab g;
    g.Width = rgb.width();
    g.Height = rgb.height();
    g.Pixels.resize(static_cast<std::size_t>(g.Width) * static_cast<std::size_t>(g.Height));
    for (int y = 0; y < g.Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        for (int x = 0; x < g.Width; ++x)
            g.Pixels[static_cast<std::size_t>(y) * g.Width + x] = row[x] & 0xFFFFFF;
    }
    return g;
}

// Qt's RGB32 format expects 0xFF in the top byte, which GrabOf masked off, so it is put back here.
// The path is read as UTF-8, not as code page 1252. The result is false when Qt can't write the
// file.
bool TGrab::SavePng(const std::string& path) const
{
    QImage img(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            img.setPixel(x, y, 0xFF000000u | At(x, y));
    return img.save(QString::fromStdString(path), "PNG");
}

PaintWidget::PaintWidget(bool windowed)
{
    // A widget that isn't windowed must not take the keyboard focus when clicked, and Qt must not
    // erase it before paintEvent runs.
    if (!windowed) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
    }
}

// Draws the control into an off-screen buffer and copies the finished picture to the widget in one
// step. A missing control or an empty area ends it before a buffer is made.
void PaintOwnerDrawn(QWidget* w, TControl* c)
{
    if (!c || w->width() <= 0 || w->height() <= 0)
        return;
    plat::PixelBuffer buffer(w->width(), w->height(), 4);
    plat::Canvas canvas(buffer.View());
    canvas.Font = c->Font();
    // Only a TWinControl gets its own colour as a background; for other controls, Paint starts on
    // the buffer as it was created.
    if (dynamic_cast<TWinControl*>(c)) {
        canvas.BrushColor = c->Color();
        canvas.FillRect({0, 0, w->width(), w->height()});
    }
    Application().Guard([&] { TLayer::Paint(c, canvas); });
    QPainter p(w);
    // The image borrows the buffer's memory, so it must be drawn before the buffer goes out of
    // scope.
    p.drawImage(0, 0, ToQImage(buffer));
}

void PaintWidget::paintEvent(QPaintEvent*)
{
    PaintOwnerDrawn(this, TControl::FromWidget(this));
}

namespace {
// The layer's button numbers: 0 for left, 1 for right, and 2 for whatever else Qt reports, not
// just the middle button. TSpeedButton relies on 0 being left.
int ButtonOf(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? 0 : b == Qt::RightButton ? 1 : 2;
}
} // namespace

void PaintWidget::mousePressEvent(QMouseEvent* e)
{
    if (TControl* c = TControl::FromWidget(this)) {
        const QPoint pos = e->position().toPoint();
        Application().Guard(
            [&] { TLayer::MouseDown(c, ButtonOf(e->button()), ShiftOf(e->modifiers()), pos.x(), pos.y()); });
    }
}

void PaintWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (TControl* c = TControl::FromWidget(this)) {
        const QPoint pos = e->position().toPoint();
        Application().Guard(
            [&] { TLayer::MouseUp(c, ButtonOf(e->button()), ShiftOf(e->modifiers()), pos.x(), pos.y()); });
    }
}

// The base handler, which would pass the event on to mousePressEvent, is not called. A control
// therefore sees DblClick in place of a second MouseDown, while the release that follows still
// arrives as MouseUp.
void PaintWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (TControl* c = TControl::FromWidget(this)) {
        if (e->button() == Qt::LeftButton)
            Application().Guard([&] { TLayer::DblClick(c); });
    }
}

namespace {
// The control whose PaintWidget the pointer last entered, or null. It is not owned, so
// ForgetMouseControl has to be called before that control is destroyed.
TControl* g_mouseControl = nullptr;
} // namespace

TControl* MouseControl()
{
    return g_mouseControl;
}

void ForgetMouseControl(const TControl* c)
{
    if (g_mouseControl == c)
        g_mouseControl = nullptr;
}

void PaintWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (TControl* c = TControl::FromWidget(this)) {
        const QPoint pos = e->position().toPoint();
        Application().Guard([&] { TLayer::MouseMove(c, ShiftOf(e->modifiers()), pos.x(), pos.y()); });
    }
}

void PaintWidget::enterEvent(QEnterEvent*)
{
    if (TControl* c = TControl::FromWidget(this)) {
        // Set before MouseEnter, so that code run by it already gets this control from
        // MouseControl.
        g_mouseControl = c;
        Application().Guard([&] { TLayer::MouseEnter(c); });
    }
}

void PaintWidget::leaveEvent(QEvent*)
{
    if (TControl* c = TControl::FromWidget(this)) {
        // If another control has been entered in the meantime, its entry must survive this late
        // leave.
        if (g_mouseControl == c)
            g_mouseControl = nullptr;
        Application().Guard([&] { TLayer::MouseLeave(c); });
    }
}

namespace {
struct KeyPair {
    int vk;
    int qt;
};
// Searched in both directions, by VirtualKey and by QtKey. Keep both columns free of duplicates,
// since the first match wins.
constexpr KeyPair kKeys[] = {
    {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},       {VK_RETURN, Qt::Key_Return}, {VK_ESCAPE, Qt::Key_Escape},
    {VK_SPACE, Qt::Key_Space},    {VK_PRIOR, Qt::Key_PageUp},  {VK_NEXT, Qt::Key_PageDown}, {VK_END, Qt::Key_End},
    {VK_HOME, Qt::Key_Home},      {VK_LEFT, Qt::Key_Left},     {VK_UP, Qt::Key_Up},         {VK_RIGHT, Qt::Key_Right},
    {VK_DOWN, Qt::Key_Down},      {VK_INSERT, Qt::Key_Insert}, {VK_DELETE, Qt::Key_Delete},
};
} // namespace

// Returns 0 for a key that has no counterpart here.
int VirtualKey(int qtKey)
{
    // Qt has separate codes for the keypad's Enter and for Shift+Tab. Both fold into the plain
    // key, so QtKey can't give them back: VK_RETURN returns as Key_Return.
    if (qtKey == Qt::Key_Enter)
        return VK_RETURN;
    if (qtKey == Qt::Key_Backtab)
        return VK_TAB;
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    // Both sides number the function keys in sequence, so F5 becomes VK_F1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    return 0;
}

int QtKey(int virtualKey)
{
    for (const KeyPair& k : kKeys)
        if (k.vk == virtualKey)
            return k.qt;
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 12)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    return virtualKey; // letters and digits share their codes
}

// Modifiers other than these three, such as the keypad flag, are dropped. ModsOf is the inverse.
unsigned ShiftOf(Qt::KeyboardModifiers m)
{
    unsigned s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

Qt::KeyboardModifiers ModsOf(unsigned shift)
{
    Qt::KeyboardModifiers m;
    if (shift & ssShift)
        m |= Qt::ShiftModifier;
    if (shift & ssAlt)
        m |= Qt::AltModifier;
    if (shift & ssCtrl)
        m |= Qt::ControlModifier;
    return m;
}

// Finds the control that a widget belongs to by climbing its parents, so an inner Qt widget such
// as a combo box's line edit resolves to the control around it. Each widget is tested for a
// control before it is tested for being a window, so a form that is itself a window is still
// found.
TControl* ControlOf(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (TControl* c = TControl::FromWidget(w))
            return c;
        // A window of the toolkit's own (a file, print or message dialog) over a form
        // belongs to no control of it: its keys are its own.
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

} // namespace dsk
