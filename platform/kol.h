#pragma once
// The window library's few pieces that the elements stand on: the one hidden
// application object of the process with its run routine, the label controls that
// carry an element's platform control, the command-line argument reader, and
// integer/decimal text conversion.
#include "platform/windows_api.h"

#include <memory>
#include <string>

#include "platform/classes.h"

class TControl;

// A label control of the window library. It is an object, not a window: all the
// elements need of it is its parent, its caption, a visibility flag and the one field
// that holds a platform control, through which child elements find their parent.
class TKolControl : public TObject {
 public:
  TKolControl(TKolControl* parent, std::string caption);
  TKolControl* Parent() const { return FParent; }
  const std::string& Caption() const { return FCaption; }
  bool Visible() const { return FVisible; }
  void Hide() { FVisible = false; }

  // The platform control this carrier holds.
  TControl* Control = nullptr;

 private:
  TKolControl* FParent;
  std::string FCaption;
  bool FVisible = true;
};

// The application object: a real, never shown top-level window of the class "App"
// with an empty caption. WM_CLOSE on it tells the library to terminate.
class TKolApplication : public TKolControl {
 public:
  TKolApplication();
  ~TKolApplication() override;
  HWND Handle() const { return FHandle; }
  void AddExStyle(DWORD exStyle);
  DWORD ExStyle() const;
  bool Terminated() const { return FTerminated; }
  void Terminate() { FTerminated = true; }

  // The hidden label child that the application object is made with.
  std::unique_ptr<TKolControl> Label;

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  HWND FHandle = nullptr;
  bool FTerminated = false;
};

// The process's application object; none until an element creates it.
extern std::unique_ptr<TKolApplication> KolApplication;

// The library's run routine: handles the application object's messages until the
// library is told to terminate, then frees the object. The object is never shown, so
// once the platform's forms are gone nothing could ask it to terminate: the routine
// handles what is waiting and returns instead of waiting forever.
void KolRun(std::unique_ptr<TKolApplication>& application);

// The command-line argument at Index (0 is the program). Arguments are blank-separated
// words; double quotes group blanks and are removed from both ends of the word.
std::string KolParamStr(int index);
// The same rule applied to a given command line.
std::string KolParamStr(const std::string& commandLine, int index);

// Decimal text of an integer.
std::string KolInt2Str(int value);
// An optional leading "-" or "+", then decimal digits up to the first character that
// is no digit; no digits give 0. No blanks are skipped; an overflow wraps around.
int KolStr2Int(const std::string& text);
