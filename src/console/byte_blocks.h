#ifndef OQLST_CONSOLE_BYTE_BLOCKS_H_
#define OQLST_CONSOLE_BYTE_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace oqlst {

// Passes over a row's codes in blocks of kByteBlock bytes, a loop of a
// fixed count that the compiler makes one vector operation. A run of at
// least one block is covered by whole blocks only: the last one ends at
// the run's end and may overlap the one before it, so no byte is left for
// a loop a byte at a time. A pass over blocks must therefore give the same
// outcome when it sees a byte twice: a flag or'd in, a byte written again
// with the same value.
constexpr size_t kByteBlock = 16;

// A flag a byte of the block, or'd in block by block.
struct BlockFlags {
  uint8_t lane[kByteBlock] = {};

  // Whether any lane is set.
  bool Any() const {
    uint64_t low;
    uint64_t high;
    std::memcpy(&low, lane, sizeof(low));
    std::memcpy(&high, lane + sizeof(low), sizeof(high));
    return (low | high) != 0;
  }
};

// Calls `pass(offset)` for blocks of kByteBlock bytes from offset 0 whose
// union is bytes 0 to `count` - 1, each byte in one or two blocks. `count`
// is at least kByteBlock.
template <typename Pass>
inline void ForEachByteBlock(size_t count, Pass pass) {
  for (size_t offset = 0; offset + kByteBlock < count; offset += kByteBlock) {
    pass(offset);
  }
  pass(count - kByteBlock);
}

// Whether the kByteBlock bytes from `bytes` all equal `value`.
inline bool BlockIsAll(uint8_t value, const uint8_t* bytes) {
  uint8_t block[kByteBlock];
  std::memcpy(block, bytes, kByteBlock);
  BlockFlags others;
  for (size_t i = 0; i < kByteBlock; ++i) {
    others.lane[i] = static_cast<uint8_t>(block[i] != value);
  }
  return !others.Any();
}

// How many of the `count` bytes from `bytes` equal `value` before the
// first one that does not: whole blocks by one pass each, then a byte at a
// time.
inline size_t RunOfByte(uint8_t value, const uint8_t* bytes, size_t count) {
  size_t run = 0;
  while (run + kByteBlock <= count && BlockIsAll(value, bytes + run)) {
    run += kByteBlock;
  }
  while (run < count && bytes[run] == value) ++run;
  return run;
}

}  // namespace oqlst

#endif  // OQLST_CONSOLE_BYTE_BLOCKS_H_
