#ifndef OQLST_FILEIO_PLACE_H_
#define OQLST_FILEIO_PLACE_H_

#include <cstdint>

namespace oqlst {

// Where a checked operation stands in the program, printed in the run-time
// error report as SSSS:OOOO so a sysop can tell which check stopped the
// run. The first group names the part of the run, the second the check:
// 0001 the run sequence, 0002 the configuration, 0003 the host records,
// 0004 the master list, 0005 the archive stage. Every checked call site
// has its own code, declared by the layer that owns its operation in that
// layer's places header (run/run_places.h, config/config_places.h,
// host/host_places.h, masterlist/master_list_places.h,
// archive/archive_places.h) and listed there in its layer's table; the
// program's whole table, kAllPlaces (run/place_table.h), joins them, and
// the manual page (docs/OQLST.1, PLACE CODES) has a row for each. A code
// never changes once a sysop has seen it.
//
// `words` says what the check was doing, for the line in words after the
// report; a '#' in them stands for the line or record number that the
// check passes (see CheckIo).
struct Place {
  uint16_t segment;
  uint16_t offset;
  const char* words = "";
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_PLACE_H_
