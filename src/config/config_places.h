/*
 * Gives each checked step of reading MASTER.CFG and MASTER.DAT a compile-time constant: two
 * numbers and a phrase saying what was being done. The first number is 0x0002 throughout, so only
 * the second, from 0x0010 to 0x0080 in steps of 0x0010, tells two places apart and must stay
 * unique.
 */
#ifndef OQLST_CONFIG_CONFIG_PLACES_H_
#define OQLST_CONFIG_CONFIG_PLACES_H_

#include "fileio/place.h"

namespace oqlst {

// The checks of MASTER.CFG and MASTER.DAT (see fileio/place.h).
inline constexpr Place kPlaceReadHostConfigLine{0x0002, 0x0010,
                                                "reading line # of MASTER.CFG"};
inline constexpr Place kPlaceCloseConfigStage1{0x0002, 0x0020,
                                               "closing MASTER.CFG"};
// Stage 2 has its own open, read and close places, so its steps stay distinct from stage 1's on
// the same file.
inline constexpr Place kPlaceOpenConfigStage2{
    0x0002, 0x0030, "opening MASTER.CFG again at stage 2"};
inline constexpr Place kPlaceReadArchiverLine{0x0002, 0x0040,
                                              "reading line 1 of MASTER.CFG"};
inline constexpr Place kPlaceCloseConfigStage2{0x0002, 0x0050,
                                               "closing MASTER.CFG at stage 2"};
// The end test and the read of a line are separate places, 0x0060 and 0x0070.
inline constexpr Place kPlaceSelectionAtEnd{
    0x0002, 0x0060, "testing whether MASTER.DAT ends before line #"};
inline constexpr Place kPlaceReadSelectionLine{0x0002, 0x0070,
                                               "reading line # of MASTER.DAT"};
inline constexpr Place kPlaceCloseSelection{0x0002, 0x0080,
                                            "closing MASTER.DAT"};

// Every place above; a new one belongs here too.
inline constexpr Place kConfigPlaces[] = {
    kPlaceReadHostConfigLine, kPlaceCloseConfigStage1, kPlaceOpenConfigStage2,
    kPlaceReadArchiverLine,   kPlaceCloseConfigStage2, kPlaceSelectionAtEnd,
    kPlaceReadSelectionLine,  kPlaceCloseSelection,
};

}  // namespace oqlst

#endif  // OQLST_CONFIG_CONFIG_PLACES_H_
