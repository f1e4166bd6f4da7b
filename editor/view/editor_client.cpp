/*
 * Works out the text area from the editor's current gutter and client sizes on each call, so a
 * wider gutter moves the text right and narrows it at once.
 */
#include "editor/view/editor_client.h"

#include <algorithm>

#include "editor/memo_ex.h"

int TEditorClient::TextLeft() const { return FEditor.GutterPixels() + 2; }

// A client of 20 with TextLeft 32 gives 0, not -12.
int TEditorClient::TextWidth() const { return std::max(FEditor.ClientWidth() - TextLeft(), 0); }

int TEditorClient::TextHeight() const { return FEditor.ClientHeight(); }

RECT TEditorClient::TextRect() const {
  return RECT{TextLeft(), TextTop, TextLeft() + TextWidth(), TextTop + TextHeight()};
}

RECT TEditorClient::PaintRect() const { return RECT{0, 0, TextWidth(), TextHeight()}; }

TCanvas& TEditorClient::Canvas() const { return FEditor.Canvas(); }
