#ifndef OQLST_FILEIO_PLACE_CODES_H_
#define OQLST_FILEIO_PLACE_CODES_H_

#include <cstdint>

namespace oqlst {

// Where a checked operation stands in the program, printed in the run-time
// error report as SSSS:OOOO so a sysop can tell which check stopped the
// run. The first group names the layer, the second the check. Every
// checked call site has its own code; the README lists them all.
struct Place {
  uint16_t segment;
  uint16_t offset;
};

// Run sequence.
inline constexpr Place kPlaceChangeToHome{0x0001, 0x0010};
inline constexpr Place kPlaceListHome{0x0001, 0x0015};
inline constexpr Place kPlaceCreateMasterList{0x0001, 0x0020};
inline constexpr Place kPlaceCloseConferenceFile{0x0001, 0x0030};
inline constexpr Place kPlaceCloseMasterList{0x0001, 0x0050};

// MASTER.CFG and MASTER.DAT.
inline constexpr Place kPlaceReadHostConfigLine{0x0002, 0x0010};
inline constexpr Place kPlaceCloseConfigStage1{0x0002, 0x0020};
inline constexpr Place kPlaceOpenConfigStage2{0x0002, 0x0030};
inline constexpr Place kPlaceReadArchiverLine{0x0002, 0x0040};
inline constexpr Place kPlaceCloseConfigStage2{0x0002, 0x0050};
inline constexpr Place kPlaceSelectionAtEnd{0x0002, 0x0060};
inline constexpr Place kPlaceReadSelectionLine{0x0002, 0x0070};
inline constexpr Place kPlaceCloseSelection{0x0002, 0x0080};

// Host records.
inline constexpr Place kPlaceReadConferenceLine{0x0003, 0x0010};
inline constexpr Place kPlaceCloseHostConfig{0x0003, 0x0020};
inline constexpr Place kPlaceOpenConferenceFile{0x0003, 0x0030};
inline constexpr Place kPlaceSeekConferenceName{0x0003, 0x0040};
inline constexpr Place kPlaceReadConferenceName{0x0003, 0x0050};
inline constexpr Place kPlaceSeekAreaFilePath{0x0003, 0x0060};
inline constexpr Place kPlaceReadAreaFilePath{0x0003, 0x0070};
inline constexpr Place kPlaceCloseAreaFile{0x0003, 0x0080};

// Master list.
inline constexpr Place kPlaceCloseListing{0x0004, 0x0010};

// Archive stage.
inline constexpr Place kPlaceCloseArchiverTest{0x0005, 0x0010};
inline constexpr Place kPlaceDeleteMasterList{0x0005, 0x0020};

}  // namespace oqlst

#endif  // OQLST_FILEIO_PLACE_CODES_H_
