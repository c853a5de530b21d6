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
  const oqlst::FuzzCase c = oqlst::DecodeFuzzCase(data, size);
  const std::string failure = oqlst::RunAndCheck(c);
  if (!failure.empty()) {
    std::fprintf(stderr, "run invariant broken: %s\n", failure.c_str());
    std::abort();
  }
  const std::string disagreement = oqlst::CheckAgreesWithRun(c);
  if (!disagreement.empty()) {
    std::fprintf(stderr, "check and run disagree: %s\n", disagreement.c_str());
    std::abort();
  }
  return 0;
}
