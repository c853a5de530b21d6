#ifndef OQLST_PLATFORM_BLOCKING_CALL_HOOK_H_
#define OQLST_PLATFORM_BLOCKING_CALL_HOOK_H_

namespace oqlst {

// Told right before the file layer makes a system call that can block (an
// open or create, a read, a write, a delete, a change of directory), so
// that text held for the screen is shown first. Seeks and closes, which
// do not wait, are not announced.
class BlockingCallHook {
 public:
  virtual ~BlockingCallHook() = default;
  virtual void BeforeBlockingCall() = 0;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_BLOCKING_CALL_HOOK_H_
