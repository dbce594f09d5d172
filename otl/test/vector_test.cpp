/*
 * Tests otl::vector's growth sequence, its use of a supplied allocator, and its behaviour when
 * allocation fails. RecordingAllocator logs each allocate and deallocate call with its block and
 * count. This lets tests compare the requested counts and check that every block comes back with
 * the count it was given. failNext makes the next allocate throw once. Other tests check reserve,
 * clear, append, expand and at against the capacities that push_back growth produces, and check
 * the default allocator's max_size.
 */
#include <ostrel/otl/vector.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include <ostrel/otl/cart.h>
#include <ostrel/otl/intensity.h>

namespace {

using ostrel::otl::Cart;
using ostrel::otl::Default;
using ostrel::otl::DefaultVectorAllocator;
using ostrel::otl::Intensity;
using ostrel::otl::VectorAllocator;

using Column = ostrel::otl::vector<std::uint32_t>;

// Hands out blocks from the default allocator and records every request, so
// tests can see the counts the vector passes on growth and destruction.
class RecordingAllocator : public VectorAllocator<std::uint32_t> {
 public:
  // One recorded request: the block handed out or returned, and its element count.
  struct Call {
    std::uint32_t* block;
    std::size_t n;
  };

  // The class derives from VectorAllocator rather than DefaultVectorAllocator, because moveTo's
  // dynamic_cast would send a DefaultVectorAllocator subclass through reallocate and skip these
  // hooks. A forced failure throws before anything is recorded and clears the flag, so only the
  // next request fails.
  std::uint32_t* allocate(std::size_t n, void* hint) override {
    if (fail_next_) {
      fail_next_ = false;
      throw std::bad_alloc();
    }
    std::uint32_t* block = inner_.allocate(n, hint);
    allocations.push_back({block, n});
    return block;
  }

  void deallocate(std::uint32_t* block, std::size_t n) override {
    deallocations.push_back({block, n});
    inner_.deallocate(block, n);
  }

  void failNext() { fail_next_ = true; }

  std::vector<Call> allocations;
  std::vector<Call> deallocations;

