#pragma once
// The one place that knows what each command name does and what state it shows.
// Every caller makes a temporary handler, asks one question and drops it:
//
//   ZelvoMenuHandler().doCommand_ExceptionSafe("cmd_HOME", &kernel, false);
//   ZelvoMenuHandler().getCommandCheckAndEnableFlags(name, checked, enabled, hasCheckBox, kernel);
//
// Names are matched exactly and case-sensitively.
#include <string>

class CommandKernel;

class ZelvoMenuHandler {
public:
    // testOnly: whether the name has an action (nothing runs; the kernel may be
    // null). Otherwise the kernel's flags for the command are asked first: a
    // disabled command is logged ("warning, disabled command can not be executed.
    // command = <name>") and refused with false. Then the command's action runs:
    // true, except false for an unknown name and for following a destination
    // marker the kernel does not hold. Whatever the action throws passes through
    // unchanged: the kernel's command entry reports it.
    bool doCommand_ExceptionSafe(const std::string& name, CommandKernel* kernel, bool testOnly);

    // The command's state from the present state of the kernel and the settings:
    // checked (a check mark or ticked box), enabled, and whether an on-screen menu
    // button draws a check box. Defaults: not checked, enabled, no check box. A
    // command whose action the kernel has not built answers disabled. True when
    // the name has a row of its own.
    bool getCommandCheckAndEnableFlags(const std::string& name, bool& checked, bool& enabled, bool& hasCheckBox,
                                       CommandKernel& kernel);
};
