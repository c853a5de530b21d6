#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/mutex.h"

namespace oqlst {
namespace {

using std::chrono::milliseconds;

// Several threads that each add to one count under the lock, many times:
// every addition is kept, and the holds never overlap.
TEST(LightMutexTest, HoldsNeverOverlapAndEveryChangeIsSeen) {
  LightMutex mutex;
  int count = 0;
  std::atomic<int> holding{0};
  std::atomic<bool> overlapped{false};
  constexpr int kThreads = 4;
  constexpr int kAdds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kAdds; ++i) {
        mutex.Lock();
        if (holding.fetch_add(1) != 0) overlapped = true;
        ++count;
        holding.fetch_sub(1);
        mutex.Unlock();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped.load());
  EXPECT_EQ(count, kThreads * kAdds);
}

// A thread that finds the lock taken waits until it is given back, and is
// woken then (it does not wait for good).
TEST(LightMutexTest, ATakenLockIsWaitedForUntilGivenBack) {
  // Shared with the other thread, which is left behind if it is never
  // woken.
  struct Shared {
    LightMutex mutex;
    std::atomic<bool> taken{false};
    std::promise<void> done;
  };
  auto shared = std::make_shared<Shared>();
  std::future<void> done = shared->done.get_future();
  shared->mutex.Lock();
  std::thread other([shared] {
    shared->mutex.Lock();
    shared->taken = true;
    shared->mutex.Unlock();
    shared->done.set_value();
  });
  EXPECT_EQ(done.wait_for(milliseconds(50)), std::future_status::timeout);
  EXPECT_FALSE(shared->taken.load());
  shared->mutex.Unlock();
  if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    other.detach();
    FAIL() << "the waiting thread was not woken";
  }
  other.join();
  EXPECT_TRUE(shared->taken.load());
  // Free again: taken at once.
  shared->mutex.Lock();
  shared->mutex.Unlock();
}

}  // namespace
}  // namespace oqlst
