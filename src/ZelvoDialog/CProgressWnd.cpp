/*
 * Keeps a topmost window with a text, a bar, a time estimate and a cancel button on screen while a
 * job runs. The job reports through setPos and setText and calls peekAndPump between its steps,
 * which handles waiting events and returns true once the job is to stop. The button and the Escape
 * key both lead to OnCancel, which sets the cancelled flag; a requested program end sets it
 * without a question. Without a QApplication no window is made, so the methods check m_window
 * before they touch a widget.
 */
#include "ZelvoDialog/CProgressWnd.h"

#include "ZelvoDialog/CGradientProgressCtrl.h"
#include "platform/MessageBox.h"
#include "platform/OwnerWindow.h"
#include "platform/ProgramEnd.h"
#include "platform/dialogs/Dialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int TextWidth = 640;
constexpr int Margin = 10;

int captionButtonHeight() { return std::max(18, QApplication::style()->pixelMetric(QStyle::PM_TitleBarButtonSize)); }

// Sees the Escape key anywhere in the program while a job pumps.
class EscapeWatcher : public QObject {
public:
    explicit EscapeWatcher(CProgressWnd& window) : m_window(window) {}
    // Installed on the application, it sees a key press before the receiver does; returning false
    // lets the key go on to its receiver.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            m_window.isCancelAllowed())
            zelvo::platform::runGuarded([this] { m_window.OnCancel(); });
        return false;
    }

private:
    CProgressWnd& m_window;
};

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string cutText(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // Steps back while the first byte cut off is a continuation byte: "æ" is two bytes, so a limit
    // of 1 falls inside it and leaves an empty text.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

} // namespace

CProgressWnd::CProgressWnd(QWidget* parent, const std::string& title, bool smooth) : m_title(title) {
    create(parent, smooth);
}

CProgressWnd::CProgressWnd(QWidget* parent, const std::string& title, bool smooth, const PerformanceCounter& counter)
    : m_title(title), m_stopwatch(counter) {
    create(parent, smooth);
}

CProgressWnd::~CProgressWnd() { DestroyWindow(); }

