/*
 * Builds a Qt window with its controls from a dialog template and runs it modally or modeless.
 * createWindow makes the window and controls; doModal or create then calls onInitDialog, gives the
 * focus and places the window. Control signals, focus changes and keys come in through a
 * DialogWindow or WindowLink and end in the virtual handlers, mostly by way of sendCommand and
 * onCommand. Handlers run under runGuarded, which catches their exceptions and counts the nesting
 * that decides whether a window is deleted at once or later. Teardown cuts both links before the
 * window goes, so late events find no dialog.
 */
#include "platform/dialogs/Dialog.h"

#include "platform/OwnerWindow.h"
#include "platform/WindowPlacement.h"
#include "platform/dialogs/DateTimePicker.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/ListViewControl.h"
#include "platform/dialogs/UpDownControl.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <stdexcept>

namespace zelvo::platform {

namespace {

UiExceptionReporter& reporter() {
    static UiExceptionReporter current;
    return current;
}

void reportToStderr(const std::exception_ptr& error) {
    std::fprintf(stderr, "exception in a dialog handler: %s\n", uiExceptionText(error).c_str());
}

// The dialogs whose modal loops run, innermost last; only the innermost one gets
// the idle update.
std::vector<Dialog*>& modalStack() {
    static std::vector<Dialog*> stack;
    return stack;
}

// Ids compare by their low 16 bits as a signed value: 65535 masks to 0xFFFF and becomes -1, so a
// control created with either id is found by the other. Lookup and command table must both use
// this, or a handler would miss its control.
short idKey(int id) { return static_cast<short>(id & 0xFFFF); }

bool takesFocus(ControlKind kind) {
    switch (kind) {
    case ControlKind::Static:
    case ControlKind::GroupBox:
    case ControlKind::HorizontalLine:
    case ControlKind::VerticalLine:
    case ControlKind::Frame:
    case ControlKind::Picture:
    case ControlKind::Progress:
    case ControlKind::UpDown:
        return false;
    default:
        return true;
    }
}

// Events that do not count as "something happened" for the idle update: painting,
// timers and Qt's own bookkeeping (as the classic modal loop ignored paint and
// timer messages).
bool isIdleNeutral(QEvent::Type type) {
    switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Timer:
    case QEvent::ZeroTimerEvent:
    case QEvent::LayoutRequest:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::DeferredDelete:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::DynamicPropertyChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
    case QEvent::ToolTip:
    case QEvent::WindowTitleChange:
    case QEvent::Expose:
    case QEvent::PlatformSurface:
    case QEvent::CursorChange:
    case QEvent::ToolTipChange:
    case QEvent::StatusTip:
    case QEvent::ApplicationStateChange:
        return true;
    default:
        return false;
    }
}

class IdleActivityFilter : public QObject {
public:
    // Starts set, so there is one idle update the first time the loop is about to wait.
    bool active = true;
    bool eventFilter(QObject*, QEvent* event) override {
        if (!isIdleNeutral(event->type())) active = true;
        return false;
    }
};

} // namespace

// Hands back the old reporter so that a scope can restore it; nested scopes must therefore end in
// reverse order. An empty reporter brings back the stderr output.
UiExceptionReporter setUiExceptionReporter(UiExceptionReporter newReporter) {
    UiExceptionReporter previous = std::move(reporter());
    reporter() = std::move(newReporter);
    return previous;
}

ScopedUiExceptionReporter::ScopedUiExceptionReporter(UiExceptionReporter reporter)
    : m_previous(setUiExceptionReporter(std::move(reporter))) {}

ScopedUiExceptionReporter::~ScopedUiExceptionReporter() { setUiExceptionReporter(std::move(m_previous)); }

// Rethrows to recover the exception's type. The pointer must hold an exception: rethrowing a null
// one is undefined.
std::string uiExceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

namespace {
// How many handlers are running; a window is not deleted under a running handler.
int g_handlerDepth = 0;

struct DepthGuard {
    DepthGuard() { ++g_handlerDepth; }
    ~DepthGuard() { --g_handlerDepth; }
};

// Under a running handler the call stack may still be inside this window's event code, so deletion
// waits for the event loop and the window is hidden meanwhile. Callers cut the window's links
// first, or its destructor would call windowDestroyed on the dialog.
void disposeWindow(QWidget* window) {
    if (g_handlerDepth > 0) {
        window->hide();
        window->deleteLater();
    } else {
        delete window;
    }
}
} // namespace

// An exception must not travel through Qt's event dispatch, so it stops here. A result the action
// passes out through a captured variable keeps its initial value on a throw; createWindow relies
// on that to treat a throwing onCreate as a refusal.
void runGuarded(const std::function<void()>& action) {
    // Declared outside the try, so the reporter also runs at a raised depth and a window it closes
    // is deleted later.
    DepthGuard depth;
    try {
        action();
    } catch (...) {
        reportUiException(std::current_exception());
    }
}

// A reporter that throws is caught as well: the error it was given goes to stderr and its own
// exception is dropped.
void reportUiException(const std::exception_ptr& error) {
    if (reporter()) {
        try {
            reporter()(error);
        } catch (...) {
            reportToStderr(error);
        }
    } else {
        reportToStderr(error);
    }
}

