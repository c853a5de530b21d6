// Writes the seed inputs of the run fuzzer into a directory, one file
// each: make_seeds DIRECTORY.
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/seed_inputs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  int count = 0;
  for (const std::string& seed : oqlst::SeedInputs()) {
    const std::string path = directory + "/seed-" + std::to_string(count++);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
    if (!out) {
      std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  std::printf("make_seeds: %d seeds in %s\n", count, directory.c_str());
  return 0;
}
