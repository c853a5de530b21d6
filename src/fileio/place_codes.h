#ifndef OQLST_FILEIO_PLACE_CODES_H_
#define OQLST_FILEIO_PLACE_CODES_H_

#include <cstdint>

namespace oqlst {

// Where a checked operation stands in the program, printed in the run-time
// error report as SSSS:OOOO so a sysop can tell which check stopped the
// run. The first group names the layer, the second the check. Every
// checked call site has its own code, listed in kAllPlaces below; the
// manual page (docs/OQLST.1, PLACE CODES) has a row for each.
//
// `words` says what the check was doing, for the line in words after the
// report; a '#' in them stands for the line or record number that the
// check passes (see CheckIo).
struct Place {
  uint16_t segment;
  uint16_t offset;
  const char* words = "";
};

// Run sequence.
inline constexpr Place kPlaceChangeToHome{0x0001, 0x0010,
                                          "changing to the home directory"};
inline constexpr Place kPlaceListHome{
    0x0001, 0x0015, "looking for another master list in the home"};
inline constexpr Place kPlaceLockHome{0x0001, 0x0018, "locking MASTER.LCK"};
inline constexpr Place kPlaceCreateMasterList{0x0001, 0x0020,
                                              "creating master.lst"};
inline constexpr Place kPlaceCloseConferenceFile{0x0001, 0x0030,
                                                 "closing the conference file"};
inline constexpr Place kPlaceCloseMasterList{0x0001, 0x0050,
                                             "closing master.lst"};

// MASTER.CFG and MASTER.DAT.
inline constexpr Place kPlaceReadHostConfigLine{0x0002, 0x0010,
                                                "reading line # of MASTER.CFG"};
inline constexpr Place kPlaceCloseConfigStage1{0x0002, 0x0020,
                                               "closing MASTER.CFG"};
inline constexpr Place kPlaceOpenConfigStage2{
    0x0002, 0x0030, "opening MASTER.CFG again at stage 2"};
inline constexpr Place kPlaceReadArchiverLine{0x0002, 0x0040,
                                              "reading line 1 of MASTER.CFG"};
inline constexpr Place kPlaceCloseConfigStage2{0x0002, 0x0050,
                                               "closing MASTER.CFG at stage 2"};
inline constexpr Place kPlaceSelectionAtEnd{
    0x0002, 0x0060, "testing whether MASTER.DAT ends before line #"};
inline constexpr Place kPlaceReadSelectionLine{0x0002, 0x0070,
                                               "reading line # of MASTER.DAT"};
inline constexpr Place kPlaceCloseSelection{0x0002, 0x0080,
                                            "closing MASTER.DAT"};

// Host records.
inline constexpr Place kPlaceReadConferenceLine{
    0x0003, 0x0010, "reading line # of the host configuration file"};
inline constexpr Place kPlaceCloseHostConfig{
    0x0003, 0x0020, "closing the host configuration file"};
inline constexpr Place kPlaceOpenConferenceFile{0x0003, 0x0030,
                                                "opening the conference file"};
inline constexpr Place kPlaceSeekConferenceName{
    0x0003, 0x0040, "seeking to the name of conference record #"};
inline constexpr Place kPlaceReadConferenceName{
    0x0003, 0x0050, "reading the name of conference record #"};
inline constexpr Place kPlaceSeekAreaFilePath{
    0x0003, 0x0060, "seeking to the area-file path of conference record #"};
inline constexpr Place kPlaceReadAreaFilePath{
    0x0003, 0x0070, "reading the area-file path of conference record #"};
inline constexpr Place kPlaceCloseAreaFile{
    0x0003, 0x0080, "closing the area file of conference record #"};

// Master list.
inline constexpr Place kPlaceCloseListing{
    0x0004, 0x0010, "copying the listing of area record # into master.lst"};

// Archive stage.
inline constexpr Place kPlaceCloseArchiverTest{
    0x0005, 0x0010, "closing the archiver's file after the test"};
inline constexpr Place kPlaceDeleteMasterList{0x0005, 0x0020,
                                              "deleting master.lst"};

// Every place above, in the order of their codes. A new place belongs here
// too; the manual page's table is checked against this list.
inline constexpr Place kAllPlaces[] = {
    kPlaceChangeToHome,
    kPlaceListHome,
    kPlaceLockHome,
    kPlaceCreateMasterList,
    kPlaceCloseConferenceFile,
    kPlaceCloseMasterList,
    kPlaceReadHostConfigLine,
    kPlaceCloseConfigStage1,
    kPlaceOpenConfigStage2,
    kPlaceReadArchiverLine,
    kPlaceCloseConfigStage2,
    kPlaceSelectionAtEnd,
    kPlaceReadSelectionLine,
    kPlaceCloseSelection,
    kPlaceReadConferenceLine,
    kPlaceCloseHostConfig,
    kPlaceOpenConferenceFile,
    kPlaceSeekConferenceName,
    kPlaceReadConferenceName,
    kPlaceSeekAreaFilePath,
    kPlaceReadAreaFilePath,
    kPlaceCloseAreaFile,
    kPlaceCloseListing,
    kPlaceCloseArchiverTest,
    kPlaceDeleteMasterList,
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_PLACE_CODES_H_
