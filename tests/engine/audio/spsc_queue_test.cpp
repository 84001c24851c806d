// The command queue between the main thread and the audio thread.
#include "engine/audio/spsc_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace engine {
namespace {

TEST(SpscQueueTest, KeepsOrderHoldsCapacityMinusOneAndWrapsAround) {
  SpscQueue<int> queue(4);
  int out = 0;
  EXPECT_FALSE(queue.Pop(out));
  // Five rounds pass 15 items through a queue of capacity 4, so storage has to be reused. The
  // round number in the values shows up an item left over from an earlier round.
  for (int round = 0; round < 5; ++round) {  // the slots are reused past the end
    EXPECT_TRUE(queue.Push(round * 10 + 1));
    EXPECT_TRUE(queue.Push(round * 10 + 2));
    EXPECT_TRUE(queue.Push(round * 10 + 3));
    // A refused push must leave the queue as it was: the pops below still give the three items and
    // then nothing.
    EXPECT_FALSE(queue.Push(99)) << "full with capacity - 1 items";
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(queue.Pop(out));
      EXPECT_EQ(out, round * 10 + i);
    }
    EXPECT_FALSE(queue.Pop(out));
  }
}

TEST(SpscQueueTest, ItemsLetGoOfWhatTheyHoldWhenPoppedOrWhenTheQueueGoes) {
  const auto held = std::make_shared<int>(7);
  {
    SpscQueue<std::shared_ptr<int>> queue(8);
    ASSERT_TRUE(queue.Push(held));
    ASSERT_TRUE(queue.Push(held));
    ASSERT_TRUE(queue.Push(held));
    // The local pointer and the three queued copies.
    EXPECT_EQ(held.use_count(), 4);
    std::shared_ptr<int> out;
    ASSERT_TRUE(queue.Pop(out));
    EXPECT_EQ(out, held);
    out.reset();
    // The local pointer and two queued copies. A slot that kept its copy after the pop would make
    // it 4.
    EXPECT_EQ(held.use_count(), 3);
  }
  EXPECT_EQ(held.use_count(), 1) << "the two left in the queue went with it";
}

TEST(SpscQueueTest, OneProducerAndOneConsumerThreadPassEveryItemInOrder) {
  constexpr int kItems = 100000;
  SpscQueue<int> queue(64);
  std::thread producer([&] {
    // The counter moves on only after a successful push, so a full queue makes the producer try
    // the same item again.
    for (int i = 0; i < kItems;) {
      if (queue.Push(i)) {
        ++i;
      }
    }
  });
  int expected = 0;
  int out = 0;
  // An empty queue just means another try. Comparing with the expected number catches lost,
  // repeated and reordered items alike.
  while (expected < kItems) {
    if (queue.Pop(out)) {
      ASSERT_EQ(out, expected);
      ++expected;
    }
  }
  producer.join();
}

}  // namespace
}  // namespace engine