void CProgressWnd::create(QWidget* parent, bool smooth) {
    (void)smooth;  // the gradient bar paints the same either way
    // Without a GUI (a job run from a tool or a test without one) there is no window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!parent) parent = zelvo::platform::applicationMainWindow();
    // With CustomizeWindowHint only the hints named here apply, so the caption is asked for
    // without a close button.
    auto* window = new QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("progressWindow"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowTitle(QString::fromStdString(m_title));
    window->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    window->setGeometry(0, 0, 390, 130);
    m_window = window;

    m_text = new QLabel(window);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_timeLeft = new QLabel(window);
    m_timeLeft->setObjectName(QStringLiteral("timeLeft"));
    m_timeLeft->setTextFormat(Qt::PlainText);
    m_timeLeft->setWordWrap(false);
    m_bar = new CGradientProgressCtrl(window);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setRange(m_lower, m_upper);
    m_bar->setValue(0);
    // The stops are bar values, not percentages: the bar looks its colours up by value, so cyan
    // belongs to 0 and green to 100 whatever the range is.
    m_bar->setColorStop(RGB(0, 255, 255), 0.0f);
    m_bar->setColorStop(RGB(0, 255, 0), 100.0f);
    m_cancel = new QPushButton(QString::fromStdString(m_cancelText), window);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // The window is the connection's context, so deleting it also ends this connection, whose
    // lambda holds this object.
    QObject::connect(m_cancel, &QPushButton::clicked, window, [this] { zelvo::platform::runGuarded([this] { OnCancel(); }); });
    // Has to come before the centring, which reads the size that layout gives the window; the 390
    // x 130 above is only a start.
    layout();

    // Centred over the owner, shown without taking the focus.
    QRect area;
    // A missing or hidden owner gives nothing to centre on, so the primary screen is used instead.
    if (parent && parent->isVisible())
        area = parent->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
    window->show();
}

void CProgressWnd::layout() {
    if (!m_window) return;
    const QFontMetrics metrics(m_window->font());
    const int textHeight = metrics.height() * m_textLines;
    const int row = captionButtonHeight();
    const int cancelWidth = metrics.horizontalAdvance(QString::fromStdString(m_cancelText + "  ")) + 4 * 2;
    m_text->setGeometry(Margin, Margin, TextWidth, textHeight);
    m_bar->setGeometry(Margin, Margin + textHeight + Margin, TextWidth, row);
    // QRect::bottom() is the last row inside the bar, so 1 is added to reach the first row below
    // it.
    const int bottom = m_bar->geometry().bottom() + 1 + Margin;
    m_cancel->setGeometry(Margin + TextWidth - cancelWidth, bottom, cancelWidth, row);
    m_timeLeft->setGeometry(Margin, bottom, TextWidth - cancelWidth - 20, row);
    // The four margins stand above the text, between text and bar, between bar and button row, and
    // below that row.
    m_window->resize(TextWidth + 2 * Margin, textHeight + 2 * row + 4 * Margin);
    // Cancelling is not allowed when the window is made, and the button stays
    // hidden; the user cancels with Escape.
    if (!m_cancelAllowed) m_cancel->hide();
}

void CProgressWnd::showAgain() {
    if (m_window && !m_window->isVisible()) m_window->show();
}

void CProgressWnd::setRange(int lower, int upper, int step) {
    if (!m_window) return;
    m_bar->setRange(lower, upper);
    m_lower = lower;
    m_upper = upper;
    m_step = step;
}

int CProgressWnd::setPos(int position) {
    if (!m_window) return m_position;
    showAgain();
    m_position = position;
    // Multiplied in 64 bits, as a position above about 21 million times 100 overflows an int. For
    // a range of 0..200, position 50 gives 25.
    const int percent = m_upper > m_lower ? static_cast<int>(static_cast<long long>(position) * 100 / (m_upper - m_lower)) : 0;
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        char caption[TextBufferSize];
        std::snprintf(caption, sizeof caption, "%s [%d%% færdig]", m_title.c_str(), percent);
        m_window->setWindowTitle(QString::fromUtf8(caption));
    }
    const double seconds = m_stopwatch.elapsedSeconds();
    // The estimate is renewed at most every five seconds and assumes an even pace: 30 seconds at
    // 25 percent give a total of 120, so 90 are left, shown as 1 minute and 30 seconds.
    if (seconds - m_lastEstimateTime >= 5.0) {
        m_lastEstimateTime = seconds;
        const long long elapsed = static_cast<long long>(seconds);
        const long long total = percent != 0 ? elapsed * 100 / percent : 0;
        m_timeLeft->setText(QString::fromStdString(formatTimeLeft(total - elapsed)));
    }
    const int previous = m_bar->value();
    // QProgressBar ignores a value outside its range, so a position past the end is clamped to
    // fill the bar. If the change lights another block, the bar repaints within this call, without
    // waiting for peekAndPump.
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
    return previous;
}

std::string CProgressWnd::formatTimeLeft(long long remaining) {
    long long d = remaining / 86400;
    long long rest = remaining - d * 86400;
    long long h = rest / 3600;
    long long m = (rest - h * 3600) / 60;
    long long s = rest - h * 3600 - m * 60;
    // The longer the time, the coarser the text. With days, hours go down to a multiple of 6 and
    // the rest is dropped: 200000 seconds are 2 days, 7 hours and some minutes, shown as "2 dage 6
    // timer tilbage".
    if (d > 0) {
        h = h / 6 * 6;
        m = 0;
        s = 0;
    }
    // With hours, minutes go down to a quarter and seconds are dropped: 5000 seconds are 1:23:20,
    // shown as 1 hour and 15 minutes.
    if (h > 0) {
        m = m / 15 * 15;
        s = 0;
    }
    if (m > 0) s = s / 15 * 15;
    // Below a minute the seconds go down in fives, so 47 is shown as 45.
    if (d == 0 && h == 0 && m == 0) s = s / 5 * 5;
    std::string text;
    if (d > 0) text += std::to_string(d) + " dag" + (d > 1 ? "e" : "");
    if (h > 0) text += " " + std::to_string(h) + " time" + (h > 1 ? "r" : "");
    if (m > 0) text += " " + std::to_string(m) + " minut" + (m > 1 ? "ter" : "");
    if (s > 0) text += " " + std::to_string(s) + " sekund" + (s > 1 ? "er" : "");
    return text + " tilbage";
}

