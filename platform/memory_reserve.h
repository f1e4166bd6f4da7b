#pragma once
// Room held back for the user at the memory limit: a block of memory taken at start-up and
// given back to the system as soon as an allocation fails. The failing allocation is still
// refused, but what comes after it (the rollback of the refused change, its error box, the
// repaint under the box, and then the user's undo, caret moves, copy and closing of the
// window) finds room. The editor takes the block again before its next change of the text,
// when it fits: what the user does to get out of the limit keeps the room.
#include <cstddef>

// The size of the block.
inline constexpr size_t MemoryReserveSize = size_t(4) << 20;

// Takes the block (when it can be had) and makes the program's new-handler give it back:
// an operator new that finds no memory then releases the block and fails as before
// (std::bad_alloc). Once per process; later calls do nothing.
void TakeMemoryReserve() noexcept;
// Whether the block is held.
bool MemoryReserveHeld() noexcept;
// Gives the block back to the system; false when it was not held.
bool ReleaseMemoryReserve() noexcept;
// Takes the block again when it is not held and can be had; whether it is held afterwards.
bool RetakeMemoryReserve() noexcept;
