#pragma once
// What the kernel tests share: a fake frame, a kernel built on it with every box
// answered from a script, and small helpers over panels and registry values.
#include "FakeFrame.h"
#include "GuiUtility/WinGeometry.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class DisplayCellDialog;
class QPoint;
class QWidget;

namespace kerneltest {

class KernelTest : public testing::Test {
protected:
    void TearDown() override;

    // A kernel on the frame, initialised as the program starts it.
    ZelvoKernal& start();
    // Writes the settings as the frame's close does and deletes the kernel.
    void stop();

    FakeFrame frame;
    zelvo::platform::ScriptedMessageBoxes boxes;
    std::unique_ptr<ZelvoKernal> kernel;
};

// A fix at the place as the kernel's GPS gives it (without a GPS, the
// position given to the vessel): the own ship is there now.
void giveFix(ZelvoKernal& kernel, const GeoPos& at);
// Lets the event loop run (deferred deletions, paints).
void processEvents();
// The panel's window rectangle in screen pixels.
RECT windowRect(const DisplayCellDialog* panel);
// A boolean directly under the product key; false when missing.
bool productFlag(const std::string& name);
void setProductFlag(const std::string& name, bool value);
// Moves the system pointer over the window's client point; false when this
// platform has no pointer to place there (offscreen) or another window is on top.
bool placePointerOver(const QWidget& window, const QPoint& clientPoint);
// Set for the run of the pointer tests on a private X server, where a pointer
// that cannot be placed is a failure, not a reason to skip.
bool pointerRequired();

} // namespace kerneltest