// ---------------------------------------------------------------------------
// The Qt window of a dialog.

class DialogWindow : public QDialog {
public:
    DialogWindow(Dialog* owner, QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags), m_owner(owner) {}
    // m_owner is still set when Qt deletes the window itself, for example together with its
    // parent. The dialog is then told while the controls still exist, since the base class deletes
    // them afterwards.
    ~DialogWindow() override {
        if (m_owner) m_owner->windowDestroyed();
        m_owner = nullptr;
    }

    Dialog* owner() const { return m_owner; }
    void detach() { m_owner = nullptr; }
    void finish(int result) { QDialog::done(result); }

    // Qt calls this for the close button too, so closing the window becomes an IDCANCEL command,
    // and the window stays open unless a handler ends the dialog.
    void reject() override {
        if (m_owner) m_owner->sendCommand(IDCANCEL, Notify::Clicked);
    }
    void accept() override {
        if (m_owner) m_owner->sendCommand(IDOK, Notify::Clicked);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!m_owner) return QWidget::keyPressEvent(event);
        QWidget* focus = QApplication::focusWidget();
        // Keys typed in a control were already offered to onPreTranslateKey by WindowLink before
        // they bubble up to here; this covers the window itself having the focus, or no widget
        // having it.
        if (!focus || focus == this) {
            bool swallowed = false;
            m_owner->guarded([&] { swallowed = m_owner->onPreTranslateKey(this, *event); });
            // The handler may have closed the dialog.
            if (swallowed || !m_owner) return;
        }
        m_owner->handleKey(*event);
        // QWidget's handler, not QDialog's, which would apply its own meaning of Enter and Escape
        // on top of handleKey.
        if (!event->isAccepted()) QWidget::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        if (m_owner && !(windowState() & Qt::WindowMinimized))
            m_owner->dispatchSize(windowState() & Qt::WindowMaximized ? SizeType::Maximized : SizeType::Restored,
                                  width(), height(), false);
    }
    // Reports the changes into and out of the minimised state. They are forced because a restored
    // window usually has the size it had before, which dispatchSize would drop. Going from normal
    // to maximised is left to resizeEvent.
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (!m_owner || event->type() != QEvent::WindowStateChange) return;
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
        const bool minimized = windowState() & Qt::WindowMinimized;
        if (minimized && !wasMinimized)
            m_owner->dispatchSize(SizeType::Minimized, 0, 0, true);
        else if (!minimized && wasMinimized)
            m_owner->dispatchSize(windowState() & Qt::WindowMaximized ? SizeType::Maximized : SizeType::Restored,
                                  width(), height(), true);
    }
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        if (!m_owner) return;
        QPainter painter(this);
        m_owner->guarded([&] { m_owner->onPaint(painter); });
    }

private:
    Dialog* m_owner;
};

// The window's link back to its dialog object. A window closed inside a handler
// is deleted later, and until then its controls still get events (a focus-out
// when the next dialog opens), their signals and its timers still fire; all of
// them reach the dialog through this link only, and the dialog cuts it when it
// lets go of the window (it may be gone by then). The link is also the context
// of those connections, so they die with the window.
//
// As the controls' event filter it gives the focus notifications, the key
// pre-translation of the dialogs above the control, and the edit styles Qt has
// no switch for.
class WindowLink : public QObject {
public:
    explicit WindowLink(Dialog* owner, QObject* parent) : QObject(parent), m_owner(owner) {}

    Dialog* owner() const { return m_owner; }
    void detach() { m_owner = nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !m_owner) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            m_owner->sendCommand(controlId(widget), Notify::SetFocus);
            return false;
        case QEvent::FocusOut:
            m_owner->sendCommand(controlId(widget), Notify::KillFocus);
            return false;
        case QEvent::KeyPress:
            return keyPress(widget, *static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool keyPress(QWidget* widget, QKeyEvent& event) {
        // Offers the key to the innermost dialog first and then outwards along the parent windows
        // until one swallows it. If a handler closes its dialog, window() is null and the walk
        // ends; m_owner may then be null too, hence the test before handleKey below.
        for (Dialog* dialog = m_owner; dialog;) {
            bool swallowed = false;
            dialog->guarded([&] { swallowed = dialog->onPreTranslateKey(widget, event); });
            if (swallowed) return true;
            QWidget* window = dialog->window();
            dialog = window ? Dialog::fromWidget(window->parentWidget()) : nullptr;
        }
        const unsigned style = widget->property("zelvoStyle").toUInt();
        const QString text = event.text();
        // Keys without visible text are let through: 5 passes, a is eaten, and Backspace or an
        // arrow key passes because its text is a control character or empty.
        if ((style & ControlStyle::Number) && !text.isEmpty() && text.at(0).isPrint()) {
            for (const QChar c : text)
                if (!c.isDigit()) return true;
        }
        if ((style & (ControlStyle::Uppercase | ControlStyle::Lowercase)) && !text.isEmpty()) {
            const QString converted = (style & ControlStyle::Uppercase) ? text.toUpper() : text.toLower();
            if (converted != text) {
                // The converted text travels in a copy and the first event is eaten: typing a in
                // an upper-case edit sends A. The copy runs through this filter again,
                // pre-translation included, and gets past this step because A converts to itself.
                QKeyEvent copy(event.type(), event.key(), event.modifiers(), converted, event.isAutoRepeat(),
                               static_cast<ushort>(event.count()));
                QCoreApplication::sendEvent(widget, &copy);
                return true;
            }
        }
        auto* plain = qobject_cast<QPlainTextEdit*>(widget);
        if (plain && !(style & ControlStyle::WantReturn) &&
            (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)) {
            // Enter belongs to the dialog's default button; Ctrl+Enter breaks the line.
            if (event.modifiers() & Qt::ControlModifier) {
                if (!plain->isReadOnly()) plain->insertPlainText(QStringLiteral("\n"));
            } else if (m_owner) {
                m_owner->handleKey(event);
            }
            return true;
        }
        return false;
    }

    Dialog* m_owner;
};

// ---------------------------------------------------------------------------

Dialog::Dialog(const DialogResource& dialogTemplate, QWidget* parent) : m_resource(dialogTemplate), m_parent(parent) {}

Dialog::~Dialog() {
    // Whatever the window still gets until it is deleted must not reach this object.
    std::erase(modalStack(), this);
    if (m_window) {
        DialogWindow* window = m_window;
        // Needs m_window, so it comes before the reset. onDestroy is not called on this path, as
        // the derived part of the object is already gone; a dialog that relies on it must call
        // destroyWindow earlier.
        cutWindowLinks();
        m_window = nullptr;
        disposeWindow(window);
    }
}

// Stops at the nearest dialog window: if its dialog has let go of it the answer is null, even when
// another dialog lies further up. DialogWindow has no Q_OBJECT, which qobject_cast would need,
// hence the dynamic_cast.
Dialog* Dialog::fromWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* window = dynamic_cast<const DialogWindow*>(w)) return window->owner();
    return nullptr;
}

