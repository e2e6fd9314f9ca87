#pragma once
// An edit for one latitude or longitude in the program's coordinate text
// (55°30'740 N). It works as a fixed template: the user overwrites digits in
// place and switches the hemisphere letter; the caret jumps from digit to digit
// and, past the last one, the host is told so that it can move to the partner
// field. The defaults configure a latitude; a longitude host sets 'E'/'W' and the
// signs "eEøØ+" / "wWvV-" and calls updateAllowedChars().
#include <QLineEdit>
#include <string>

class LatLonEdit;

class LatLonEditHost {
public:
    virtual ~LatLonEditHost() = default;
    // The caret passed the last digit of `edit`.
    virtual void lastDigitEntered(LatLonEdit* edit) = 0;
};

class LatLonEdit : public QLineEdit {
public:
    explicit LatLonEdit(LatLonEditHost* host = nullptr, QWidget* parent = nullptr);
    // For the dialog layer's control factory.
    explicit LatLonEdit(QWidget* parent) : LatLonEdit(nullptr, parent) {}

    // Digits, the two letters, the signs, then the Left and Right arrow keys.
    void updateAllowedChars();
    // The program's letters and signs of a latitude ('N'/'S', "nN+"/"sS-") or a
    // longitude ('E'/'W', "eEøØ+"/"wWvV-"), with the accepted characters rebuilt.
    void setHemispheres(bool latitude);
    // The text in degrees (negative for the negative letter), DBL_MAX when it is
    // not a coordinate.
    double getValue() const;

    LatLonEditHost* host;
    char positiveLetter = 'N';
    char negativeLetter = 'S';
    std::string allowedKeys;
    std::string positiveSigns = "nN+";
    std::string negativeSigns = "sS-";

    // What a typed character does (also the keyboard's way in).
    void typeCharacter(const QString& character);
    // Puts the caret before the next digit from position p, or tells the host.
    void moveToNextDigit(int p);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
