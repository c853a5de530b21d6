/*
 * Tests a one-shot timer that calls a plain function with a context pointer from another thread.
 * Due is that context: it counts calls under its mutex, records the thread and signal mask, and
 * can hold a call inside until Open. A test starts the timer, arms it, waits on Due's condition
 * variable and then lets extra time pass to catch calls that should not come. Due is declared
 * before the timer in each test, so it is destroyed after it.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/frame_timer.h"

namespace oqlst {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Counts the timer's calls and notes how they were made; a call can be
// kept from returning until Open.
class Due {
 public:
  static void Call(void* context) { static_cast<Due*>(context)->Called(); }

  // Waits until `count` calls have begun; false after 5 seconds.
  bool WaitForCalls(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5),
                             [&] { return calls_ >= count; });
  }
  int calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Later calls wait until Open.
  void Close() {
    // Blocks calls that begin after this. It has to come before Arm, or the call may already have
    // returned.
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = false;
    changed_.notify_all();
  }
  bool returned() const { return returned_.load(); }
  steady_clock::time_point first_call() {
    std::lock_guard<std::mutex> lock(mutex_);
    return first_call_;
  }
  bool on_caller_thread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return on_caller_thread_;
  }
  bool signals_blocked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return signals_blocked_;
  }

 private:
  void Called() {
    sigset_t mask;
    // With a null new set this changes nothing and just reads the calling thread's mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    std::unique_lock<std::mutex> lock(mutex_);
    if (calls_ == 0) first_call_ = steady_clock::now();
    // Stays true once a call has come in on the thread that built this object, so a later correct
    // call cannot hide it.
    on_caller_thread_ =
        on_caller_thread_ || std::this_thread::get_id() == caller_;
    signals_blocked_ = sigismember(&mask, SIGINT) == 1 &&
                       sigismember(&mask, SIGTERM) == 1 &&
                       sigismember(&mask, SIGTSTP) == 1;
    ++calls_;
    // Cleared before the waiters are woken, so a test that sees the new count does not read true
    // from an earlier call.
    returned_.store(false);
    changed_.notify_all();
    // Waiting releases the mutex, so the test can still read the count and call Open while this
    // call is held.
    changed_.wait(lock, [this] { return !closed_; });
    returned_.store(true);
  }

  const std::thread::id caller_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
  bool closed_ = false;
  std::atomic<bool> returned_{false};
  steady_clock::time_point first_call_;
  bool on_caller_thread_ = false;
  bool signals_blocked_ = false;
};

TEST(FrameTimerTest, AnArmCallsOnceAfterTheDelayOnAThreadWithoutSignals) {
  Due due;
  FrameTimer timer(milliseconds(30));
  timer.Start(&Due::Call, &due);
  EXPECT_TRUE(timer.running());
  // Taken before Arm, so the measured time includes the whole delay and cannot come out short.
  steady_clock::time_point armed = steady_clock::now();
  timer.Arm();
  // Arms before the call change nothing.
  timer.Arm();
  timer.Arm();
  ASSERT_TRUE(due.WaitForCalls(1));
  EXPECT_GE(due.first_call() - armed, milliseconds(30));
  // More than three delays, enough for the two extra arms to show up if each led to a call.
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(due.calls(), 1);
  EXPECT_FALSE(due.on_caller_thread());
  EXPECT_TRUE(due.signals_blocked());
}

TEST(FrameTimerTest, AnArmAfterTheCallCallsAgain) {
  Due due;
  FrameTimer timer(milliseconds(5));
  timer.Start(&Due::Call, &due);
  for (int call = 1; call <= 3; ++call) {
    timer.Arm();
    // Returns when the call has begun, not ended, so the next Arm may come while the call is still
    // running and must count all the same.
    ASSERT_TRUE(due.WaitForCalls(call)) << "call " << call;
  }
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(due.calls(), 3);
}

TEST(FrameTimerTest, NothingIsCalledWithoutAnArmOrAfterAStop) {
  struct Case {
    const char* what;
    bool arm_before_stop;
  } cases[] = {{"never armed", false}, {"stopped before it was due", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Due due;
    FrameTimer timer(milliseconds(40));
    timer.Start(&Due::Call, &due);
    if (c.arm_before_stop) timer.Arm();
    timer.Stop();
    EXPECT_FALSE(timer.running());
    // A stopped timer stays stopped.
    timer.Arm();
    timer.Start(&Due::Call, &due);
    EXPECT_FALSE(timer.running());
    timer.Arm();
    // Three times the 40 ms delay, so a call left over from any of the arms would have come by
    // now.
    std::this_thread::sleep_for(milliseconds(120));
    EXPECT_EQ(due.calls(), 0);
  }
}

TEST(FrameTimerTest, AStopDuringTheCallWaitsForItToReturn) {
  Due due;
  FrameTimer timer(milliseconds(5));
  timer.Start(&Due::Call, &due);
  due.Close();
  timer.Arm();
  ASSERT_TRUE(due.WaitForCalls(1));
  std::atomic<bool> stopped{false};
  bool returned_before_stop_ended = false;
  // Stop waits for the held call, which needs Open from this thread. Calling Stop here directly
  // would never return.
  std::thread stopper([&] {
    timer.Stop();
    // Read straight after Stop, so false would mean that Stop came back while the call was still
    // running. The join below makes this plain bool readable here.
    returned_before_stop_ended = due.returned();
    stopped.store(true);
  });
  // Gives the other thread time to enter Stop, so that the Arm below falls after the stop has
  // begun.
  std::this_thread::sleep_for(milliseconds(80));
  EXPECT_FALSE(stopped.load());
  // An arm meanwhile is not called once the stop has begun.
  timer.Arm();
  due.Open();
  stopper.join();
  EXPECT_TRUE(returned_before_stop_ended);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(due.calls(), 1);
}

}  // namespace
}  // namespace oqlst