bool Dialog::hasWindow() const { return m_window != nullptr; }

QDialog* Dialog::window() const { return m_window.data(); }

QRect Dialog::mapDialogRect(int x, int y, int cx, int cy) const { return dialogUnitsToPixels(m_units, x, y, cx, cy); }

void Dialog::guarded(const std::function<void()>& action) { runGuarded(action); }

// Leaves the window hidden for the caller to initialise, place and show. False when a window
// already exists, when there is no QApplication, or when onCreate refuses or throws.
bool Dialog::createWindow(QWidget* parent, bool modal) {
    if (m_window) return false;
    // Windows need the GUI application object; without one there is no window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const unsigned style = m_resource.style;
    const bool child = (style & DialogStyle::Child) && !modal;
    Qt::WindowFlags flags;
    if (child) {
        flags = Qt::Widget;
    } else {
        flags = Qt::Dialog | Qt::CustomizeWindowHint;
        if (style & DialogStyle::NoCaption) {
            flags |= Qt::FramelessWindowHint;
        } else {
            flags |= Qt::WindowTitleHint;
            if (!(style & DialogStyle::NoSysMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        if (style & DialogStyle::ToolWindow) flags |= Qt::Tool;
        // A modal window under a window of the program that stays on top
        // could be neither read nor answered.
        if ((style & DialogStyle::TopMost) || (modal && shownWindowStaysOnTop())) flags |= Qt::WindowStaysOnTopHint;
    }
    m_result = 0;
    m_lastWidth = m_lastHeight = -1;
    // A window made without a parent is owned as the program's windows have
    // always been: a modal one by the window it interrupts, a modeless one by the
    // main window. A window manager keeps it above its owner.
    QWidget* owner = parent;
    if (!owner && !child) owner = modal ? modalOwnerWindow() : applicationMainWindow();
    m_window = new DialogWindow(this, owner, flags);
    m_link = new WindowLink(this, m_window);
    // QDialog makes itself a window unless told otherwise afterwards.
    if (child) m_window->setWindowFlags(Qt::Widget);
    m_window->setObjectName(QStringLiteral("dialog_%1").arg(m_resource.id));
    m_window->setSizeGripEnabled(false);
    // The font comes before the size: the base units are derived from it, and mapDialogRect
    // converts with m_units here and for each control.
    const QFont font = dialogFont(m_resource.fontName, m_resource.fontPointSize);
    m_window->setFont(font);
    m_units = baseUnitsOf(font);
    m_window->setWindowTitle(QString::fromStdString(m_resource.caption));
    const QSize size = mapDialogRect(0, 0, m_resource.cx, m_resource.cy).size();
    m_window->resize(size);
    if (!child && !(style & DialogStyle::Resizable)) m_window->setFixedSize(size);

    bool created = false;
    // Runs before any control exists, so item() finds nothing in onCreate.
    guarded([&] { created = onCreate(); });
    if (!created) {
        destroyWindow();
        return false;
    }
    // A control with ControlStyle::Group starts a radio group that lasts until the next such
    // control: flags set, clear, clear, set, clear give groups 1, 1, 1, 2, 2. Radio buttons before
    // the first flag share group 0.
    int group = 0;
    for (const ControlResource& control : m_resource.controls) {
        if (control.style & ControlStyle::Group) ++group;
        createControl(control, group);
    }
    applyTabOrder();
    // Comes once the controls exist, so onSize can lay them out. It also records the size, so the
    // resize event Qt sends at the first show is dropped as a repeat.
    dispatchSize(SizeType::Restored, size.width(), size.height(), true);
    return true;
}

// A factory may supply the widget; without one, or when it returns null, the template's kind
// decides. The signals are connected last, so setting the template's text reports no change
// through them.
QWidget* Dialog::createControl(const ControlResource& control, int groupIndex) {
    QWidget* parent = m_window;
    QWidget* widget = nullptr;
    if (auto factory = m_factories.find(control.id); factory != m_factories.end() && factory->second)
        widget = factory->second(parent, control);
    const unsigned style = control.style;
    if (!widget) {
        switch (control.kind) {
        case ControlKind::Static:
            widget = new StaticText(parent, style);
            break;
        case ControlKind::Edit:
            if (style & ControlStyle::Multiline)
                widget = new QPlainTextEdit(parent);
            else
                widget = new QLineEdit(parent);
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            widget = (style & ControlStyle::OwnerDraw) ? new OwnerDrawButton(parent) : new QPushButton(parent);
            break;
        case ControlKind::CheckBox:
            widget = (style & ControlStyle::PushLike) ? static_cast<QWidget*>(new QPushButton(parent))
                                                      : new QCheckBox(parent);
            break;
        case ControlKind::ThreeState:
            widget = new ThreeStateCheckBox(parent);
            break;
        case ControlKind::RadioButton:
            widget = new QRadioButton(parent);
            break;
        case ControlKind::GroupBox:
            widget = new QGroupBox(parent);
            break;
        case ControlKind::ListBox:
            widget = (style & ControlStyle::OwnerDraw) ? new OwnerDrawListBox(parent) : new QListWidget(parent);
            break;
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            widget = (style & ControlStyle::OwnerDraw) ? new OwnerDrawComboBox(parent) : new QComboBox(parent);
            break;
        case ControlKind::ListView:
            widget = new ListViewControl(parent, style);
            break;
        case ControlKind::UpDown:
            widget = new UpDownControl(parent, style);
            break;
        case ControlKind::Progress:
            widget = new QProgressBar(parent);
            break;
        case ControlKind::Tab:
            widget = new QTabBar(parent);
            break;
        case ControlKind::Slider:
            widget = new QSlider(control.cx >= control.cy ? Qt::Horizontal : Qt::Vertical, parent);
            break;
        case ControlKind::HorizontalLine:
        case ControlKind::VerticalLine:
        case ControlKind::Frame: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(control.kind == ControlKind::HorizontalLine ? QFrame::HLine
                                 : control.kind == ControlKind::VerticalLine ? QFrame::VLine
                                                                             : QFrame::Box);
            frame->setFrameShadow(QFrame::Sunken);
            widget = frame;
            break;
        }
        case ControlKind::Picture:
            widget = new QLabel(parent);
            break;
        case ControlKind::Custom:
            widget = new QWidget(parent);
            break;
        case ControlKind::TimePicker:
        case ControlKind::DatePicker:
            widget = createDateTimePicker(parent, control.kind == ControlKind::DatePicker, style);
            break;
        }
    }
    if (widget->parentWidget() != parent) widget->setParent(parent);
    setControlId(widget, control.id);
    widget->setObjectName(QStringLiteral("ctl_%1").arg(control.id));
    widget->setProperty("zelvoStyle", style);
    widget->setProperty("zelvoKind", static_cast<int>(control.kind));

    QRect rect = mapDialogRect(control.x, control.y, control.cx, control.cy);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Must come before the event filter and the connections: a combo box has a line edit only
        // while it is editable.
        combo->setEditable(control.kind == ControlKind::ComboBox);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The template height includes the dropped list; the closed box is one line.
        rect.setHeight(std::min(rect.height(), combo->sizeHint().height()));
    }
    if (control.kind == ControlKind::HorizontalLine) rect.setHeight(std::max(rect.height(), 2));
    if (control.kind == ControlKind::VerticalLine) rect.setWidth(std::max(rect.width(), 2));
    widget->setGeometry(rect);

    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        modifyControlStyle(edit, 0, 0);
        if (style & ControlStyle::Right) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (style & ControlStyle::Center) edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        text->setReadOnly(style & ControlStyle::ReadOnly);
        text->setLineWrapMode((style & ControlStyle::AutoHScroll) ? QPlainTextEdit::NoWrap
                                                                  : QPlainTextEdit::WidgetWidth);
        text->setVerticalScrollBarPolicy((style & ControlStyle::VScroll) ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAsNeeded);
        text->setTabChangesFocus(true);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // Qt makes push buttons in a QDialog auto-default, which would move the default mark with
        // the focus. Here it stays on the button the template names, which is the one handleKey
        // looks for.
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefPushButton);
        if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::ThreeState) button->setCheckable(true);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setTristate(control.kind == ControlKind::ThreeState);
    } else if (auto* groupBox = qobject_cast<QGroupBox*>(widget)) {
        // Controls that appear inside a group box are its siblings, not its children, so the box
        // must neither take their clicks nor cover them; lower() further down does the second
        // part.
        groupBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        list->setSelectionMode((style & ControlStyle::ExtendedSel) ? QAbstractItemView::ExtendedSelection
                               : (style & ControlStyle::MultiSel) ? QAbstractItemView::MultiSelection
                                                                  : QAbstractItemView::SingleSelection);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
    } else if (auto* progress = qobject_cast<QProgressBar*>(widget)) {
        progress->setRange(0, 100);
        progress->setValue(0);
        progress->setTextVisible(false);
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && !dynamic_cast<StaticText*>(widget)) {
        label->setAlignment((style & ControlStyle::Center) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    }
    if (auto* upDown = dynamic_cast<UpDownControl*>(widget); upDown && (style & ControlStyle::AutoBuddy)) {
        // The new up-down is not in m_controls yet, so searching from the back finds the last
        // control created before it that still exists.
        for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
            if (*it) {
                upDown->setBuddy(*it);
                break;
            }
    }
    if (!control.text.empty()) setWindowText(widget, control.text);

    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        // The radio buttons share the window as parent, and Qt alone would make them one exclusive
        // set; a QButtonGroup for each group index keeps the template's groups independent.
        QObject*& group = m_radioGroups[groupIndex];
        if (!group) {
            auto* buttons = new QButtonGroup(m_window);
            buttons->setExclusive(true);
            group = buttons;
        }
        static_cast<QButtonGroup*>(group)->addButton(radio);
    }

    if (takesFocus(control.kind) || (style & ControlStyle::TabStop))
        widget->setFocusPolicy((style & ControlStyle::NoTabStop) ? Qt::ClickFocus : Qt::StrongFocus);
    else
        widget->setFocusPolicy(Qt::NoFocus);

    widget->setEnabled(!(style & ControlStyle::Disabled));
    widget->setVisible(!(style & ControlStyle::Hidden));
    if (qobject_cast<QGroupBox*>(widget)) widget->lower();

    widget->installEventFilter(m_link);
    // In an editable combo box the inner line edit gets the keys, so it is watched as well.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(m_link);

    // m_controls and m_controlIds are parallel: an index must mean the same control in both, so
    // they grow and are cleared together.
    m_controls.emplace_back(widget);
    m_controlIds.push_back(control.id);
    connectControl(widget, control);
    return widget;
}

