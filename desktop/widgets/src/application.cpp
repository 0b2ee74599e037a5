// The application over Qt Widgets: its start (palette, font, the layer's event filter),
// its loop, exceptions, message boxes, the cursor, the transcript and the scripted answers,
// timers and the screen.
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "desktop/cp1252.hpp"
#include "desktop/exceptiontext.hpp"
#include "desktop/menus.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/clock.hpp"
#include "plat/msgbox.hpp"
#include "plat/spawn.hpp"
#include "qtbridge.hpp"

namespace dsk {

// Runs the Qt side of the widget layer: starts the toolkit, pumps its events, fires timers and
// shows message boxes and uncaught exceptions. Each pass handles Qt's events, then the due timers,
// then one script step; Run repeats such passes and sleeps between them when no script is active.
// The event filter sees a widget's event before the widget does and hands focus, keys and sizes to
// TLayer. Scripted answers and test hooks are plain globals set ahead of use, and a scripted
// answer serves one question. Application() creates the single instance on demand, so code that
// may run during teardown tests g_app instead.
std::function<void()> g_scriptStep;
// While set, ShowBox opens no window and Run does not sleep between passes.
bool g_scriptActive = false;
std::function<void(const std::string&)> g_scriptFail;
TApplication* g_app = nullptr;

namespace {

std::function<void()> g_beep;
std::function<void(const std::string&)> g_transcript;
std::optional<std::string> g_boxAnswer;
// A flag apart from the answer is needed because an empty optional is itself an answer that can be
// set.
bool g_fileAnswerSet = false;
std::optional<std::string> g_fileAnswer;
// Above zero this overrides the screen's value; 0 lets PixelsPerInch ask Qt.
int g_ppi = 0;
TCursor g_cursor = crDefault;

// The Dutch of the few texts of the toolkit's print dialogs that its own Dutch translation
// leaves in English (texts newer than it) or misspells. Installed after that translation,
// so it is asked first; any other text it leaves to that one.
class DialogDutch : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No file is loaded into the base class, so its own answer would be that it is empty, although
    // translate has texts to give.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static constexpr struct {
            const char *context, *source, *dutch;
        } kWords[] = {
            {"QPrintSettingsOutput", "Double Sided Printing", "Dubbelzijdig afdrukken"},
            {"QPrintSettingsOutput", "Off", "Uit"},
            {"QPrintSettingsOutput", "Long side binding", "Binden langs de lange zijde"},
            {"QPrintSettingsOutput", "Short side binding", "Binden langs de korte zijde"},
            {"QPageSetupWidget", "Page size:", "Papierformaat:"},
        };
        if (!context || !source)
            return {};
        for (const auto& w : kWords)
            if (std::strcmp(context, w.context) == 0 && std::strcmp(source, w.source) == 0)
                return QString::fromUtf8(w.dutch);
        // A null string, unlike a translated one, makes Qt go on to the next installed translator.
        return {};
    }
};

