/*
 * Checks the shared instance behind CSingletonProperty: it is built on first use, initialised
 * once, replaced after Dispose, built once under concurrent first use, and can be built later if
 * its constructor threw. The instance is static per type, so tests using Counted share its state,
 * while Racy and Failing each serve one test.
 */
#include "host/core/singleton.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace host {
namespace {

struct Counted : ISingleton {
  static inline int constructed = 0;
  int initCalls = 0;
  Counted() { ++constructed; }
  void OnSingletonInit() override { ++initCalls; }
};

TEST(SingletonTest, InstanceIsCreatedOnceAndInitialised) {
  // Drops an instance left by an earlier test before the counter goes back to zero.
  CSingletonProperty<Counted>::Dispose();
  Counted::constructed = 0;
  auto a = CSingletonProperty<Counted>::Instance();
  auto b = CSingletonProperty<Counted>::Instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(Counted::constructed, 1);
  EXPECT_EQ(a->initCalls, 1);
}

TEST(SingletonTest, DisposeThenInstanceGivesANewInitialisedObject) {
  auto first = CSingletonProperty<Counted>::Instance();
  CSingletonProperty<Counted>::Dispose();
  auto second = CSingletonProperty<Counted>::Instance();
  EXPECT_NE(first, second);
  EXPECT_EQ(second->initCalls, 1);
  EXPECT_EQ(first->initCalls, 1);  // the forgotten object is not told, and stays valid
}

struct Racy : ISingleton {
  static inline std::atomic<int> constructed = 0;
  Racy() { ++constructed; }
  void OnSingletonInit() override {}
};

TEST(SingletonTest, ConcurrentFirstAccessCreatesOneInstance) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates.
  std::vector<std::shared_ptr<Racy>> seen(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] { seen[i] = CSingletonProperty<Racy>::Instance(); });
  }
  for (auto& t : threads) {
    t.join();
  }
  EXPECT_EQ(Racy::constructed, 1);
  for (const auto& s : seen) {
    EXPECT_EQ(s, seen[0]);
  }
}

struct Failing : ISingleton {
  static inline bool fail = true;
  Failing() {
    if (fail) {
      throw std::runtime_error("construction failed");
    }
  }
  void OnSingletonInit() override {}
};

TEST(SingletonTest, FailedCreationReleasesTheLock) {
  // A throwing constructor must leave nothing stored and no lock held, or the second call would
  // block.
  EXPECT_THROW(CSingletonProperty<Failing>::Instance(), std::runtime_error);
  Failing::fail = false;
  EXPECT_NE(CSingletonProperty<Failing>::Instance(), nullptr);
}

}  // namespace
}  // namespace host