// Chooses signals by widget class, not by template kind, so a factory's widget is connected too if
// it derives from one of these classes. Other classes get no connection here.
void Dialog::connectControl(QWidget* widget, const ControlResource& control) {
    if (reportsOwnChanges(widget)) return;
    WindowLink* link = m_link;
    const int id = control.id;
    // The closure holds the link, not this, and asks it for the owner at each signal; once the
    // dialog has let go of the window the owner is null and the signal is dropped.
    const auto command = [link, id](Notify code) {
        return [link, id, code] {
            if (Dialog* owner = link->owner()) owner->sendCommand(id, code);
        };
    };
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, link, command(Notify::Clicked));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(edit, &QLineEdit::textChanged, link, command(Notify::Change));
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(text, &QPlainTextEdit::textChanged, link, command(Notify::Change));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // activated and textEdited report the user's action alone; currentIndexChanged and
        // textChanged would also fire for values set by the program.
        QObject::connect(combo, &QComboBox::activated, link, command(Notify::SelChange));
        if (combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, link, command(Notify::EditChange));
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, link, command(Notify::SelChange));
        QObject::connect(list, &QListWidget::itemDoubleClicked, link, command(Notify::DblClk));
        QObject::connect(list, &QWidget::customContextMenuRequested, link, command(Notify::RightClick));
    } else if (auto* view = dynamic_cast<ListViewControl*>(widget)) {
        QObject::connect(view, &QTreeWidget::itemSelectionChanged, link, command(Notify::SelChange));
        QObject::connect(view, &QTreeWidget::itemDoubleClicked, link, command(Notify::DblClk));
        QObject::connect(view, &QWidget::customContextMenuRequested, link, command(Notify::RightClick));
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        // currentChanged, like valueChanged and dateTimeChanged below, also fires when the program
        // sets the value. Code that sets one must block the signals, as setPickerDateTime does, or
        // the dialog sees a user's change.
        QObject::connect(tabs, &QTabBar::currentChanged, link, command(Notify::SelChange));
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        QObject::connect(slider, &QSlider::valueChanged, link, command(Notify::Scroll));
    } else if (auto* picker = qobject_cast<QDateTimeEdit*>(widget)) {
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, link, command(Notify::Change));
    }
}

