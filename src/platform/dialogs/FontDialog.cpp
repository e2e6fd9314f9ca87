/*
 * Converts between a LogFont and a QFont and runs a modal dialog for a font with its colour.
 * chooseFontAndColor asks an installed script first, gives up next when no GUI is visible, and
 * only then builds the dialog. One conversion presets the font picker, the other turns the
 * accepted choice back into the caller's structure. Scripts share one global pointer, so they must
 * be destroyed in reverse order of creation.
 */
#include "platform/dialogs/FontDialog.h"

#include "platform/ScreenMetrics.h"
#include "platform/dialogs/CommonDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zelvo::platform {

namespace {

ScriptedFontDialogs* g_fontScript = nullptr;

void setColourButton(QPushButton* button, COLORREF colour) {
    // The label is white on a dark colour and black on a light one: lightness 0 gives white, 255
    // gives black.
    const QColor c(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                              .arg(c.name(), c.lightness() < 128 ? QStringLiteral("white") : QStringLiteral("black")));
}

} // namespace

QFont fontFromLogFont(const LogFont& font) {
    QFont result(QString::fromUtf8(font.lfFaceName));
    // The sign of lfHeight is dropped, so -13 and 13 both give 13 pixels; 0 is raised to 1 because
    // Qt accepts only positive pixel sizes.
    result.setPixelSize(std::max(1, static_cast<int>(std::labs(font.lfHeight))));
    result.setBold(font.lfWeight >= 600);
    result.setItalic(font.lfItalic != 0);
    result.setUnderline(font.lfUnderline != 0);
    result.setStrikeOut(font.lfStrikeOut != 0);
    return result;
}

LogFont logFontFromFont(const QFont& font) {
    LogFont result;
    // pixelSize() is -1 for a font set in points, so the size is converted: 10 points at 96 dpi is
    // 10 * 96 / 72 = 13.33, stored as -13.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize()
                                               : font.pointSizeF() * screenLogicalDpiY() / 72.0;
    result.lfHeight = -static_cast<LONG>(std::lround(pixels));
    result.lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    result.lfItalic = font.italic() ? 1 : 0;
    result.lfUnderline = font.underline() ? 1 : 0;
    result.lfStrikeOut = font.strikeOut() ? 1 : 0;
    result.lfCharSet = DEFAULT_CHARSET;
    // The face name is cut at a character boundary to fit its field.
    const QByteArray face = font.family().toUtf8();
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(face.size()), LF_FACESIZE - 1);
    // The byte tested is the first one left out. If it continues a character, the cut moves back
    // to that character's lead byte, which is then left out too; a name that fits whole skips the
    // loop.
    while (length > 0 && length < static_cast<std::size_t>(face.size()) &&
           (static_cast<unsigned char>(face[static_cast<int>(length)]) & 0xC0) == 0x80)
        --length;
    std::memcpy(result.lfFaceName, face.constData(), length);
    result.lfFaceName[length] = '\0';
    return result;
}

ScriptedFontDialogs::ScriptedFontDialogs() : m_previous(g_fontScript) { g_fontScript = this; }

ScriptedFontDialogs::~ScriptedFontDialogs() { g_fontScript = m_previous; }

ScriptedFontDialogs::Answer ScriptedFontDialogs::answer(const LogFont& font, COLORREF colour) {
    m_presets.emplace_back(font, colour);
    if (m_answers.empty()) return std::nullopt;
    Answer next = m_answers.front();
    m_answers.pop_front();
    return next;
}

bool chooseFontAndColor(QWidget* owner, LogFont& font, COLORREF& colour) {
    if (g_fontScript) {
        const ScriptedFontDialogs::Answer chosen = g_fontScript->answer(font, colour);
        if (!chosen) return false;
        font = chosen->first;
        colour = chosen->second;
        return true;
    }
    if (!hasVisibleGui()) return false;

    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(&dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QFontDialog is a window of its own by default; as a plain widget it sits inside the
    // layout.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setCurrentFont(fontFromLogFont(font));
    layout->addWidget(fonts);
    // Colour picks go to a copy, so Cancel leaves the caller's colour alone.
    COLORREF chosenColour = colour;
    auto* colourButton = new QPushButton(QStringLiteral("Color..."), &dialog);
    setColourButton(colourButton, chosenColour);
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        if (chooseColor(&dialog, chosenColour)) setColourButton(colourButton, chosenColour);
    });
    layout->addWidget(colourButton);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    font = logFontFromFont(fonts->currentFont());
    colour = chosenColour;
    return true;
}

} // namespace zelvo::platform
