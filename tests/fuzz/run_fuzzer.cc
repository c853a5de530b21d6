// libFuzzer target: each input is a whole home directory and platform for
// one run of the program (see fuzz_case.h); a broken invariant aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_case.h"
#include "fuzz/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure =
      oqlst::RunAndCheck(oqlst::DecodeFuzzCase(data, size));
  if (!failure.empty()) {
    std::fprintf(stderr, "run invariant broken: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
