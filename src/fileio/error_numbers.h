#ifndef OQLST_FILEIO_ERROR_NUMBERS_H_
#define OQLST_FILEIO_ERROR_NUMBERS_H_

namespace oqlst {

// The file layer's own error numbers; the system's failures arrive already
// numbered from the platform (see platform/errno_map.h).
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorInvalidDrive = 15;
inline constexpr int kErrorEndOfFile = 100;
inline constexpr int kErrorShortWrite = 101;
inline constexpr int kErrorNotOpen = 103;
inline constexpr int kErrorNotOpenForReading = 104;

}  // namespace oqlst

#endif  // OQLST_FILEIO_ERROR_NUMBERS_H_