void Dialog::applyTabOrder() {
    std::vector<QWidget*> order;
    for (const auto& control : m_controls)
        if (control && control->focusPolicy() != Qt::NoFocus) order.push_back(control);
    setTabOrder(order);
}

// Reads the order back from Qt's focus chain, a ring through the window's widgets, so the walk
// ends on returning to the window. Widgets that Tab skips or that have no control id are left out.
std::vector<QWidget*> Dialog::tabOrder() const {
    std::vector<QWidget*> order;
    if (!m_window) return order;
    QWidget* start = m_window;
    QWidget* w = start->nextInFocusChain();
    while (w && w != start) {
        if ((w->focusPolicy() & Qt::TabFocus) && m_window->isAncestorOf(w) && controlId(w) != 0)
            order.push_back(w);
        w = w->nextInFocusChain();
    }
    return order;
}

// Links neighbours from front to back: A, B, C becomes A-B, then B-C. The direction matters
// because Qt moves the second widget behind the first, so each pair builds on the one before. A
// null entry leaves a gap in the links.
void Dialog::setTabOrder(const std::vector<QWidget*>& order) {
    for (std::size_t i = 1; i < order.size(); ++i)
        if (order[i - 1] && order[i]) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Runs before the window is shown, when isVisible() is still false for the controls; isHidden()
// tells which ones were hidden on purpose. With no candidate the focus is left alone.
void Dialog::focusFirstControl() {
    for (QWidget* control : tabOrder())
        if (control->isEnabled() && !control->isHidden()) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// The new control goes behind the last existing one that can take the focus. createControl has
// already put it in m_controls, so the search has to skip it.
QWidget* Dialog::addControl(const ControlResource& control) {
    if (!m_window) return nullptr;
    const int group = static_cast<int>(m_radioGroups.size()) + ((control.style & ControlStyle::Group) ? 1 : 0);
    QWidget* widget = createControl(control, group);
    QWidget* last = nullptr;
    for (const auto& existing : m_controls)
        if (existing && existing != widget && existing->focusPolicy() != Qt::NoFocus) last = existing;
    if (last && widget->focusPolicy() != Qt::NoFocus) QWidget::setTabOrder(last, widget);
    return widget;
}

// Where ids repeat, the earliest created control that still exists is found; a control deleted
// meanwhile leaves a null entry, which is skipped.
QWidget* Dialog::item(int id) const {
    const short key = idKey(id);
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (idKey(m_controlIds[i]) == key && m_controls[i]) return m_controls[i];
    return nullptr;
}

// Takes effect for controls created afterwards, so set it before doModal or create.
void Dialog::setControlFactory(int id, ControlFactory factory) { m_factories[id] = std::move(factory); }

// Returns what endDialog was given, or -1 when a window already exists or none could be made. If
// the window goes away without endDialog, the result is the 0 set below.
int Dialog::doModal() {
    if (m_window) return -1;
    if (!createWindow(m_parent, true)) return -1;
    // Set before onInitDialog, so that endDialog called from there takes the modal path and clears
    // it; exec is then skipped and the result returned at once.
    m_modalRunning = true;
    m_result = 0;
    modalStack().push_back(this);
    bool initialised = false;
    guarded([&] { initialised = onInitDialog(); });
    if (initialised && m_window) focusFirstControl();
    placeUnplacedWindow();

    ScriptedDialogs* script = ScriptedDialogs::current();
    std::size_t run = 0;
    if (script && m_window) run = script->beginRun(*this);

    IdleActivityFilter activity;
    QMetaObject::Connection idleConnection;
    if (m_modalRunning && m_window) {
        qApp->installEventFilter(&activity);
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            idleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_window, [this, &activity] {
                if (!activity.active || modalStack().empty() || modalStack().back() != this) return;
                // Cleared before the call, so activity caused by onKickIdle itself asks for
                // another round.
                activity.active = false;
                kickIdle();
            });
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->exec();
    }
    // The connection refers to the local filter, and its context window can outlive this call when
    // deletion is deferred, so it is cut here.
    QObject::disconnect(idleConnection);
    qApp->removeEventFilter(&activity);
    m_modalRunning = false;
    std::erase(modalStack(), this);
    // Copied before destroyWindow, whose onDestroy handler could still change m_result through
    // endDialog.
    const int result = m_result;
    if (script) script->endRun(run, result);
    destroyWindow();
    return result;
}

// Modeless counterpart of doModal. A given parent replaces the constructor's; null keeps that one.
// Without DialogStyle::Visible the window stays hidden until the caller shows it. If onInitDialog
// destroys the window, the result is false.
bool Dialog::create(QWidget* parent) {
    if (m_window) return false;
    if (parent) m_parent = parent;
    if (!createWindow(m_parent, false)) return false;
    bool initialised = false;
    guarded([&] { initialised = onInitDialog(); });
    if (!m_window) return false;
    if (initialised) focusFirstControl();
    placeUnplacedWindow();
    if (m_resource.style & DialogStyle::Visible) m_window->show();
    return true;
}

// Hides the window but does not destroy it: doModal does that once exec has returned, and a
// modeless window stays until destroyWindow or the destructor. m_modalRunning is cleared first, so
// a second call does not finish the dialog again.
void Dialog::endDialog(int result) {
    m_result = result;
    if (!m_window) return;
    if (m_modalRunning) {
        m_modalRunning = false;
        m_window->finish(result);
    } else {
        m_window->hide();
    }
}

// onDestroy runs first, while controls and timers can still be used. m_destroying stops a second
// entry from inside it and tells windowDestroyed that the handler has already run.
void Dialog::destroyWindow() {
    if (!m_window || m_destroying) return;
    m_destroying = true;
    guarded([&] { onDestroy(); });
    DialogWindow* window = m_window;
    windowDestroyed();
    // Inside a handler the window is only deleted later; it no longer reaches this object.
    if (window) disposeWindow(window);
    m_destroying = false;
}

// Resets the state tied to the window. It is called by destroyWindow and by the destructor of a
// window that Qt deletes itself; in the second case onDestroy has not run yet and is called here.
void Dialog::windowDestroyed() {
    if (!m_destroying) {
        m_destroying = true;
        guarded([&] { onDestroy(); });
    }
    cutWindowLinks();
    m_window = nullptr;
    m_controls.clear();
    m_controlIds.clear();
    m_timers.clear();
    m_radioGroups.clear();
    m_lastWidth = m_lastHeight = -1;
    // Takes the dialog off the stack now rather than when exec returns, so the dialog below it
    // counts as innermost again.
    if (m_modalRunning) {
        m_modalRunning = false;
        std::erase(modalStack(), this);
    }
    m_destroying = false;
}

void Dialog::cutWindowLinks() {
    if (m_window) m_window->detach();
    if (m_link) m_link->detach();
    m_link = nullptr;
    // The timers die with the window, not when it is finally deleted.
    for (auto& [id, timer] : m_timers)
        if (timer) timer->stop();
}

// After 300 by 200 was sent at creation, an unforced 300 by 200 is dropped and 320 by 200 goes
// through. Minimising does not store its 0 by 0, so the last real size is kept for the comparison.
void Dialog::dispatchSize(SizeType type, int width, int height, bool force) {
    if (!force && type != SizeType::Minimized && width == m_lastWidth && height == m_lastHeight) return;
    if (type != SizeType::Minimized) {
        m_lastWidth = width;
        m_lastHeight = height;
    }
    guarded([&] { onSize(type, width, height); });
}

// Accepts Escape and Enter even when nothing comes of them, so they do not travel on; other keys
// are marked ignored for the caller to pass up. Escape counts without modifiers, Enter with any.
void Dialog::handleKey(QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) {
        event.accept();
        sendCommand(IDCANCEL, Notify::Clicked);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event.accept();
        if (!m_window) return;
        // A focused push button takes Enter in place of the default button, and a disabled one
        // absorbs it. The owner test leaves out buttons of a child dialog embedded in this window.
        if (auto* focused = qobject_cast<QPushButton*>(m_window->focusWidget());
            focused && Dialog::fromWidget(focused) == this && controlId(focused) != 0) {
            if (focused->isEnabled()) focused->click();
            return;
        }
        int defaultId = IDOK;
        for (const ControlResource& control : m_resource.controls)
            if (control.kind == ControlKind::DefPushButton) {
                defaultId = control.id;
                break;
            }
        QWidget* button = item(defaultId);
        // Without such a button the command is sent all the same, so Enter works in a dialog that
        // has no OK button; a disabled or hidden button blocks it.
        if (!button)
            sendCommand(defaultId, Notify::Clicked);
        else if (button->isEnabled() && button->isVisible())
            sendCommand(defaultId, Notify::Clicked);
        return;
    }
    event.ignore();
}

