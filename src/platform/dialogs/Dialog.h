#pragma once
// The dialog layer: a dialog object built from its resource table (DialogResource)
// whose Qt window exists only between creation and destruction, as the program's
// dialogs expect. The object outlives its window: fields filled from the
// controls stay readable after a modal run.
//
//   class MyDialog : public zelvo::platform::Dialog {
//   public:
//       explicit MyDialog(QWidget* parent) : Dialog(kTemplate, parent) {
//           connectCommand(IDC_CHECK, Notify::Clicked, [this] { enableItem(IDC_EDIT, buttonCheck(IDC_CHECK) == 1); });
//       }
//   protected:
//       bool onInitDialog() override { Dialog::onInitDialog(); setItemText(IDC_EDIT, value); return true; }
//       void onOK() override { value = itemText(IDC_EDIT); Dialog::onOK(); }
//   };
//   MyDialog dlg(parent); if (dlg.doModal() == IDOK) use(dlg.value);
//
// Handlers run inside the event loop; an exception leaving one is caught there
// and handed to the UI exception reporter (setUiExceptionReporter).
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/DialogResource.h"
#include "platform/dialogs/DialogUnits.h"
#include "platform/dialogs/StandardControls.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QPainter;
class QKeyEvent;
class QTimer;

namespace zelvo::platform {

class DialogWindow;
class WindowLink;

enum class SizeType { Restored, Minimized, Maximized };

class Dialog {
public:
    using Handler = std::function<void()>;
    using ControlFactory = std::function<QWidget*(QWidget* parent, const ControlResource& control)>;

