#ifndef OQLST_PLATFORM_FRAME_TIMER_H_
#define OQLST_PLATFORM_FRAME_TIMER_H_

#include <chrono>
#include <thread>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace oqlst {

// A one-shot timer on a thread of its own, on which every signal is
// blocked (so that signal handlers run on the run's thread) and which has
// its own copy of the descriptor table as it stood at Start: a descriptor
// closed afterwards stays open until Stop. Each Arm that
// finds it idle has `due` called once, on that thread, `delay` after the
// Arm; further Arms before then change nothing.
class FrameTimer {
 public:
  explicit FrameTimer(std::chrono::milliseconds delay) : delay_(delay) {}
  ~FrameTimer() { Stop(); }

  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  // Starts the thread; `due(context)` is what it calls. Once only: a timer
  // that was stopped stays stopped. The calling thread can no longer be
  // cancelled (pthread_cancel) from then on.
  void Start(void (*due)(void*), void* context);
  void Arm() EXCLUDES(mutex_);
  // When it returns, `due` is not running and is not called again.
  void Stop() EXCLUDES(mutex_);

  bool running() const { return thread_.joinable(); }

 private:
  void Loop() EXCLUDES(mutex_);

  const std::chrono::milliseconds delay_;
  // Set before the thread starts, only read after.
  void (*due_)(void*) = nullptr;
  void* context_ = nullptr;
  Mutex mutex_;
  CondVar wake_;
  bool armed_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::chrono::steady_clock::time_point deadline_ GUARDED_BY(mutex_);
  // Used by the owner's thread only.
  std::thread thread_;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_FRAME_TIMER_H_
