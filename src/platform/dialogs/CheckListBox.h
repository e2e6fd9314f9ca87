#pragma once
// A list box whose items carry check boxes. Items are added, read and given
// item data through the list functions of Controls.h; the checks through the
// functions here. A dialog makes it for a Custom control:
//   subclassControl<zelvo::platform::CheckListBox>(IDC_LIST);
#include <QListWidget>

namespace zelvo::platform {

class CheckListBox : public QListWidget {
public:
    explicit CheckListBox(QWidget* parent);

    // 1 checked, 0 unchecked; -1 for a bad index.
    int getCheck(int index) const;
    // False for a bad index. Raises no notification.
    bool setCheck(int index, bool checked);
};

} // namespace zelvo::platform