    // The template is copied; `parent` is the owner window (none: top level).
    explicit Dialog(const DialogResource& dialogTemplate, QWidget* parent = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const DialogResource& dialogResource() const { return m_resource; }
    int templateId() const { return m_resource.id; }
    QWidget* parentWidget() const { return m_parent; }

    // Creates the window, initialises it, runs it modally until endDialog() and
    // destroys the window. Returns the code given to endDialog (IDOK, IDCANCEL,
    // ...), or -1 when the window could not be created or initialisation failed.
    int doModal();
    // Creates the window modeless (a Child template inside `parent`) and
    // initialises it. The window shows when the template is Visible; otherwise
    // the caller shows it. False when it already exists.
    bool create(QWidget* parent = nullptr);
    // Destroys the window (onDestroy runs first); the object stays.
    void destroyWindow();
    // Ends a modal run with the code; for a modeless dialog hides the window.
    void endDialog(int result);
    bool isModalRunning() const { return m_modalRunning; }
    bool hasWindow() const;
    QDialog* window() const;
    // The dialog object whose window is `window` or holds the widget; null if none.
    static Dialog* fromWidget(const QWidget* widget);

    // Controls.
    QWidget* item(int id) const;  // the first control with the id; the low 16 bits count
    template <class T> T* itemAs(int id) const { return dynamic_cast<T*>(item(id)); }
    const std::vector<QPointer<QWidget>>& controls() const { return m_controls; }
    // Makes the control `id` with the factory (a widget of a derived class); call
    // before the window is created. The layer then applies the template's text,
    // rectangle and styles to it as for its kind.
    void setControlFactory(int id, ControlFactory factory);
    template <class T> void subclassControl(int id) {
        setControlFactory(id, [](QWidget* parent, const ControlResource&) -> QWidget* { return new T(parent); });
    }
    // Adds a control to the existing window (rectangle in dialog units) at the end of the tab order.
    QWidget* addControl(const ControlResource& control);

    // Dialog units of this dialog's font.
    BaseUnits baseUnits() const { return m_units; }
    QRect mapDialogRect(int x, int y, int cx, int cy) const;

    // By-id helpers. All are safe on a missing window or control (false / 0 / "").
    std::string itemText(int id) const;
    bool setItemText(int id, const std::string& text);
    // The text as an integer: an optional sign, then digits; *ok false when the
    // text holds anything else or is empty.
    int itemInt(int id, bool* ok = nullptr, bool isSigned = true) const;
    bool setItemInt(int id, int value);
    int buttonCheck(int id) const;
    bool setButtonCheck(int id, int state);
    // Checks `checked` and unchecks the other radio buttons of ids first..last.
    void checkRadioButton(int first, int last, int checked);
    int checkedRadioButton(int first, int last) const;  // 0 when none
    bool enableItem(int id, bool enable);
    bool showItem(int id, bool show);
    bool isItemEnabled(int id) const;
    bool isItemVisible(int id) const;  // the control's own visibility flag
    bool setFocusTo(int id);
    std::string caption() const;
    void setCaption(const std::string& text);
    // Centres the window over its owner (or the screen when it has none / `onScreen`);
    // a window owned by the main window opens in the chart clear of the own ship
    // instead (placeInChart), when there is a chart.
    void centerWindow(bool onScreen = false);

    // Command map: `handler` runs when control `id` reports `code`.
    void connectCommand(int id, Notify code, Handler handler);
    // Reports a notification as if control `id` had sent it (WM_COMMAND).
    void sendCommand(int id, Notify code);

    // Timers of the window; they die with it.
    void setTimer(int id, int milliseconds);
    void killTimer(int id);

    // Tab order of the focusable controls (sub-dialog controls included).
    std::vector<QWidget*> tabOrder() const;
    void setTabOrder(const std::vector<QWidget*>& order);

    // The idle update: the layer calls it whenever the modal loop of this dialog
    // has handled its pending input and is about to wait. Public for tests.
    void kickIdle();

    // An owner-draw request of one of this dialog's controls.
    void drawItem(DrawItemInfo& info);

protected:
    // After the window exists, before its controls; false destroys it again.
    virtual bool onCreate();
    // After the controls exist. Returns true to give the focus to the first control.
    virtual bool onInitDialog();
    virtual void onOK();      // default: endDialog(IDOK)
    virtual void onCancel();  // default: endDialog(IDCANCEL)
    // Every command first: return true when handled. The default runs the command
    // map, then IDOK -> onOK and IDCANCEL -> onCancel (clicks only).
    virtual bool onCommand(int id, Notify code);
    virtual void onKickIdle();
    // Client size changes (also once at creation with the template size).
    virtual void onSize(SizeType type, int width, int height);
    virtual void onTimer(int id);
    // After the standard painting of the window's background.
    virtual void onPaint(QPainter& painter);
    // Before the window goes; the controls still exist.
    virtual void onDestroy();
    virtual void onDrawItem(DrawItemInfo& info);
    // A key pressed in a control or the window before the dialog's own keyboard
    // handling (Escape, Enter); true swallows it.
    virtual bool onPreTranslateKey(QWidget* target, QKeyEvent& event);

private:
    friend class DialogWindow;
    friend class WindowLink;
    bool createWindow(QWidget* parent, bool modal);
    QWidget* createControl(const ControlResource& control, int groupIndex);
    void connectControl(QWidget* widget, const ControlResource& control);
    void applyTabOrder();
    void focusFirstControl();
    void windowDestroyed();
    void cutWindowLinks();
    void dispatchSize(SizeType type, int width, int height, bool force);
    // After the initialisation: centred on the screen when the template asks,
    // else placed by centerWindow when nothing placed it.
    void placeUnplacedWindow();
    void handleKey(QKeyEvent& event);
    void guarded(const std::function<void()>& action);

    DialogResource m_resource;
    QPointer<QWidget> m_parent;
    QPointer<DialogWindow> m_window;
    // The window's only way back to this object (control events, commands,
    // timers); cut when the object lets go of the window.
    WindowLink* m_link = nullptr;
    std::vector<QPointer<QWidget>> m_controls;
    std::vector<int> m_controlIds;
    std::map<int, ControlFactory> m_factories;
    std::multimap<std::pair<int, int>, Handler> m_commands;
    std::map<int, QPointer<QTimer>> m_timers;
    std::map<int, QObject*> m_radioGroups;
    BaseUnits m_units;
    int m_result = 0;
    int m_lastWidth = -1;
    int m_lastHeight = -1;
    bool m_modalRunning = false;
    bool m_destroying = false;
};

// Where exceptions leaving a dialog handler go (the main frame shows its
// exception dialog). The default writes the text to standard error. Returns the
// previous reporter.
using UiExceptionReporter = std::function<void(std::exception_ptr)>;
UiExceptionReporter setUiExceptionReporter(UiExceptionReporter reporter);
// The reporter while this lives; the previous one is back when it goes.
class ScopedUiExceptionReporter {
public:
    explicit ScopedUiExceptionReporter(UiExceptionReporter reporter);
    ~ScopedUiExceptionReporter();
    ScopedUiExceptionReporter(const ScopedUiExceptionReporter&) = delete;
    ScopedUiExceptionReporter& operator=(const ScopedUiExceptionReporter&) = delete;

private:
    UiExceptionReporter m_previous;
};
// The failure's own text for a report (what() of a std::exception).
std::string uiExceptionText(const std::exception_ptr& error);
// Runs `action`, catching whatever it throws and reporting it.
void runGuarded(const std::function<void()>& action);
// Hands a failure to the reporter (a handler that caught it itself).
void reportUiException(const std::exception_ptr& error);

} // namespace zelvo::platform
