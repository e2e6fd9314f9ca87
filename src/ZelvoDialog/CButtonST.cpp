/*
 * Draws a push button itself, from up to two pictures, six colours and a few state flags. Setters
 * and event handlers change that state, and a repaint asked for with update() makes it visible.
 * paintEvent then reads the state afresh and picks background, edges, picture and caption from it.
 * Pictures are prepared once, when set, with their transparent colour cleared, so painting only
 * has to choose one and place it.
 */
#include "ZelvoDialog/CButtonST.h"

#include "platform/dialogs/BitmapResources.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace {

QColor buttonQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF buttonColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

bool isTransparent(QRgb pixel, COLORREF key) {
    return qRed(pixel) == GetRValue(key) && qGreen(pixel) == GetGValue(key) && qBlue(pixel) == GetBValue(key);
}

// Every pixel not of the transparent colour is changed by `change`.
template <class Change> QImage mapPixels(const QImage& image, COLORREF transparent, Change change) {
    // Gives one 32-bit QRgb per pixel, which the row cast below relies on; the caller's image
    // stays unchanged.
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if (!isTransparent(row[x], transparent)) row[x] = change(row[x]);
    }
    return result;
}

// The picture with its transparent colour cleared (the mask made part of it).
QImage masked(const QImage& image, COLORREF transparent) {
    // The format needs an alpha channel: the 0 written below then means fully see-through, where
    // Format_RGB32 would show opaque black.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if (isTransparent(row[x], transparent)) row[x] = 0;
    }
    return result;
}

} // namespace

// Takes a quarter off each channel and cuts off the fraction: 200 becomes 150, and 255 becomes
// 191.
QImage darkerCopy(const QImage& image, COLORREF transparent) {
    return mapPixels(image, transparent, [](QRgb p) {
        const auto darker = [](int c) { return static_cast<int>(c - 0.25 * c); };
        return qRgb(darker(qRed(p)), darker(qGreen(p)), darker(qBlue(p)));
    });
}

// Gives all three channels the weighted brightness of the pixel, fraction cut off: (200, 100, 50)
// gives 59.8 + 58.7 + 5.7 = 124.2, so 124.
QImage greyCopy(const QImage& image, COLORREF transparent) {
    return mapPixels(image, transparent, [](QRgb p) {
        const int grey = static_cast<int>(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
        return qRgb(grey, grey, grey);
    });
}

CButtonST::CButtonST(QWidget* parent) : QPushButton(parent) {
    resetColors();
    setFlat(true);
    setMouseTracking(true);
}

CButtonST::~CButtonST() { freePictures(); }

// Even indices are backgrounds and odd ones text, so 0, 2 and 4 get the button colour and 1, 3 and
// 5 the button text colour. Colours set earlier through setColor are lost.
void CButtonST::resetColors() {
    const QPalette palette = QApplication::palette();
    for (int i = 0; i < 6; ++i)
        m_colors[static_cast<std::size_t>(i)] =
            buttonColorRef(palette.color(i % 2 == 0 ? QPalette::Button : QPalette::ButtonText));
}

// A negative index is refused with 3 as well. With repaint false, several colours can be changed
// before a single update.
int CButtonST::setColor(int index, COLORREF color, bool repaint) {
    if (index < 0 || index > 5) return 3;
    m_colors[static_cast<std::size_t>(index)] = color;
    if (repaint) update();
    return 0;
}

COLORREF CButtonST::getColor(int index) const {
    return (index >= 0 && index <= 5) ? m_colors[static_cast<std::size_t>(index)] : 0;
}

void CButtonST::freePictures() {
    for (Picture& picture : m_pictures) picture = Picture{};
}

int CButtonST::setBitmapsFromResources(int activeId, COLORREF activeTransparent, int restId, COLORREF restTransparent) {
    const QImage active = activeId > 0 ? zelvo::platform::loadBitmapResource(activeId) : QImage();
    const QImage rest = restId > 0 ? zelvo::platform::loadBitmapResource(restId) : QImage();
    // A negative restId is not a resource but a mode, RestGrey (-2) or RestDarker (-3), handed on
    // as restMode; 0 means no rest picture.
    return setBitmaps(active, activeTransparent, rest, restTransparent, restId < 0 ? restId : 0);
}

int CButtonST::setBitmaps(const QImage& active, COLORREF activeTransparent, const QImage& rest,
                          COLORREF restTransparent, int restMode) {
    // The old pictures go first, so a null active picture leaves the button with none and still
    // returns 0, even when a rest picture is given.
    freePictures();
    if (!active.isNull()) {
        if (active.width() <= 0 || active.height() <= 0) {
            freePictures();
            return 1;
        }
        m_pictures[0] = Picture{masked(active, activeTransparent), activeTransparent};
        // A derived mode wins over a rest picture passed in. The copy is made before masking
        // because darkerCopy and greyCopy return an opaque format, in which pixels already cleared
        // would become solid again.
        if (restMode == RestDarker)
            m_pictures[1] = Picture{masked(darkerCopy(active, activeTransparent), activeTransparent), activeTransparent};
        else if (restMode == RestGrey)
            m_pictures[1] = Picture{masked(greyCopy(active, activeTransparent), activeTransparent), activeTransparent};
        else if (!rest.isNull())
            m_pictures[1] = Picture{masked(rest, restTransparent), restTransparent};
        if (m_pictures[0].image.isNull()) {
            freePictures();
            return 2;
        }
    }
    update();
    return 0;
}

void CButtonST::setTooltipText(const std::string& text, bool active) {
    // An empty text changes nothing: the earlier text and its active flag both stay.
    if (text.empty()) return;
    m_tooltipText = text;
    m_tooltipActive = active;
}

void CButtonST::sizeToContent() {
    if (!hasPictures()) return;
    m_marginX = 0;
    m_marginY = 0;
    resize(m_pictures[0].image.size());
}

bool CButtonST::accessSetCheck(int state) {
    if (!isCheckBox()) return true;  // a plain button ignores it
    // States 1 and 2 both count as checked, anything else as unchecked.
    setChecked(state == 1 || state == 2);
    update();
    return true;
}

void CButtonST::updateHover(bool pointerOver) {
    // A press that started elsewhere does not light the button up.
    if ((QApplication::mouseButtons() & Qt::LeftButton) && !m_mouseOver) return;
    if (pointerOver != m_mouseOver) {
        m_mouseOver = pointerOver;
        update();
    }
}

void CButtonST::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    updateHover(true);
}

