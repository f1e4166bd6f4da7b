/*
 * Initialises the modules first, then returns RunProgram's result as exit code.
 */
#include "platform/windows_api.h"

#include "shell/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitializeModules();
  return RunProgram();
}
