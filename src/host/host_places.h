#ifndef OQLST_HOST_HOST_PLACES_H_
#define OQLST_HOST_HOST_PLACES_H_

#include "fileio/place.h"

namespace oqlst {

// The checks of the host's records (see fileio/place.h).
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
// The close of the conference file at the end of stage 1 keeps the run
// sequence's code it has always had.
inline constexpr Place kPlaceCloseConferenceFile{0x0001, 0x0030,
                                                 "closing the conference file"};

// Every place above; a new one belongs here too.
inline constexpr Place kHostPlaces[] = {
    kPlaceReadConferenceLine,  kPlaceCloseHostConfig,
    kPlaceOpenConferenceFile,  kPlaceSeekConferenceName,
    kPlaceReadConferenceName,  kPlaceSeekAreaFilePath,
    kPlaceReadAreaFilePath,    kPlaceCloseAreaFile,
    kPlaceCloseConferenceFile,
};

}  // namespace oqlst

#endif  // OQLST_HOST_HOST_PLACES_H_
