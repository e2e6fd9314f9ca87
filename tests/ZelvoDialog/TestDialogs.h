#pragma once
// A small host dialog for control tests: one control of each kind the tests need,
// custom classes made through the dialog's control factory.
#include "platform/dialogs/Dialog.h"

#include <functional>
#include <map>

namespace zelvo::test {

class HostDialog : public zelvo::platform::Dialog {
public:
    explicit HostDialog(std::vector<zelvo::platform::ControlResource> controls,
                        std::map<int, ControlFactory> factories = {})
        : Dialog(makeTemplate(std::move(controls))) {
        for (auto& [id, factory] : factories) setControlFactory(id, factory);
    }

    // Counts every command by (id, notification).
    std::map<std::pair<int, zelvo::platform::Notify>, int> commands;

protected:
    bool onCommand(int id, zelvo::platform::Notify code) override {
        ++commands[{id, code}];
        return Dialog::onCommand(id, code);
    }

private:
    static zelvo::platform::DialogResource makeTemplate(std::vector<zelvo::platform::ControlResource> controls) {
        zelvo::platform::DialogResource r;
        r.id = 900;
        r.cx = 300;
        r.cy = 200;
        r.controls = std::move(controls);
        return r;
    }
};

template <class T> zelvo::platform::Dialog::ControlFactory make() {
    return [](QWidget* parent, const zelvo::platform::ControlResource&) -> QWidget* { return new T(parent); };
}

} // namespace zelvo::test