void CButtonST::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (m_mouseOver) {
        m_mouseOver = false;
        update();
    }
}

// The highlight goes even if the pointer is still over the button; the next enterEvent can light
// it again.
void CButtonST::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    if (m_mouseOver) {
        m_mouseOver = false;
        update();
    }
}

void CButtonST::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
        // A change of the system colours takes the owner's colours back too.
        resetColors();
        update();
        break;
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
        if (!isEnabled() || !isActiveWindow()) m_mouseOver = false;
        update();
        break;
    default:
        break;
    }
}

void CButtonST::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click acts as two clicks.
    mousePressEvent(event);
}

bool CButtonST::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (m_tooltipActive && !m_tooltipText.empty())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(m_tooltipText), this);
        // The event counts as handled even with nothing to show, so a tooltip set through
        // QWidget::setToolTip does not appear.
        return true;
    }
    return QPushButton::event(event);
}

void CButtonST::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A checked check box is drawn as pressed for as long as it stays checked.
    const bool pressed = isCheckBox() ? (isDown() || isChecked()) : isDown();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    const QRect item = rect();

    // Hover or press wins over focus, and focus over rest; the caption colour follows the same
    // order.
    const COLORREF background = (m_mouseOver || pressed) ? m_colors[BTNST_COLOR_BK_IN]
                                : focused                 ? m_colors[BTNST_COLOR_BK_FOCUS]
                                                          : m_colors[BTNST_COLOR_BK_OUT];
    painter.fillRect(item, buttonQColor(background));

    const QPalette palette = QApplication::palette();
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor light = palette.color(QPalette::Light);
    if (pressed || m_mouseOver) {
        const QColor topLeft = pressed ? shadow : light;
        const QColor bottomRight = pressed ? light : shadow;
        painter.setPen(topLeft);
        painter.drawLine(item.topLeft(), item.topRight());
        painter.drawLine(item.topLeft(), item.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(item.bottomLeft(), item.bottomRight());
        painter.drawLine(item.topRight(), item.bottomRight());
    }

    QRect captionRect = item;
    const QString caption = text();
    const int shift = (pressed && !isCheckBox()) ? 1 : 0;
    if (hasPictures()) {
        // A plain button shows the rest picture only while neither hovered nor pressed. A check
        // box ignores hover here, so its picture tells checked from unchecked. With no rest
        // picture the active one is used throughout.
        const bool useRest = !m_pictures[1].image.isNull() && !pressed && (isCheckBox() || !m_mouseOver);
        const QImage& picture = useRest ? m_pictures[1].image : m_pictures[0].image;
        QPoint at;
        if (!caption.isEmpty()) {
            // With a caption the picture stands at the left margin and the text gets the rest: a
            // picture 40 wide with margin 3 starts at 3, the caption area at 43.
            at.setX(m_marginX);
            captionRect.setLeft(captionRect.left() + picture.width() + m_marginX);
        } else {
            at.setX((item.width() - picture.width()) / 2);
        }
        at.setY((item.height() - picture.height()) / 2);
        at += QPoint(shift, shift);
        if (disabled) {
            QStyleOption option;
            option.initFrom(this);
            const QPixmap embossed = style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(picture), &option);
            painter.drawPixmap(at, embossed);
        } else {
            painter.drawImage(at, picture);
        }
    }
    if (!caption.isEmpty()) {
        captionRect.translate(shift, shift);
        const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
        if (disabled) {
            // The light copy goes first, one pixel down and right, and the dark text over it looks
            // engraved; in the other order the light copy would cover parts of the dark text.
            painter.setPen(palette.color(QPalette::Light));
            painter.drawText(captionRect.translated(1, 1), flags, caption);
            painter.setPen(palette.color(QPalette::Dark));
            painter.drawText(captionRect, flags, caption);
        } else {
            const COLORREF colour = (m_mouseOver || pressed) ? m_colors[BTNST_COLOR_FG_IN]
                                    : focused                 ? m_colors[BTNST_COLOR_FG_FOCUS]
                                                              : m_colors[BTNST_COLOR_FG_OUT];
            painter.setPen(buttonQColor(colour));
            painter.drawText(captionRect, flags, caption);
        }
    }
}
