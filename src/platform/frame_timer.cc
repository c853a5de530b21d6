#include "platform/frame_timer.h"

#include <pthread.h>
#include <signal.h>

namespace oqlst {

void FrameTimer::Start(void (*due)(void*), void* context) {
  if (thread_.joinable() || stopping_) return;
  due_ = due;
  context_ = context;
  // The new thread inherits the mask in force while it is made.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread(&FrameTimer::Loop, this);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void FrameTimer::Arm() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (armed_ || stopping_) return;
  armed_ = true;
  deadline_ = std::chrono::steady_clock::now() + delay_;
  wake_.notify_one();
}

void FrameTimer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
}

void FrameTimer::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (!armed_) {
      wake_.wait(lock);
      continue;
    }
    if (wake_.wait_until(lock, deadline_) != std::cv_status::timeout) continue;
    if (stopping_) break;
    if (std::chrono::steady_clock::now() < deadline_) continue;
    armed_ = false;
    lock.unlock();
    due_(context_);
    lock.lock();
  }
}

}  // namespace oqlst
