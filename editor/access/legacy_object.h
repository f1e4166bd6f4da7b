#pragma once
// The editor as older assistive technology reads it (Active Accessibility): the client
// object (role text, the editor's name, the caret's visual line as its value, focus,
// read-only state and bounds) and the caret object (the system caret's box). Each is
// made for one request and answers from the provider's editor; once the window is gone
// every call answers "not available". No exception leaves a method.
#include <oleacc.h>

class TEditorProvider;

// The answer to WM_GETOBJECT for OBJID_CLIENT or OBJID_CARET (ObjectId), from a new
// object of that kind (0 when none could be made).
LRESULT AnswerLegacyRequest(TEditorProvider& Provider, LONG ObjectId, WPARAM WParam);

// A new object of that kind with one reference, for the caller to release (null without
// memory).
IAccessible* MakeLegacyObject(TEditorProvider& Provider, LONG ObjectId);
