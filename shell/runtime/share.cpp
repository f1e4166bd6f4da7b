#include "shell/runtime/share.h"

#include "platform/windows_api.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/kol.h"

namespace {
using TDispatchProc = void (*)(const TElementPoint&, TData&);

void DispatchNothing(const TElementPoint&, TData&) {}

TDispatchProc FireProc = DispatchNothing;
TDispatchProc PullProc = DispatchNothing;

std::vector<TInitProc>& InitProcs() {
  static std::vector<TInitProc> procs;
  return procs;
}

void Reset(TData& Data, uint8_t Kind) {
  Data.DataKind = Kind;
  Data.NextPoint = nullptr;
  Data.Link = nullptr;
}
}  // namespace

void MakeNull(TData& Data) { Reset(Data, dkNull); }

void MakeInt(TData& Data, int32_t Value) {
  Reset(Data, dkInteger);
  Data.IntValue = Value;
}

void MakeStr(TData& Data, const std::string& Text) {
  Reset(Data, dkString);
  Data.StrValue = Text;
}

int32_t ToInteger(const TData& Data) {
  switch (Data.DataKind) {
    case dkInteger: return Data.IntValue;
    case dkString: return KolStr2Int(Data.StrValue);
    case dkReal: {
      // Nearest integer, a half going to the even neighbour (the default rounding mode).
      // Beyond the 32-bit range the nearest one is the range's end; NaN has none and is 0.
      const double value = Data.RealValue;
      if (std::isnan(value)) return 0;
      if (value >= 2147483647.0) return INT32_MAX;
      if (value <= -2147483648.0) return INT32_MIN;
      return static_cast<int32_t>(std::nearbyint(value));
    }
    default: return 0;
  }
}

int32_t ReadInteger(const TElementPoint& Point) {
  TData data;
  PullProc(Point, data);
  return ToInteger(data);
}

void FireNull(const TElementPoint& Point) {
  TData data;
  MakeNull(data);
  FireProc(Point, data);
}

void FireInt(const TElementPoint& Point, int32_t Value) {
  TData data;
  MakeInt(data, Value);
  FireProc(Point, data);
}

void FireStr(const TElementPoint& Point, const std::string& Text) {
  TData data;
  MakeStr(data, Text);
  FireProc(Point, data);
}

// The handler runs from a copy: a receiver may connect its point anew or disconnect it
// while it runs, which would otherwise free the very handler that is running.
void DispatchEvent(const TElementPoint& Point, TData& Data) {
  const TElementPoint* point = &Point;
  while (point && point->Handler) {
    const TPointHandler handler = point->Handler;
    handler(Data, point->Index);
    if (!(Data.DataKind & dkForward)) break;
    Data.DataKind &= static_cast<uint8_t>(~dkForward);
    point = Data.NextPoint;
  }
}

void DispatchData(const TElementPoint& Point, TData& Data) {
  if (!Point.Handler) return;
  const TPointHandler handler = Point.Handler;
  handler(Data, Point.Index);
}

void EnableDispatch() {
  FireProc = DispatchEvent;
  PullProc = DispatchData;
}

void DisableDispatch() {
  FireProc = DispatchNothing;
  PullProc = DispatchNothing;
}

void AddInitProc(TInitProc Proc) { InitProcs().push_back(std::move(Proc)); }

void RunInitProcs() {
  auto& procs = InitProcs();
  // By index, re-reading the size: a procedure may add another one, and push_back may
  // move the vector, so each procedure is copied out before it runs.
  for (size_t i = 0; i < procs.size(); ++i) {
    TInitProc proc = procs[i];
    if (proc) proc();
  }
  procs.clear();
}

std::string LoadLongString(const std::string& Name) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC info = FindResourceA(module, Name.c_str(), MAKEINTRESOURCEA(100));
  if (!info) return std::string();
  HGLOBAL resource = LoadResource(module, info);
  if (!resource) return std::string();
  const char* bytes = static_cast<const char*>(LockResource(resource));
  if (!bytes) return std::string();
  // Up to the first NUL, and never past the resource's end.
  size_t size = SizeofResource(module, info);
  const void* nul = std::memchr(bytes, 0, size);
  return std::string(bytes, nul ? static_cast<const char*>(nul) - bytes : size);
}

TFontRec MakeFontRec(const std::string& Name, uint8_t Size, uint8_t Style, int32_t Color, uint8_t Charset) {
  TFontRec rec;
  rec.FontName = Name;
  rec.FontSize = Size;
  rec.FontStyle = Style;
  rec.FontColor = Color;
  rec.FontCharset = Charset;
  return rec;
}

void ShareInitialization() {
  DisableDispatch();
  InitProcs().clear();
}
