#pragma once
// Room held back for the user at the memory limit: memory taken at start-up, in pieces, a
// piece of which goes back to the system as soon as an allocation fails. The failing
// allocation is still refused, but what comes after it (the rollback of the refused change,
// its error box, the repaint under the box, and then the user's undo, caret moves, copy and
// closing of the window) finds room. The editor takes the room again before its next change
// of the text, piece by piece as they fit: what the user does to get out of the limit keeps
// the room, and each later refusal still finds a piece to give back.
#include <cstddef>

// The size of the room in all.
inline constexpr size_t MemoryReserveSize = size_t(4) << 20;

// Takes the room (as much of it as can be had) and makes the program's new-handler give a
// piece back: an operator new that finds no memory then releases a piece and fails as
// before (std::bad_alloc). Once per process; later calls do nothing.
void TakeMemoryReserve() noexcept;
// Whether the whole room is held.
bool MemoryReserveHeld() noexcept;
// Whether a piece went back since the room was last taken.
bool MemoryReserveGivenBack() noexcept;
// Gives one piece back to the system; false when none was held.
bool ReleaseMemoryReserve() noexcept;
// Takes the pieces that are not held again, each when it can be had; whether the whole
// room is held afterwards.
bool RetakeMemoryReserve() noexcept;
