/*
 * Each paint hands the dialog the control's id, its whole rectangle and a painter that lives only
 * until the request returns.
 */
#include "platform/dialogs/OwnerDrawStatic.h"

#include "platform/dialogs/Controls.h"
#include "platform/dialogs/StandardControls.h"

#include <QPainter>

namespace zelvo::platform {

void OwnerDrawStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawItemInfo info;
    info.controlId = controlId(this);
    info.painter = &painter;
    info.rect = rect();
    info.control = this;
    requestDrawItem(this, info);
}

} // namespace zelvo::platform
