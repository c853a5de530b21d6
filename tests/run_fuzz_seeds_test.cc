#include <gtest/gtest.h>

#include <string>

#include "fuzz/fuzz_case.h"
#include "fuzz/run_check.h"
#include "fuzz/run_model.h"
#include "fuzz/seed_inputs.h"

namespace oqlst {
namespace {

// The fuzzer's seeds, run as the fuzzer runs them: every one keeps every
// invariant of the run.
TEST(RunFuzzSeedsTest, EverySeedKeepsTheInvariants) {
  const std::vector<std::string> seeds = SeedInputs();
  ASSERT_GE(seeds.size(), 8u);
  bool copied = false;
  for (size_t i = 0; i < seeds.size(); ++i) {
    FuzzCase c = DecodeFuzzCase(
        reinterpret_cast<const uint8_t*>(seeds[i].data()), seeds[i].size());
    EXPECT_EQ(RunAndCheck(c), "") << "seed " << i;
    EXPECT_EQ(CheckAgreesWithRun(c), "") << "seed " << i;
    for (AreaEnding ending : PredictRun(c).areas) {
      copied |= ending == AreaEnding::kDone;
    }
    // Again with the listings copied by the file system itself; the
    // copier's chunked faults then no longer fall where the rules say.
    c.copy_range = !c.copy_range;
    for (FuzzFault& fault : c.faults) {
      if (fault.op == FileOp::kRead || fault.op == FileOp::kWrite) {
        fault.predictable = false;
      }
    }
    EXPECT_EQ(RunAndCheck(c), "") << "seed " << i << ", copy turned over";
    // And with output held for frames: sent only at the run's own waits,
    // then by a timer that fires before every few file calls.
    for (int every : {0, 1, 3}) {
      c.timer = true;
      c.timer_every = every;
      EXPECT_EQ(RunAndCheck(c), "") << "seed " << i << ", timer " << every;
    }
  }
  EXPECT_TRUE(copied) << "no seed copies a listing";
}

// The stream checks catch what they are for.
TEST(RunFuzzSeedsTest, StreamChecksRejectRawBytes) {
  EXPECT_EQ(CheckTerminalStream("\033[2;1H\033[0;37;40mA\xe2\x86\x90\r\n\a"
                                "\0337\033[r\0338\033[0m"),
            "");
  for (const char* raw : {"\033]0;title\a", "\033c", "\033[31m", "\033[6n",
                          "\x9bJ", "\x01", "\xc2\x9b", "\x7f", "\xc0\xaf"}) {
    EXPECT_NE(CheckTerminalStream(raw), "") << raw;
    EXPECT_NE(CheckLogStream(raw), "") << raw;
  }
  EXPECT_EQ(CheckLogStream("Stage 1 - Reading \xe2\x86\x90\n"), "");
  EXPECT_NE(CheckLogStream("\r"), "");
}

}  // namespace
}  // namespace oqlst
