#pragma once
// The end of the program that a termination signal asks for. Once it is asked,
// nobody is there to answer: every question, open or later, gets its safe
// answer (MessageBox.h), and every job that pumps behind a progress window is
// cancelled as its Cancel button would cancel it. It is one state of the whole
// process, as the signal is; it is never taken back while the program runs.
namespace zelvo::platform {

void requestProgramEnd();
bool isProgramEndRequested();

// Tests only: a fresh state for the next case.
void forgetProgramEndRequest();

} // namespace zelvo::platform
