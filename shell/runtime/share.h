#pragma once
// What every element uses to talk to the others: the typed value passed between
// points, the connection point, firing and pulling with one process-wide switch, the
// init procedures run once at start, long-string resources and the font record.
#include <cstdint>
#include <functional>
#include <string>

struct TElementPoint;

// Data kinds; bit 0x80, set by a receiver, asks for the value to be forwarded.
enum : uint8_t { dkNull = 0, dkInteger = 1, dkString = 2, dkReal = 7, dkForward = 0x80 };

struct TData {
  uint8_t DataKind = dkNull;
  int32_t IntValue = 0;
  std::string StrValue;
  double RealValue = 0.0;
  // Where to forward the value when DataKind has bit 0x80.
  const TElementPoint* NextPoint = nullptr;
  // Cleared by every constructor; nothing in this program reads it.
  const void* Link = nullptr;
};

using TPointHandler = std::function<void(TData& Data, uint16_t Index)>;

// One connection point of an element; connected when Handler is set.
struct TElementPoint {
  TPointHandler Handler;
  uint16_t Index = 0;
};

void MakeNull(TData& Data);
void MakeInt(TData& Data, int32_t Value);
void MakeStr(TData& Data, const std::string& Text);
int32_t ToInteger(const TData& Data);

// Pulls a value through a data point; an unconnected point or dispatch off gives 0.
int32_t ReadInteger(const TElementPoint& Point);
void FireNull(const TElementPoint& Point);
void FireInt(const TElementPoint& Point, int32_t Value);
void FireStr(const TElementPoint& Point, const std::string& Text);

// Calls the point's handler, then follows NextPoint for as long as a receiver marks the
// value with bit 0x80.
void DispatchEvent(const TElementPoint& Point, TData& Data);
// Calls the point's handler once, when it is connected.
void DispatchData(const TElementPoint& Point, TData& Data);
// The switch: on, firing and pulling go to DispatchEvent and DispatchData; off, they
// do nothing.
void EnableDispatch();
void DisableDispatch();

using TInitProc = std::function<void()>;
void AddInitProc(TInitProc Proc);
// Runs the procedures in the order they were added (including any added while the list
// runs), then empties the list.
void RunInitProcs();

// The text of the program's resource Name of type 100, up to its first NUL byte; a
// missing resource gives the empty text.
std::string LoadLongString(const std::string& Name);

struct TFontRec {
  std::string FontName;
  uint8_t FontSize = 0;   // points
  uint8_t FontStyle = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
  int32_t FontColor = 0;  // platform colour
  uint8_t FontCharset = 0;
};
TFontRec MakeFontRec(const std::string& Name, uint8_t Size, uint8_t Style, int32_t Color, uint8_t Charset);

// Module start: dispatch off, init list empty.
void ShareInitialization();