void Dialog::connectCommand(int id, Notify code, Handler handler) {
    m_commands.emplace(std::make_pair(static_cast<int>(idKey(id)), static_cast<int>(code)), std::move(handler));
}

// A handler that throws also keeps the remaining handlers for this command from running.
void Dialog::sendCommand(int id, Notify code) {
    guarded([&] { onCommand(id, code); });
}

bool Dialog::onCommand(int id, Notify code) {
    const auto range = m_commands.equal_range(std::make_pair(static_cast<int>(idKey(id)), static_cast<int>(code)));
    if (range.first != range.second) {
        // Copies: a handler may add handlers.
        std::vector<Handler> handlers;
        for (auto it = range.first; it != range.second; ++it) handlers.push_back(it->second);
        for (const Handler& handler : handlers) handler();
        return true;
    }
    // Reached when no handler is registered for this id and code, so a registered one replaces
    // onOK or onCancel.
    if (code == Notify::Clicked && id == IDOK) {
        onOK();
        return true;
    }
    if (code == Notify::Clicked && id == IDCANCEL) {
        onCancel();
        return true;
    }
    return false;
}

// The QTimer for an id is made and connected once; a later call restarts it with the new interval.
// It repeats until killTimer. A negative time becomes 0, which fires whenever the event loop has
// nothing else to do.
void Dialog::setTimer(int id, int milliseconds) {
    if (!m_window) return;
    QPointer<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(m_window);
        WindowLink* link = m_link;
        QObject::connect(timer, &QTimer::timeout, link, [link, id] {
            if (Dialog* owner = link->owner()) owner->guarded([&] { owner->onTimer(id); });
        });
    }
    timer->start(std::max(0, milliseconds));
}

