#ifndef OQLST_MASTERLIST_CONFERENCE_WALK_H_
#define OQLST_MASTERLIST_CONFERENCE_WALK_H_

#include <cstdint>

#include "config/settings.h"
#include "config/tool_config.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/file_status.h"
#include "fileio/text_reader.h"
#include "host/host_records.h"

namespace oqlst {

// What the walk reads: the selection file (MASTER.DAT) and the conference
// file, both open, and the area file it opens and closes for each
// conference; and what MASTER.INI leaves out (none without it).
struct WalkFiles {
  FileLayer& files;
  TextReader& selection;
  ConferenceSource conference;
  ByteFile& area_file;
  const Settings* settings = nullptr;
};

// What the walk has read of a selected conference so far.
struct WalkedConference {
  uint64_t line = 0;   // the line of MASTER.DAT that selects it
  uint64_t index = 0;  // its record: line - 1
  FileStatus sought;   // the seek to its name field
  FieldRead name;      // its 13 name bytes
  FieldRead area_file_path;
  HostOpen area_file;  // the open of its area file, once the path is read
};

// An area record as the walk read it: its listing's path is whole, its
// name may be cut short.
struct WalkedArea {
  uint64_t index = 0;
  FieldRead listing_path;
  FieldRead area_name;
  // The line of MASTER.INI whose "skip" leaves it out; 0 when none does.
  int left_out_by = 0;
};

// How far the walk has gone with a conference when it tells its consumer.
enum class ConferenceStep {
  kSought,          // the seek to its name field: `sought`
  kNamed,           // its name read: `name`
  kAreaFileOpened,  // its area file's path read and the file opened
};

// Whoever the walk yields to, in the order it reads: the run's copier,
// the check's report. The walk calls it before the operation that may
// block next, so that what it shows is on the screen by then.
class WalkConsumer {
 public:
  virtual ~WalkConsumer() = default;
  // Each line of MASTER.DAT read, the end of the file (`at_end`) and a
  // failed read; the walk ends after the last two.
  virtual void Selection(const SelectionRead& line) = 0;
  // A step of a selected conference. After a step that failed the walk
  // reads no more of the conference; false ends the whole walk.
  virtual bool Conference(const WalkedConference& conference,
                          ConferenceStep step) = 0;
  // An area record read: the walk goes on to its listing only when the
  // area's name is whole, and else ends the area file there.
  virtual void Area(const WalkedConference& conference,
                    const WalkedArea& area) = 0;
  // An area record that MASTER.INI leaves out (`left_out_by`): in place of
  // Area, and its listing is not opened.
  virtual void AreaLeftOut(const WalkedConference& conference,
                           const WalkedArea& area) = 0;
  // The area's listing, opened for reading (or why not, `opened`). The
  // walk closes it after this when it is still open.
  virtual void Listing(const WalkedConference& conference,
                       const WalkedArea& area, ByteFile& listing,
                       const HostOpen& opened) = 0;
  // The close of the area file after its last record.
  virtual void AreaFileClosed(const WalkedConference& conference,
                              FileStatus closed) = 0;
};

// The one walk of the selected conferences and their areas: reads
// MASTER.DAT line by line (line k stands for conference record k - 1) and,
// for each line that selects, the conference's record, its area file and
// every area record in it up to the first that cannot be read in full (the
// end of the area file, a record cut short, or a failed read: none of these
// is a failure of the walk), and opens each area's listing, but for the
// areas MASTER.INI leaves out, whose listings it does not open. Ends at the end
// of MASTER.DAT, at a failure to read it, or when the consumer ends it.
void WalkConferences(const WalkFiles& walk, WalkConsumer& consumer);

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_CONFERENCE_WALK_H_
