#ifndef OQLST_CONSOLE_SCREEN_RENDERER_H_
#define OQLST_CONSOLE_SCREEN_RENDERER_H_

#include "console/screen_model.h"

namespace oqlst {

// Brings a device up to date with the screen model: follows the model's
// changes as its observer and holds the output until Flush.
class ScreenRenderer : public ScreenObserver {
 public:
  // Sends everything held to the device.
  virtual void Flush() = 0;
  // True when Flush would send something.
  virtual bool HasHeld() const = 0;
  // At the end of the run: sends everything held and leaves the device as
  // the run's last output left it.
  virtual void Finish() = 0;
  // Another program has drawn on the device; its cursor is no longer
  // where the model has it.
  virtual void ResumeAfterProgram() {}
  // The device lost what it showed (the run was stopped and others wrote
  // meanwhile): the next Flush draws the whole model again.
  virtual void DrawAgain() {}
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_SCREEN_RENDERER_H_