// Focus moves, keys and resizes of every widget pass here first.
class LayerFilter : public QObject {
public:
    // Returning true ends the event here; false lets Qt deliver it to the widget as usual.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Installed on the application, the filter also sees timers and other objects that are no
        // widgets, for which the cast below would be invalid.
        if (!o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::FocusIn:
            // A window's own focus event is passed over; only widgets inside a window report a
            // focus move.
            if (!w->isWindow())
                TLayer::FocusIn(w, static_cast<QFocusEvent*>(e)->reason());
            return false;
        case QEvent::KeyPress: {
            // Qt offers an ignored key to the parents in turn, and each offer passes here. Taking
            // it only at the focus widget handles one press once; when nothing has the focus, the
            // window stands in.
            if (w != QApplication::focusWidget() && !(QApplication::focusWidget() == nullptr && w->isWindow()))
                return false;
            auto* k = static_cast<QKeyEvent*>(e);
            // True from the layer means the key is used up, and the widget does not see it.
            return TLayer::KeyPress(w, k->key(), k->modifiers(), k->text());
        }
        case QEvent::ContextMenu:
            return ContextMenuAt(w, static_cast<QContextMenuEvent*>(e)->globalPos());
        case QEvent::Resize:
            if (TControl* c = TControl::FromWidget(w)) {
                // The widget lays itself out first (a scroll area sizes its viewport), then
                // the control sees the new size.
                o->event(e);
                // Guard keeps an exception from a resize step from passing out through Qt's event
                // delivery.
                Application().Guard([&] { TLayer::Resized(c); });
                // The widget already had the event through the direct call above, so letting it go
                // on would deliver it twice.
                return true;
            }
            // A dialog that grows while shown (the print dialog's options) stays on screen.
            if (w->isVisible() && IsToolkitDialog(w))
                KeepOnScreenLater(w);
            return false;
        case QEvent::Move:
            // A window manager frames and places a window after it shows: with its frame
            // known, the dialog is kept on screen again.
            if (w->isVisible() && IsToolkitDialog(w))
                KeepOnScreenLater(w);
            return false;
        case QEvent::Show:
            // The dialog sizes itself as it shows (a message box does), then it is kept on
            // the screen before it appears there.
            if (IsToolkitDialog(w)) {
                // Calling event directly does not pass this filter again, so there is no
                // recursion; the true below then stops a second delivery.
                o->event(e);
                KeepOnScreen(w);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

LayerFilter* g_filter = nullptr;

// The box's caption and text arrive in UTF-8 (QuorMessageBox converts them).
int ShowBox(const std::string& caption, const std::string& text, unsigned flags)
{
    const std::vector<plat::MessageBoxButton> buttons = plat::message_box_buttons(flags);
    const std::size_t def = plat::message_box_default(flags);
    std::string labels;
    for (const auto& b : buttons)
        labels += (labels.empty() ? "" : "|") + std::string(b.label);
    // The default button's result and label stand unless an answer or a click replaces them, so a
    // run without a window gets the default.
    int result = buttons[def].result;
    std::string answer = buttons[def].label;
    std::string wanted;
    // A scripted answer is used up even when no button matches. Case is ignored: "ok" finds a
    // button labelled "OK". Without a match the transcript shows "?", the script is told, and the
    // default result is returned.
    if (TakeBoxAnswer(wanted)) {
        const auto it =
            std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return SameText(b.label, wanted); });
        Transcribe("box \"" + caption + "\" \"" + text + "\" [" + labels + "] " +
                   (it == buttons.end() ? "?" : it->label));
        if (it == buttons.end()) {
            if (g_scriptFail)
                g_scriptFail("the box \"" + text + "\" has no button " + wanted);
            return result;
        }
        return it->result;
    }
    // A real box would wait for a person, so it opens only when no script is active and there is a
    // display.
    if (!g_scriptActive && !plat::headless()) {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(QString::fromStdString(caption));
        box.setText(QString::fromStdString(text));
        // The mask keeps just the bits that choose the icon; the others were for the buttons and
        // the default.
        switch (flags & 0xF0) {
        case plat::MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case plat::MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case plat::MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case plat::MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        std::vector<QPushButton*> qb;
        for (const auto& b : buttons)
            qb.push_back(box.addButton(QString::fromStdString(b.label), QMessageBox::AcceptRole));
        box.setDefaultButton(qb[def]);
        ExecDialog(box);
        // All buttons have the same role, so the click is recognised by pointer. qb and buttons
        // share their indexes, and if nothing matches the default set above remains.
        for (std::size_t i = 0; i < qb.size(); ++i)
            if (box.clickedButton() == qb[i]) {
                result = buttons[i].result;
                answer = buttons[i].label;
            }
    }
    Transcribe("box \"" + caption + "\" \"" + text + "\" [" + labels + "] " + answer);
    return result;
}

TCursor GetCursorQt()
{
    return g_cursor;
}

// Only crHourGlass changes the pointer on screen; other values are remembered for GetCursorQt and
// leave each widget its own cursor.
void SetCursorQt(TCursor c)
{
    g_cursor = c;
    // Qt stacks override cursors. Emptying the stack first means that setting the hourglass twice
    // still needs only one reset.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (c == crHourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

const TScreenCursorBackend kCursorBackend{&GetCursorQt, &SetCursorQt};

} // namespace

// Hands out the waiting answer once; when none is waiting, label is left untouched and the result
// is false.
bool TakeBoxAnswer(std::string& label)
{
    if (!g_boxAnswer)
        return false;
    label = *g_boxAnswer;
    g_boxAnswer.reset();
    return true;
}

// True with an empty optional differs from false: the first is a scripted answer without a file,
// the second means nothing was scripted.
bool TakeFileAnswer(std::optional<std::string>& answer)
{
    if (!g_fileAnswerSet)
        return false;
    answer = g_fileAnswer;
    g_fileAnswerSet = false;
    return true;
}

// Holds one answer, not a queue: a second call before the next box replaces the first.
void SetNextBoxAnswer(const std::string& label)
{
    g_boxAnswer = label;
}

void SetNextFileAnswer(std::optional<std::string> answer)
{
    g_fileAnswerSet = true;
    g_fileAnswer = std::move(answer);
}

// A recorder replaces the sound entirely; with neither recorder nor toolkit the call does nothing.
void Beep()
{
    if (g_beep)
        g_beep();
    else if (QApplication::instance())
        QApplication::beep();
}

void SetBeepRecorder(std::function<void()> recorder)
{
    g_beep = std::move(recorder);
}

void SetTranscript(std::function<void(const std::string&)> sink)
{
    g_transcript = std::move(sink);
}

void Transcribe(const std::string& line)
{
    if (g_transcript)
        g_transcript(line);
}

// The one list of forms, made on first call. It is returned by reference, so callers change the
// list itself; InputForm searches it from the back.
std::vector<TCustomForm*>& AllForms()
{
    static std::vector<TCustomForm*> forms;
    return forms;
}

// ---------------------------------------------------------------------------------------
// Timers

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    // Application() makes the application if there is none yet. The timer starts enabled, so it
    // counts from its creation: made at clock 5000 with the initial interval of 1000, it is due at
    // 6000.
    Application().m_timers.push_back(this);
    Restart();
}

// Tests g_app rather than calling Application(), which would build a new application just to leave
// its list.
TTimer::~TTimer()
{
    if (g_app) {
        auto& list = g_app->m_timers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TTimer::Restart()
{
    m_due = plat::clock().now_ms() + m_interval;
}

// Setting the same interval does not restart the count. An interval of 0 is kept, but RunTimers
// and the sleep in Run pass over such a timer.
void TTimer::SetInterval(unsigned ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    Restart();
}

// Enabling starts a full interval, so time left from before the timer was disabled is not carried
// over; enabling an enabled timer changes nothing.
void TTimer::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    if (v)
        Restart();
}

void TApplication::RunTimers()
{
    const std::uint64_t now = plat::clock().now_ms();
    // Walks a copy because a handler may create or free timers, which changes m_timers. A timer
    // created during the walk waits for a later pass.
    for (TTimer* t : std::vector<TTimer*>(m_timers)) {
        if (std::find(m_timers.begin(), m_timers.end(), t) == m_timers.end())
            continue; // freed by an earlier timer
        if (!t->m_enabled || t->m_interval == 0 || now < t->m_due)
            continue;
        // Set before the handler runs, so a handler that calls ProcessMessages does not fire again
        // at once. Counting from now drops missed turns: with interval 1000, due 5000 and now
        // 7300, it fires once and is next due at 8300.
        t->m_due = now + t->m_interval;
        // Each handler has its own Guard, so an exception in one is reported and the remaining
        // timers still get their turn.
        Guard([&] {
            if (t->OnTimer)
                t->OnTimer(t);
        });
    }
}

// ---------------------------------------------------------------------------------------
// Screen and application

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}

void SetPixelsPerInchForTests(int ppi)
{
    g_ppi = ppi;
}

int TScreen::PixelsPerInch() const
{
    if (g_ppi > 0)
        return g_ppi;
    if (QApplication::instance() && QApplication::primaryScreen())
        return static_cast<int>(std::lround(QApplication::primaryScreen()->logicalDotsPerInch()));
    return 96;
}

int TScreen::Width() const
{
    return QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry().width() : 0;
}

int TScreen::Height() const
{
    return QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry().height() : 0;
}

std::int16_t TScreen::Cursor() const
{
    return GetScreenCursor();
}

void TScreen::SetCursor(std::int16_t cursor)
{
    SetScreenCursor(cursor);
}

TCustomForm* TScreen::ActiveForm() const
{
    return dynamic_cast<TCustomForm*>(TControl::FromWidget(QApplication::activeWindow()));
}

std::vector<TCustomForm*> TScreen::Forms() const
{
    return AllForms();
}

// Prefers the visible modal form latest in the list, then Qt's active form, then the latest
// visible form. The last step still finds a form when Qt reports no active one.
TCustomForm* InputForm()
{
    for (auto it = AllForms().rbegin(); it != AllForms().rend(); ++it)
        if ((*it)->Modal() && (*it)->Widget()->isVisible())
            return *it;
    if (TCustomForm* f = Screen().ActiveForm())
        return f;
    for (auto it = AllForms().rbegin(); it != AllForms().rend(); ++it)
        if ((*it)->Widget()->isVisible())
            return *it;
    return nullptr;
}

TApplication::TApplication() : TComponent(nullptr)
{
}

TApplication::~TApplication()
{
    // Forms and components go while the application still answers.
    DestroyComponents();
}

void TApplication::Initialize()
{
    // QApplication keeps references to these for its whole life, so they are static rather than
    // locals.
    static int argc = 1;
    static char name[] = "desktop";
    static char* argv[] = {name, nullptr};
    // The toolkit outlives FreeApplication, so a second application skips this block and only sets
    // the palette, font and hooks below again.
    if (!QApplication::instance()) {
        new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        // Run decides when the program ends, by the main form's visibility and Terminate, not by
        // Qt's count of open windows.
        QApplication::setQuitOnLastWindowClosed(false);
        // The toolkit's own dialogs (print, file, message) speak the programs' Dutch.
        auto* dutch = new QTranslator(QApplication::instance());
        if (dutch->load(QStringLiteral("qtbase_nl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(dutch);
        else
            delete dutch;
        QApplication::installTranslator(new DialogDutch(QApplication::instance()));
    }
    QPalette p;
    const struct {
        QPalette::ColorRole role;
        plat::TColor color;
    } roles[] = {
        {QPalette::Window, plat::clBtnFace},
        {QPalette::WindowText, plat::clWindowText},
        {QPalette::Base, plat::clWindow},
        {QPalette::AlternateBase, plat::clBtnFace},
        {QPalette::Text, plat::clWindowText},
        {QPalette::Button, plat::clBtnFace},
        {QPalette::ButtonText, plat::clBtnText},
        {QPalette::Highlight, plat::clHighlight},
        {QPalette::HighlightedText, 0x8000000E},
        {QPalette::Light, plat::clBtnHighlight},
        {QPalette::Midlight, plat::cl3DLight},
        {QPalette::Mid, plat::clBtnShadow},
        {QPalette::Dark, plat::clBtnShadow},
        {QPalette::Shadow, plat::cl3DDkShadow},
        {QPalette::ToolTipBase, plat::clInfoBk},
        {QPalette::ToolTipText, plat::clInfoText},
        {QPalette::PlaceholderText, plat::clGrayText},
    };
    for (const auto& r : roles)
        p.setColor(r.role, ToQColor(r.color));
    // Must follow the loop above: setting a role without a group sets it for disabled widgets too
    // and would overwrite these greys.
    p.setColor(QPalette::Disabled, QPalette::Text, ToQColor(plat::clGrayText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(plat::clGrayText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, ToQColor(plat::clGrayText));
    QApplication::setPalette(p);
    QFont font("Liberation Sans");
    // 8 points on the screen, given in points (as many pixels as the screen's points take):
    // the toolkit's own dialogs derive smaller fonts from its points (a size in pixels has
    // none, and the printer properties' page preview then asked for a size below zero).
    const int pixels = static_cast<int>(std::lround(8.0 * Screen().PixelsPerInch() / 72.0));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // At 96 pixels per inch, 8 points are 10.67 pixels, rounded to 11, which a 96 dpi screen gets
    // back as 8.25 points. At 120 it is 13.33, rounded to 13. Without a usable dpi the pixel size
    // is set directly.
    if (screen && screen->logicalDotsPerInchY() > 0)
        font.setPointSizeF(pixels * 72.0 / screen->logicalDotsPerInchY());
    else
        font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    QApplication::setFont(font);
    // Installed once for the life of the toolkit; a second filter would handle every key and focus
    // move twice.
    if (!g_filter) {
        g_filter = new LayerFilter;
        QApplication::instance()->installEventFilter(g_filter);
    }
    SetQuorMessageShower(&ShowBox);
    SetScreenCursorBackend(&kCursorBackend);
}

const std::string& TApplication::Title() const
{
    return ApplicationTitle();
}

void TApplication::SetTitle(const std::string& title)
{
    SetApplicationTitle(title);
}

bool TApplication::HelpContext(int context)
{
    // Written before the file is checked, so the transcript shows the request even when there is
    // no help to open.
    Transcribe("help " + std::to_string(context));
    if (HelpFile.empty())
        return false;
    return plat::show_help(HelpFile, context);
}

// Does not wait: it handles what is pending and returns. Timers come after events, so a handler
// sees the input that arrived before it.
void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    RunTimers();
    if (g_scriptStep)
        g_scriptStep();
}

void TApplication::Run(TCustomForm* mainForm)
{
    m_mainForm = mainForm;
    if (mainForm && !mainForm->Visible())
        mainForm->Show();
    // Nothing is connected to this timer; its timeout is merely an event that ends the wait at the
    // bottom of the loop.
    QTimer wake;
    wake.setSingleShot(true);
    while (!m_terminated && m_mainForm && m_mainForm->Widget()->isVisible()) {
        ProcessMessages();
        // A script needs its next step at once, and after Terminate no event might come to end a
        // sleep; continue goes back to the loop's test.
        if (g_scriptActive || m_terminated)
            continue;
        // Sleep until an event or the next timer.
        std::uint64_t next = UINT64_MAX;
        for (TTimer* t : m_timers)
            if (t->m_enabled && t->m_interval > 0)
                next = std::min(next, t->m_due);
        if (next != UINT64_MAX) {
            const std::uint64_t now = plat::clock().now_ms();
            // With the next timer due at 6000 and now 5400 it waits 600 ms; an overdue one gives
            // 0. The limit of 1000 has the clock read again at least each second while a timer is
            // pending and keeps the value within int.
            wake.start(static_cast<int>(next > now ? std::min<std::uint64_t>(next - now, 1000) : 0));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// A handler in OnException replaces the box altogether. Otherwise the box goes through ShowBox, so
// a script can answer it and the transcript records it.
void TApplication::HandleException(const std::exception_ptr& e)
{
    if (OnException) {
        OnException(e);
        return;
    }
    try {
        QuorMessageBox(TranslateQuorException(e), qmtError, qmbOK, qmdOK);
    } catch (...) {
        // A box that cannot be shown leaves the text on stderr only.
        std::fprintf(stderr, "%s\n", TranslateQuorException(e).c_str());
    }
}

TApplication& Application()
{
    if (!g_app) {
        // g_app is set before Initialize, so a call to Application() during the set-up finds this
        // object instead of making another. The constructor itself runs while g_app is still null
        // and must not call it.
        g_app = new TApplication;
        g_app->Initialize();
    }
    return *g_app;
}

void FreeApplication()
{
    // g_app stays set during the delete, because the destructors of owned timers still take
    // themselves off its list; it is cleared only afterwards.
    delete g_app;
    g_app = nullptr;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace dsk