void Dialog::killTimer(int id) {
    const auto found = m_timers.find(id);
    if (found == m_timers.end()) return;
    if (found->second) {
        found->second->stop();
        // killTimer may be called from onTimer while this timer's signal is still being delivered,
        // so the timer is not deleted on the spot.
        found->second->deleteLater();
    }
    m_timers.erase(found);
}

void Dialog::kickIdle() {
    guarded([&] { onKickIdle(); });
}

void Dialog::drawItem(DrawItemInfo& info) {
    guarded([&] { onDrawItem(info); });
}

std::string Dialog::itemText(int id) const { return windowText(item(id)); }

bool Dialog::setItemText(int id, const std::string& text) { return setWindowText(item(id), text); }

// Skips leading blanks, allows a sign if isSigned, then wants digits up to the end: a text of two
// blanks and -12 gives -12, while 12a, an empty text or a lone minus gives 0. Since 0 is also a
// valid value, ok is what tells failure.
int Dialog::itemInt(int id, bool* ok, bool isSigned) const {
    if (ok) *ok = false;
    QWidget* control = item(id);
    if (!control) return 0;
    const std::string text = windowText(control);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (isSigned && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        // Tested at each digit, so a long number leaves the loop before value can overflow:
        // 4294967295 passes, 4294967296 fails.
        if (value > 4294967295LL) return 0;
    }
    if (negative) value = -value;
    // Tested after the sign is applied: -2147483648 is accepted, 2147483648 is not.
    if (isSigned && (value < -2147483648LL || value > 2147483647LL)) return 0;
    if (ok) *ok = true;
    // Unsigned values above 2147483647 come back as negative ints, 4294967295 as -1; the caller
    // converts them to unsigned.
    return isSigned ? static_cast<int>(value) : static_cast<int>(static_cast<unsigned>(value));
}

