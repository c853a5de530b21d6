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

}  // namespace oqlst

#endif  // OQLST_CONSOLE_BYTE_BLOCKS_H_
