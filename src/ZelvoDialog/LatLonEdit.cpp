/*
 * Overwrites a coordinate text in place, so its length and separators stay as they were set.
 * Printable keys go through typeCharacter, which either switches the hemisphere letter or replaces
 * one digit and then lets moveToNextDigit place the caret. The letters and signs set by
 * setHemispheres steer both the typing and the parsing in getValue.
 */
#include "ZelvoDialog/LatLonEdit.h"

#include "Vector2D/LatLonText.h"

#include <QKeyEvent>

namespace {
// Codes of the Left and Right arrow keys in the allowed keys.
constexpr char RightArrowCode = 39;
constexpr char LeftArrowCode = 37;
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
} // namespace

LatLonEdit::LatLonEdit(LatLonEditHost* editHost, QWidget* parent) : QLineEdit(parent), host(editHost) {
    updateAllowedChars();
}

void LatLonEdit::setHemispheres(bool latitude) {
    positiveLetter = latitude ? 'N' : 'E';
    negativeLetter = latitude ? 'S' : 'W';
    // The escapes are ø and Ø in UTF-8; typeCharacter decodes the string before it compares
    // characters.
    positiveSigns = latitude ? "nN+" : "eE\xC3\xB8\xC3\x98+";
    negativeSigns = latitude ? "sS-" : "wWvV-";
    updateAllowedChars();
}

void LatLonEdit::updateAllowedChars() {
    allowedKeys = "0123456789";
    allowedKeys += positiveLetter;
    allowedKeys += negativeLetter;
    allowedKeys += positiveSigns;
    allowedKeys += negativeSigns;
    allowedKeys += RightArrowCode;
    allowedKeys += LeftArrowCode;
}

double LatLonEdit::getValue() const { return parseLatLonText(text().toStdString(), positiveLetter, negativeLetter); }

void LatLonEdit::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the dialog (its default button and Cancel), as
    // they never reach an edit of a dialog.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // Backspace, Delete and the control characters of shortcuts are not printable, so they end up
    // below and cannot shorten the template.
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        typeCharacter(typed.left(1));
        return;
    }
    // Of the keys that do not type, only the arrows reach the edit's own handling.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) QLineEdit::keyPressEvent(event);
}

void LatLonEdit::typeCharacter(const QString& character) {
    if (character.isEmpty()) return;
    const QString current = text();
    const auto isOneOf = [&](const std::string& signs) { return QString::fromStdString(signs).contains(character.at(0)); };
    if (isOneOf(positiveSigns) || isOneOf(negativeSigns)) {
        if (current.isEmpty()) return;
        QString changed = current;
        // The hemisphere letter must be the last character of the text: typing "s" turns
        // "55°30'740 N" into "55°30'740 S".
        changed[changed.size() - 1] = QLatin1Char(isOneOf(positiveSigns) ? positiveLetter : negativeLetter);
        setText(changed);
        setCursorPosition(0);
        return;
    }
    if (current.isEmpty()) return;
    int start = hasSelectedText() ? selectionStart() : cursorPosition();
    // A caret behind the last character has nothing to overwrite, so it steps back onto that
    // character.
    if (start >= current.size()) start = static_cast<int>(current.size()) - 1;
    // The selection makes insert replace the character instead of adding one. In "55°30'740 N"
    // with the caret at 1, typing 7 gives "57°30'740 N", and the search from 2 skips the degree
    // sign to 3.
    setSelection(start, 1);
    if (!(isAsciiDigit(current.at(start)) && isAsciiDigit(character.at(0)))) return;
    insert(character.left(1));
    moveToNextDigit(start + 1);
}

void LatLonEdit::moveToNextDigit(int p) {
    const QString current = text();
    if (current.isEmpty()) return;
    if (p < 0) p = 0;
    if (p >= current.size()) p = static_cast<int>(current.size()) - 1;
    for (int i = p; i < current.size(); ++i)
        if (isAsciiDigit(current.at(i))) {
            setCursorPosition(i);
            return;
        }
    // With a host the caret stays put and the host decides where to go; without one it wraps to
    // the first digit.
    if (host) {
        host->lastDigitEntered(this);
        return;
    }
    for (int i = 0; i < current.size(); ++i)
        if (isAsciiDigit(current.at(i))) {
            setCursorPosition(i);
            return;
        }
}
