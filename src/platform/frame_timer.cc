#include "platform/frame_timer.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

namespace oqlst {

void FrameTimer::Start(void (*due)(void*), void* context) {
  {
    MutexLock lock(&mutex_);
    if (thread_.joinable() || stopping_) return;
  }
  due_ = due;
  context_ = context;
  // With a second thread, glibc marks every system call that may be a
  // point of cancellation, before and after, by two atomic operations on
  // the calling thread's state (four calls a listing), unless the thread's
  // cancellation is asynchronous already. No thread of the program is
  // ever cancelled: the caller's cancellation is turned off, and then made
  // asynchronous, which being off it never acts on, so that its calls skip
  // the marks.
  int previous;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
  pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, &previous);
  // The new thread inherits the mask in force while it is made.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread(&FrameTimer::Loop, this);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void FrameTimer::Arm() {
  MutexLock lock(&mutex_);
  if (armed_ || stopping_) return;
  armed_ = true;
  deadline_ = std::chrono::steady_clock::now() + delay_;
  wake_.Signal();
}

void FrameTimer::Stop() {
  {
    MutexLock lock(&mutex_);
    stopping_ = true;
    wake_.Signal();
  }
  if (thread_.joinable()) thread_.join();
}

void FrameTimer::Loop() {
  // A table of descriptors of its own: while the table is shared, every
  // call of the run's thread on a descriptor (four for each listing) costs
  // the kernel a count taken and given back on the open file. This thread
  // writes only to descriptors open before it starts (the terminal,
  // standard error), which its copy keeps; what the run's thread closes
  // meanwhile stays open here until the thread ends. A failure leaves the
  // table shared, which works as well, only slower.
  unshare(CLONE_FILES);
  MutexLock lock(&mutex_);
  while (!stopping_) {
    if (!armed_) {
      wake_.Wait(&mutex_);
      continue;
    }
    if (wake_.WaitUntil(&mutex_, deadline_)) continue;
    if (stopping_) break;
    if (std::chrono::steady_clock::now() < deadline_) continue;
    armed_ = false;
    mutex_.Unlock();
    due_(context_);
    mutex_.Lock();
  }
}

}  // namespace oqlst
