#ifndef OQLST_RUN_PLACE_TABLE_H_
#define OQLST_RUN_PLACE_TABLE_H_

#include <algorithm>
#include <array>
#include <cstddef>

#include "archive/archive_places.h"
#include "config/config_places.h"
#include "fileio/place.h"
#include "host/host_places.h"
#include "masterlist/master_list_places.h"
#include "run/run_places.h"

namespace oqlst {

// The places of every layer in one array, in the order of their codes.
template <size_t... kSizes>
constexpr auto JoinPlaces(const Place (&... tables)[kSizes]) {
  std::array<Place, (kSizes + ...)> all{};
  size_t next = 0;
  ((std::copy(tables, tables + kSizes, all.begin() + next), next += kSizes),
   ...);
  std::sort(all.begin(), all.end(), [](const Place& a, const Place& b) {
    return a.segment != b.segment ? a.segment < b.segment : a.offset < b.offset;
  });
  return all;
}

// Every place of the program; the manual page's table is checked against
// it. A layer's new place joins it through that layer's own table.
inline constexpr auto kAllPlaces = JoinPlaces(
    kRunPlaces, kConfigPlaces, kHostPlaces, kMasterListPlaces, kArchivePlaces);

}  // namespace oqlst

#endif  // OQLST_RUN_PLACE_TABLE_H_
