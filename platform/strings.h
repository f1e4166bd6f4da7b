#pragma once
// String lists: filled in by the text model work.
