// The room held back for the memory limit: taken at start-up, given back by operator new
// when the heap has no memory (the request still fails), and by the application when an
// out-of-memory error reaches it from elsewhere; taken again on request.
#include "platform/memory_reserve.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "platform/forms.h"
#include "platform/sysutils.h"
#include "platform/windows_api.h"

namespace {

struct MemoryReserveTest : ::testing::Test {
  void SetUp() override {
    InitApplication();
    RetakeMemoryReserve();
  }
  void TearDown() override { RetakeMemoryReserve(); }
};

// Whether Size bytes of address space can be had in one piece right now.
bool RoomFor(size_t size) {
  void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
  if (p) VirtualFree(p, 0, MEM_RELEASE);
  return p != nullptr;
}

}  // namespace

TEST_F(MemoryReserveTest, HeldFromStartUp) { EXPECT_TRUE(MemoryReserveHeld()); }

TEST_F(MemoryReserveTest, EachFailingOperatorNewGivesAPieceBackAndStillFails) {
  // What operator new calls when the heap has no memory for a request.
  const std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  EXPECT_FALSE(MemoryReserveGivenBack());
  EXPECT_THROW(handler(), std::bad_alloc);
  EXPECT_FALSE(MemoryReserveHeld());
  EXPECT_TRUE(MemoryReserveGivenBack());
  // Each failure gives another piece back, until there is none: the request fails at once.
  int pieces = 1;
  while (ReleaseMemoryReserve()) ++pieces;
  EXPECT_GE(pieces, 2) << "a later refusal finds a piece too";
  EXPECT_THROW(handler(), std::bad_alloc);
  EXPECT_TRUE(RetakeMemoryReserve());
  EXPECT_TRUE(MemoryReserveHeld());
  EXPECT_FALSE(MemoryReserveGivenBack());
}

TEST_F(MemoryReserveTest, AnOutOfMemoryErrorReachingTheApplicationGivesTheRoomBack) {
  const TExceptionEvent saved = Application->OnException;
  int seen = 0;
  Application->OnException = [&](TObject*, const std::exception&) { ++seen; };
  try {
    throw EOutOfMemory();
  } catch (...) {
    Application->HandleException(nullptr);
  }
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(MemoryReserveHeld());
  // One piece for one failure: operator new gave one back already, the box gives none.
  RetakeMemoryReserve();
  try {
    std::get_new_handler()();
  } catch (const std::bad_alloc&) {
    Application->HandleException(nullptr);
  }
  EXPECT_TRUE(ReleaseMemoryReserve()) << "a piece is still held";
  RetakeMemoryReserve();
  // Another error keeps it.
  try {
    throw Exception("another error");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  EXPECT_TRUE(MemoryReserveHeld());
  Application->OnException = saved;
}

TEST_F(MemoryReserveTest, TheRoomIsAddressSpaceThatGoesBackToTheSystem) {
  // Take all the address space there is in pieces of the reserve's; giving one back then
  // makes room for one more such piece.
  std::vector<void*> taken;
  taken.reserve(4096);  // no allocation while the address space is taken
  for (void* p; (p = VirtualAlloc(nullptr, MemoryReserveSize / 2, MEM_RESERVE, PAGE_NOACCESS)) != nullptr;)
    taken.push_back(p);
  const bool roomBefore = RoomFor(MemoryReserveSize / 2);
  ReleaseMemoryReserve();
  const bool roomAfter = RoomFor(MemoryReserveSize / 2);
  for (void* p : taken) VirtualFree(p, 0, MEM_RELEASE);
  EXPECT_FALSE(roomBefore);
  EXPECT_TRUE(roomAfter);
}
