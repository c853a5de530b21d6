// OQLST builds the master list of a bulletin-board host's file areas and
// has an archiver pack it. It takes no arguments but --help and --version.
#include <span>

#include "platform/posix_file_system.h"
#include "platform/posix_process.h"
#include "platform/tty_console_device.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  oqlst::PosixFileSystem file_system;
  oqlst::TtyConsoleDevice console_device;
  oqlst::PosixProcess process;
  std::span<const char* const> arguments;
  if (argc > 1) arguments = {argv + 1, static_cast<size_t>(argc - 1)};
  return oqlst::RunProgram({&file_system, &console_device, &process},
                           arguments);
}
