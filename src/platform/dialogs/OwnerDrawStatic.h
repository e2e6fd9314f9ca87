#pragma once
// A static whose face its dialog draws (a preview, a swatch): every paint is an
// owner-draw request to the dialog (Dialog::onDrawItem).
#include <QWidget>

namespace zelvo::platform {

class OwnerDrawStatic : public QWidget {
public:
    explicit OwnerDrawStatic(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zelvo::platform
