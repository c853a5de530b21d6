#ifndef OQLST_PLATFORM_FRAME_TIMER_H_
#define OQLST_PLATFORM_FRAME_TIMER_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace oqlst {

// A one-shot timer on a thread of its own, on which every signal is
// blocked (so that signal handlers run on the run's thread). Each Arm that
// finds it idle has `due` called once, on that thread, `delay` after the
// Arm; further Arms before then change nothing.
class FrameTimer {
 public:
  explicit FrameTimer(std::chrono::milliseconds delay) : delay_(delay) {}
  ~FrameTimer() { Stop(); }

  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  // Starts the thread; `due(context)` is what it calls. Once only: a timer
  // that was stopped stays stopped.
  void Start(void (*due)(void*), void* context);
  void Arm();
  // When it returns, `due` is not running and is not called again.
  void Stop();

  bool running() const { return thread_.joinable(); }

 private:
  void Loop();

  const std::chrono::milliseconds delay_;
  void (*due_)(void*) = nullptr;
  void* context_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool armed_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_FRAME_TIMER_H_