bool Dialog::setItemInt(int id, int value) { return setItemText(id, std::to_string(value)); }

int Dialog::buttonCheck(int id) const { return zelvo::platform::buttonCheck(item(id)); }

bool Dialog::setButtonCheck(int id, int state) { return zelvo::platform::setButtonCheck(item(id), state); }

// Passes 1 to the control whose id is checked and 0 to the others in the range: for 10, 12 and 11,
// control 11 gets 1 while 10 and 12 get 0. Ids are compared in full here, not through idKey.
void Dialog::checkRadioButton(int first, int last, int checked) {
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const int id = m_controlIds[i];
        if (id >= first && id <= last && m_controls[i])
            zelvo::platform::setButtonCheck(m_controls[i], id == checked ? 1 : 0);
    }
}

int Dialog::checkedRadioButton(int first, int last) const {
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const int id = m_controlIds[i];
        if (id >= first && id <= last && m_controls[i] && zelvo::platform::buttonCheck(m_controls[i]) == 1) return id;
    }
    return 0;
}

bool Dialog::enableItem(int id, bool enable) {
    QWidget* control = item(id);
    if (!control) return false;
    control->setEnabled(enable);
    return true;
}

bool Dialog::showItem(int id, bool show) {
    QWidget* control = item(id);
    if (!control) return false;
    control->setVisible(show);
    return true;
}

bool Dialog::isItemEnabled(int id) const {
    QWidget* control = item(id);
    return control && control->isEnabled();
}

// Asks whether the control itself is hidden; isVisible() would be false for the controls of a
// dialog not yet shown.
bool Dialog::isItemVisible(int id) const {
    QWidget* control = item(id);
    return control && !control->isHidden();
}

bool Dialog::setFocusTo(int id) {
    QWidget* control = item(id);
    if (!control) return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

std::string Dialog::caption() const { return m_window ? m_window->windowTitle().toStdString() : m_resource.caption; }

void Dialog::setCaption(const std::string& text) {
    if (m_window) m_window->setWindowTitle(QString::fromStdString(text));
}

// Centres on the owner's window if that is visible, otherwise, or with onScreen, on the screen's
// work area. A child dialog is left where it is.
void Dialog::centerWindow(bool onScreen) {
    if (!m_window || !m_window->isWindow()) return;
    QRect area;
    QWidget* owner = onScreen ? nullptr : m_window->parentWidget();
    // Over the chart the middle is where the own ship sails: a window the chart
    // owns opens clear of it.
    if (owner && owner->window() == applicationMainWindow() && placeInChart(m_window)) return;
    if (owner && owner->isVisible()) {
        area = owner->window()->frameGeometry();
    } else {
        QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->availableGeometry();
    }
    // move() places the frame, so the frame is what gets centred: in an area of 1000 by 800 at 0,0
    // a frame of 400 by 300 goes to 300,250. An owner may lie partly off the screen, hence the
    // correction at the end.
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(area.center());
    m_window->move(frame.topLeft());
    keepInsideWorkArea(m_window);
}

void Dialog::placeUnplacedWindow() {
    if (!m_window || !m_window->isWindow()) return;
    if (m_resource.style & DialogStyle::CenterOnScreen) {
        centerWindow(true);
        return;
    }
    // A window its initialisation neither placed nor showed would open at the
    // screen's top-left corner, over the main window's menu bar.
    if (!m_window->testAttribute(Qt::WA_Moved) && !m_window->isVisible()) centerWindow();
}

bool Dialog::onCreate() { return true; }
// True asks for the focus on the first control; an override that sets the focus itself returns
// false.
bool Dialog::onInitDialog() { return true; }
void Dialog::onOK() { endDialog(IDOK); }
void Dialog::onCancel() { endDialog(IDCANCEL); }
void Dialog::onKickIdle() {}
void Dialog::onSize(SizeType, int, int) {}
void Dialog::onTimer(int) {}
void Dialog::onPaint(QPainter&) {}
void Dialog::onDestroy() {}
void Dialog::onDrawItem(DrawItemInfo&) {}
// True keeps the key from the control and from the dialogs further out.
bool Dialog::onPreTranslateKey(QWidget*, QKeyEvent&) { return false; }

} // namespace zelvo::platform