int CProgressWnd::getPos() const { return m_window ? m_bar->value() : m_position; }

void CProgressWnd::setText(const char* format, ...) {
    if (!m_window || !format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The text is formatted twice, first to measure and then to write. The measuring pass uses up
    // its argument list, so it gets a copy.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        // One more than the length, because vsnprintf also writes a closing zero; the second
        // resize takes it off again.
        text.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(needed));
    }
    va_end(args);
    m_text->setText(QString::fromStdString(cutText(text, TextBufferSize - 1)));
}

void CProgressWnd::setCancelQuestion(bool cancelAllowed, const std::string& question) {
    m_cancelAllowed = cancelAllowed;
    m_cancelQuestion = question;
}

void CProgressWnd::OnCancel() {
    // The message box below handles events while it waits, so another Escape or click can arrive
    // here; it must not open a second question.
    if (m_inCancel) return;
    if (m_cancelAllowed) {
        m_inCancel = true;
        // The second button, No, is the default, so a stray Enter lets the job go on.
        const int answer = zelvo::platform::messageBox(m_cancelQuestion, "", MB_YESNO | MB_DEFBUTTON2 | MB_SYSTEMMODAL);
        m_inCancel = false;
        if (answer != IDYES) return;
    }
    cancelled = true;
    // Hidden rather than deleted: this may be running inside the button's own clicked signal, and
    // the job can still call in before it sees the flag.
    if (m_window && m_window->isVisible()) m_window->hide();
    if (QWidget* main = zelvo::platform::applicationMainWindow()) {
        main->raise();
        main->activateWindow();
    }
}

bool CProgressWnd::peekAndPump(bool escapeCancels) {
    if (cancelled) return true;
    // The program is ending and nobody is there to wait for the job (or to
    // answer whether to cancel it): the job ends as Cancel would end it.
    if (zelvo::platform::isProgramEndRequested()) return cancelForProgramEnd();
    // An event handler run by the pump may call back into here; the inner call only reports the
    // flag and leaves the pumping to the outer one.
    if (m_pumping || !QCoreApplication::instance()) return cancelled;
    m_pumping = true;
    EscapeWatcher watcher(*this);
    // The watcher is a local object, so it is taken off again right after the pump, before it goes
    // out of scope.
    if (escapeCancels) qApp->installEventFilter(&watcher);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (escapeCancels) qApp->removeEventFilter(&watcher);
    m_pumping = false;
    // The end of the program may have been requested by one of the events just handled, so it is
    // checked again.
    if (!cancelled && zelvo::platform::isProgramEndRequested()) return cancelForProgramEnd();
    return cancelled;
}

// Unlike OnCancel, this asks nothing and does not bring the main window to the front.
bool CProgressWnd::cancelForProgramEnd() {
    cancelled = true;
    if (m_window && m_window->isVisible()) m_window->hide();
    return true;
}

void CProgressWnd::DestroyWindow() {
    if (!m_window) return;
    QWidget* window = m_window;
    // The pointers are cleared before the delete, so a call that arrives during it finds no
    // window. The labels, bar and button are children of the window and go with it; a second call
    // returns at once.
    m_window = nullptr;
    m_text = nullptr;
    m_bar = nullptr;
    m_cancel = nullptr;
    m_timeLeft = nullptr;
    delete window;
}

bool CProgressWnd::hasWindow() const { return m_window != nullptr; }

QWidget* CProgressWnd::window() const { return m_window; }

std::string CProgressWnd::caption() const { return m_window ? m_window->windowTitle().toStdString() : std::string(); }

std::string CProgressWnd::text() const { return m_window ? m_text->text().toStdString() : std::string(); }

std::string CProgressWnd::timeLeftText() const {
    return m_window ? m_timeLeft->text().toStdString() : std::string();
}
