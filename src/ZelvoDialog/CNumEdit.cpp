/*
 * Reads, checks and rewrites the text of an edit that holds one float between two limits.
 * scanNumberText does the parsing, checkContents classes its result against the limits, and
 * getNumber and keyPressEvent act on that class. A keystroke is first let into the text and then
 * judged, so a refused one is undone by writing the earlier number back. The count of decimals is
 * shared state: typing and setNumber can raise it, and later numbers are written with it.
 */
#include "ZelvoDialog/CNumEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int scanNumberText(const std::string& input, float& value) {
    std::string text = input;
    if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    std::size_t i = 0;
    auto isBlank = [&](std::size_t k) { return k < text.size() && std::isspace(static_cast<unsigned char>(text[k])); };
    auto isDigit = [&](std::size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };
    while (isBlank(i)) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (isDigit(i)) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (isDigit(i)) ++i, ++digits;
    }
    // A sign or a point alone is no number, while "5." and ".5" are.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        // The exponent is taken only with a digit in it: "1,5e" is read as 1.5 with the "e" left
        // over, which gives 2.
        if (isDigit(k)) {
            while (isDigit(k)) ++k;
            i = k;
        }
    }
    const float parsed = std::strtof(text.substr(start, i - start).c_str(), nullptr);
    // A number too large for a float, such as 1e99, becomes infinite and is refused with value
    // untouched.
    if (!std::isfinite(parsed)) return 0;
    value = parsed;
    while (isBlank(i)) ++i;
    return i == text.size() ? 1 : 2;
}

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent), m_lower(-FLT_MAX), m_upper(FLT_MAX) {}

float CNumEdit::getStep() const { return m_step; }

void CNumEdit::setStep(float step) { m_step = step; }

void CNumEdit::getLimits(float& lower, float& upper) const {
    lower = m_lower;
    upper = m_upper;
}

void CNumEdit::setLimits(float lower, float upper) {
    m_lower = lower;
    m_upper = upper;
}

int CNumEdit::checkContents() const {
    const std::string text = this->text().toStdString();
    if (text == "+" || text == "-") return LoneSign;
    float value = 0.0f;
    if (scanNumberText(text, value) != 1) return NotANumber;
    return (value > m_upper || value < m_lower) ? OutOfRange : InRange;
}

bool CNumEdit::setNumber(float value) {
    if (value < m_lower || value > m_upper) return false;
    const std::string format = numberFormat(value);
    // Roomy enough for the default limits: -FLT_MAX written out takes a sign and 39 digits.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<double>(value));
    setText(QString::fromLatin1(buffer));
    return true;
}

float CNumEdit::getNumber() const {
    if (checkContents() != InRange) return m_lower;
    float value = m_lower;
    scanNumberText(text().toStdString(), value);
    return value;
}

std::string CNumEdit::numberFormat(float value) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%G", static_cast<double>(value));
    const std::string text(shown);
    if (const auto point = text.find('.'); point != std::string::npos) {
        // Counts what follows the point in the %G text: 2.25 raises the decimals to 2, and a later
        // 3 is then written as 3.00.
        const int count = static_cast<int>(text.size() - point - 1);
        if (count > m_decimals) m_decimals = count;
    }
    return "%." + std::to_string(m_decimals) + "f";
}

void CNumEdit::stepValue(int count) {
    float value = getNumber() + static_cast<float>(count) * m_step;
    // Clamped first because setNumber refuses a value outside the limits: with an upper limit of
    // 10 and a step of 4, one step up from 8 gives 10 instead of no change.
    if (value > m_upper)
        value = m_upper;
    else if (value < m_lower)
        value = m_lower;
    setNumber(value);
}

void CNumEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Only keys that type a character are checked; cursor keys edit freely.
    // Enter and Escape belong to the dialog, which checks the entry itself.
    const bool dialogKey =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
    if (typed.isEmpty() || dialogKey) return QLineEdit::keyPressEvent(event);
    if (typed == QStringLiteral(" ")) return;
    // Must be read before the base class changes the text, as it is what a refusal restores.
    const float previous = getNumber();
    QLineEdit::keyPressEvent(event);
    switch (checkContents()) {
    case InRange:
        // Called for its side effect: the decimals grow to those just typed, and the text itself
        // stays as it is.
        numberFormat(getNumber());
        break;
    // A sign is let stand, since it is the first key of a signed number.
    case LoneSign:
        break;
    default:
        setNumber(previous);
        selectAll();
        // Characters typed ahead of the refusal are dropped.
        QCoreApplication::removePostedEvents(this, QEvent::KeyPress);
        break;
    }
}
