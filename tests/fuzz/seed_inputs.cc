#include "fuzz/seed_inputs.h"

#include <cstdint>
#include <random>
#include <set>
#include <tuple>

#include "fuzz/fuzz_case.h"
#include "fuzz/run_model.h"

namespace oqlst {

std::vector<std::string> SeedInputs() {
  constexpr int kTries = 20000;
  constexpr size_t kSize = 256;
  std::mt19937 random(20240601);
  // What tells two runs apart: status, message, report, whether bytes were
  // copied, whether an area line showed "ERROR!" or was left open, and
  // whether there was a terminal.
  std::set<std::tuple<int, std::string, std::string, bool, bool, bool, bool>>
      kinds;
  // Starts from the plain normal run (all zeros) and changes a few bytes of
  // a seed kept so far at a time.
  std::vector<std::string> seeds;
  std::string input(kSize, '\0');
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const FuzzCase c = DecodeFuzzCase(
        reinterpret_cast<const uint8_t*>(input.data()), input.size());
    const Prediction p = PredictRun(c);
    if (!p.too_big) {
      bool error = false;
      bool open = false;
      for (AreaEnding ending : p.areas) {
        error |= ending == AreaEnding::kError;
        open |= ending == AreaEnding::kOpen;
      }
      const std::string& list = p.archiver_started ? p.archived_list : p.list;
      if (kinds
              .insert({p.exit_status, p.message, p.report, !list.empty(), error,
                       open, c.has_terminal})
              .second) {
        seeds.push_back(input);
      }
    }
    input = seeds[random() % seeds.size()];
    for (int change = random() % 4 + 1; change > 0; --change) {
      input[random() % kSize] = static_cast<char>(random() % 256);
    }
  }
  return seeds;
}

}  // namespace oqlst
