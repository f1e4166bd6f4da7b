#pragma once
// Forms, the application object (hidden application window, main form, message loop)
// and the screen.
#include "platform/windows_api.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/strings.h"

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  HICON Icon() const { return FIcon; }
  void SetIcon(HICON value);
  // Closes the form: OnClose decides the action; closing the main form ends the
  // application's message loop.
  void Close();
  // The control that has (or gets) the focus when the form is active; false refuses.
  virtual bool SetFocusedControl(TWinControl* control);
  TWinControl* ActiveControl() const { return FActiveControl; }
  // The first focusable tab stop among the form's controls, or nullptr.
  TWinControl* FirstTabStop() const;
  // A control that leaves the form (freed or placed elsewhere) stops being its active one.
  void ControlLeaving(const TControl* control) {
    if (FActiveControl == control) FActiveControl = nullptr;
  }

  // Lays the form's controls out for a display of Dpi (the window is on it now); the
  // window itself keeps its bounds.
  void ChangeDpi(int Dpi);
  // The form's outer size on its display for an outer size of Width96 by Height96 at 96
  // DPI: the client area scaled, the frame the system's at that DPI.
  SIZE ScaledSize(int Width96, int Height96);

  TCloseEvent OnClose;

  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  std::string ClassName() const override { return "TForm"; }

 private:
  std::string FCaption;
  HICON FIcon = nullptr;
  TWinControl* FActiveControl = nullptr;
};

// The plain form.
class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// An exception that reached the application object, and its sender.
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Prepares the application (registers the hidden application window).
  void Initialize();
  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  T* CreateForm() {
    T* form = Adopt(std::make_unique<T>(this));
    AddForm(form);
    return form;
  }
  TCustomForm* MainForm() const { return FMainForm; }
  // Shows the main form and runs the message loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles every message that is waiting, then returns.
  void ProcessMessages();
  HWND Handle();  // the hidden application window
  HICON Icon() const { return FIcon; }
  void SetIcon(HICON value);
  // The caption of the application's message boxes; the program's file name without
  // its extension until one is set.
  std::string Title() const;
  void SetTitle(const std::string& value) { FTitle = value; }

  // For a catch block at a window procedure: hands the exception being handled to
  // OnException when it is set, else to ShowException; the program goes on. Ours arrive as
  // they are; a failed allocation (std::bad_alloc) as EOutOfMemory "Out of memory"; any
  // other exception of the language's library as Exception with SInternalError; an
  // exception of no known class as Exception "Unknown exception".
  void HandleException(TObject* Sender);
  // Shows the exception's message in a message box with the error icon and Title as
  // its caption (the library's exceptions in words, as HandleException gives them). An
  // exception raised while a box is shown (in a paint or a timer of its message loop)
  // shows nothing: one box at a time.
  void ShowException(const std::exception& E);
  TExceptionEvent OnException;

 private:
  void AddForm(TCustomForm* form);
  static LRESULT CALLBACK AppWndProc(HWND, UINT, WPARAM, LPARAM);
  std::vector<TCustomForm*> FForms;  // adopted: freed with the application
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  HWND FHandle = nullptr;
  HICON FIcon = nullptr;
  std::string FTitle;
  bool FShowingError = false;
};

// The last line of defence of every window procedure and timer callback: hands the
// exception being handled to Application->HandleException, or, with no application
// object, shows it. Never throws.
void HandleWindowException(TObject* Sender) noexcept;

inline constexpr const char* SUnknownException = "Unknown exception";

// The process's application object; made by InitApplication.
extern TApplication* Application;
void InitApplication();

class TScreen : public TObject {
 public:
  int Width() const;
  int Height() const;
  // Names of the screen fonts, read once.
  TStrings& Fonts();

 private:
  std::unique_ptr<TStringList> FFonts;
};
TScreen& Screen();