 private:
  DefaultVectorAllocator<std::uint32_t> inner_;
  bool fail_next_ = false;
};

TEST(VectorTest, NewVectorHasNoStorageAndNoAllocator) {
  Column column;
  EXPECT_EQ(column.size(), 0u);
  EXPECT_EQ(column.capacity(), 0u);
  EXPECT_TRUE(column.empty());
  EXPECT_EQ(column.begin(), nullptr);
  EXPECT_EQ(column.end(), nullptr);
  EXPECT_EQ(column.allocator(), nullptr);
}

TEST(VectorTest, PushBackDoublesThroughOneTwoFourEightSixteen) {
  Column column;
  std::vector<std::size_t> capacities;
  for (std::uint32_t i = 0; i < 9; ++i) {
    column.push_back(i * 10);
    capacities.push_back(column.capacity());
  }
  // Growth happens only when the block is full: sizes 1, 2, 3, 5 and 9 trigger it, doubling
  // 0→1→2→4→8→16.
  EXPECT_EQ(capacities, (std::vector<std::size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
  ASSERT_EQ(column.size(), 9u);
  for (std::uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(column[i], i * 10);
  }
  EXPECT_NE(std::dynamic_pointer_cast<DefaultVectorAllocator<std::uint32_t>>(column.allocator()),
            nullptr);
}

TEST(VectorTest, PushBackOfOwnElementOnFullVectorStoresItsValue) {
  Column column;
  column.push_back(7);
  column.push_back(8);
  ASSERT_EQ(column.size(), column.capacity());
  // Both refer into the block that growth is about to release.
  column.push_back(column[0]);
  column.push_back(column[3 - 1]);
  EXPECT_EQ(column.size(), 4u);
  // column[2] is a copy of column[0], and column[3] is then a copy of column[2]; both are 7.
  EXPECT_EQ(column[2], 7u);
  EXPECT_EQ(column[3], 7u);
}

TEST(VectorTest, CustomAllocatorGetsCapacityInElementsOnGrowthAndDestruction) {
  auto allocator = std::make_shared<RecordingAllocator>();
  {
    Column column(allocator);
    for (std::uint32_t i = 0; i < 5; ++i) {
      column.push_back(i);
    }
    EXPECT_EQ(column.allocator(), allocator);
  }
  ASSERT_EQ(allocator->allocations.size(), 4u);
  std::vector<std::size_t> requested;
  for (auto const& call : allocator->allocations) requested.push_back(call.n);
  // Five push_backs grow at sizes 0, 1, 2 and 4, requesting 1, 2, 4 and 8; the 8-block holds the
  // fifth element.
  EXPECT_EQ(requested, (std::vector<std::size_t>{1, 2, 4, 8}));

  // Every block comes back once, with the count it was allocated with.
  ASSERT_EQ(allocator->deallocations.size(), 4u);
  // The first three blocks are released during growth and the 8-block at destruction, so the
  // releases come in allocation order.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(allocator->deallocations[i].block, allocator->allocations[i].block);
    EXPECT_EQ(allocator->deallocations[i].n, allocator->allocations[i].n);
  }
}

TEST(VectorTest, FailedGrowthLeavesVectorUnchanged) {
  auto allocator = std::make_shared<RecordingAllocator>();
  Column column(allocator);
  column.push_back(1);
  column.push_back(2);
  allocator->failNext();
  // allocate throws inside moveTo before any pointer is replaced, so the size and the capacity of
  // 2 survive.
  EXPECT_THROW(column.push_back(3), std::bad_alloc);
  ASSERT_EQ(column.size(), 2u);
  EXPECT_EQ(column.capacity(), 2u);
  EXPECT_EQ(column[0], 1u);
  EXPECT_EQ(column[1], 2u);
  // The failure flag was cleared by the throwing call, so this growth succeeds.
  column.push_back(3);
  EXPECT_EQ(column[2], 3u);
}

TEST(VectorTest, ExpandOnPartlyFilledVectorDoublesTheElementCount) {
  Column column;
  for (std::uint32_t i = 0; i < 3; ++i) column.push_back(i);
  ASSERT_EQ(column.capacity(), 4u);
  column.expand();
  // expand doubles the element count, 3, to 6, not the capacity of 4.
  EXPECT_EQ(column.capacity(), 6u);
  EXPECT_EQ(column.size(), 3u);
  EXPECT_EQ(column[2], 2u);
}

TEST(VectorTest, AppendGrowsAsPushBackWould) {
  std::vector<std::uint32_t> const values{1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Prefixes 0, 1 and 3 start append on no block, a full block and a block of 4 with one free
  // slot.
  for (std::size_t prefix : {0, 1, 3}) {
    Column appended;
    Column pushed;
    for (std::size_t i = 0; i < prefix; ++i) {
      appended.push_back(100);
      pushed.push_back(100);
    }
    appended.append(values.begin(), values.end());
    for (std::uint32_t value : values) pushed.push_back(value);
    ASSERT_EQ(appended.size(), pushed.size()) << prefix;
    EXPECT_EQ(appended.capacity(), pushed.capacity()) << prefix;
    EXPECT_TRUE(std::equal(appended.begin(), appended.end(), pushed.begin())) << prefix;
  }
  Column empty;
  empty.append(values.begin(), values.begin());
  // An empty range never enters the loop, so nothing is allocated.
  EXPECT_EQ(empty.capacity(), 0u);
}

TEST(VectorTest, ReserveThenPushBacksAllocateOnce) {
  // A scan column of 128 × 2048 points, filled point by point.
  constexpr std::size_t count = 128 * 2048;
  auto allocator = std::make_shared<RecordingAllocator>();
  {
    Column column(allocator);
    column.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      column.push_back(static_cast<std::uint32_t>(i));
    }
    ASSERT_EQ(allocator->allocations.size(), 1u);
    EXPECT_EQ(allocator->allocations[0].n, count);
    EXPECT_EQ(column.capacity(), count);
    EXPECT_EQ(column[count - 1], count - 1);

    // Past the reserve, growth doubles the element count as before.
    column.push_back(0);
    ASSERT_EQ(allocator->allocations.size(), 2u);
    EXPECT_EQ(allocator->allocations[1].n, 2 * count);
  }
  // The reserved block comes back with its capacity, as every block does.
  ASSERT_EQ(allocator->deallocations.size(), 2u);
  // The empty vector had no block before reserve, so nothing was released then: the two releases
  // are the reserved block on growth and the 524288-element block at destruction.
  EXPECT_EQ(allocator->deallocations[0].block, allocator->allocations[0].block);
  EXPECT_EQ(allocator->deallocations[0].n, count);
  EXPECT_EQ(allocator->deallocations[1].n, 2 * count);
}

TEST(VectorTest, ReserveKeepsElementsAndNeverShrinks) {
  auto allocator = std::make_shared<RecordingAllocator>();
  Column column(allocator);
  for (std::uint32_t i = 0; i < 3; ++i) column.push_back(i + 1);  // capacity 4
  // Requests of 2 and 4 do not exceed capacity 4, so reserve returns before touching the
  // allocator.
  column.reserve(2);
  column.reserve(4);
  EXPECT_EQ(allocator->allocations.size(), 3u);  // 1, 2, 4: no reserve allocated
  column.reserve(10);
  ASSERT_EQ(allocator->allocations.size(), 4u);
  EXPECT_EQ(column.capacity(), 10u);
  // Moving to the 10-element block releases the old 4-element one.
  EXPECT_EQ(allocator->deallocations.back().n, 4u);
  ASSERT_EQ(column.size(), 3u);
  EXPECT_EQ(column[0], 1u);
  EXPECT_EQ(column[2], 3u);
}

TEST(VectorTest, ReserveFailuresLeaveVectorUnchanged) {
  auto allocator = std::make_shared<RecordingAllocator>();
  Column column(allocator);
  column.push_back(5);
  allocator->failNext();
  EXPECT_THROW(column.reserve(100), std::bad_alloc);
  // The length check runs before any allocation, so it throws length_error without consuming
  // allocator state.
  EXPECT_THROW(column.reserve(allocator->max_size() + 1), std::length_error);
  ASSERT_EQ(column.size(), 1u);
  EXPECT_EQ(column.capacity(), 1u);
  EXPECT_EQ(column[0], 5u);
}

TEST(VectorTest, ReserveOnANewVectorInstallsTheDefaultAllocator) {
  Column column;
  column.reserve(3);
  // reserve requests exactly n, 3 here, with no rounding to a power of two.
  EXPECT_EQ(column.capacity(), 3u);
  EXPECT_TRUE(column.empty());
  EXPECT_NE(std::dynamic_pointer_cast<DefaultVectorAllocator<std::uint32_t>>(column.allocator()),
            nullptr);
}

TEST(VectorTest, ClearKeepsTheBlockForRefilling) {
  auto allocator = std::make_shared<RecordingAllocator>();
  Column column(allocator);
  for (std::uint32_t i = 0; i < 4; ++i) column.push_back(i);
  column.clear();
  EXPECT_TRUE(column.empty());
  EXPECT_EQ(column.capacity(), 4u);
  for (std::uint32_t i = 0; i < 4; ++i) column.push_back(10 + i);
  EXPECT_EQ(allocator->allocations.size(), 3u);  // 1, 2, 4, nothing after clear
  EXPECT_EQ(column[3], 13u);
}

TEST(VectorTest, AtChecksTheIndex) {
  Column column;
  column.push_back(5);
  EXPECT_EQ(column.at(0), 5u);
  EXPECT_THROW(column.at(1), std::out_of_range);
}

TEST(VectorAllocatorTest, MaxSizeIsLargestByteCountOverElementSize) {
  DefaultVectorAllocator<Intensity<float>> intensities;
  DefaultVectorAllocator<Cart<float, Default>> points;
  // Going through base references tests max_size as the vector's reserve check reaches it, via the
  // allocator base.
  VectorAllocator<Intensity<float>> const& intensityBase = intensities;
  VectorAllocator<Cart<float, Default>> const& pointBase = points;
  // The expected values are SIZE_MAX divided by 4 and by 12, with integer division.
  EXPECT_EQ(intensityBase.max_size(), std::size_t{0x3FFFFFFFFFFFFFFF});
  EXPECT_EQ(pointBase.max_size(), std::size_t{0x1555555555555555});
}

}  // namespace
