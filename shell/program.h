#pragma once
// The program's start: module initialisation in its fixed order, and the entry code.

// Starts the modules in the order they depend on each other: the element runtime
// (dispatch off), the windowed element base (control list, application object, common
// controls), the editor control (its clipboard format).
void InitializeModules();

// The entry code after module initialisation: the "/ih" information box, or the schema
// and its message loop. Returns the process exit code.
int RunProgram();
