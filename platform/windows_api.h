#pragma once
// The one way into the Windows API: every file that needs it includes this header, never
// windows.h itself. windows.h makes the names of its ...A/...W functions into macros, and
// some of them are names of our own members; left in place they would rename a member in
// the files that include windows.h and not in the portable ones (editor/text), so that one
// class had two member names in one program. They are undone here; code that means the
// system's function calls its ...A or ...W name.
#include <windows.h>

#undef GetObject  // TStrings::GetObject (the system's: GetObjectA)
#undef TextOut    // TCanvas::TextOut (the system's: TextOutA, TextOutW)
// Defined only when windows.h is included without WIN32_LEAN_AND_MEAN:
#undef AddForm      // TApplication::AddForm
#undef FindText     // the text range provider's FindText
#undef ReplaceText  // the document layer's ReplaceText
