// oqlst_floor: the least work that builds the master list of a benchmark
// host, as the floor that bench/run times OQLST against.
//
//   oqlst_floor [--keep]
//
// Run in a home directory that `oqlst_workload layout` wrote (names in the
// records plain paths, padded with NUL), it follows the host's files as
// OQLST does: line 3 of MASTER.CFG names the host configuration file, whose
// line 31 plus ".@@@" names the conference file; each line "1" of
// MASTER.DAT selects the conference record of its number; each selected
// record names an area file, each of whose records names a listing. It
// appends every listing to master.lst with the fewest system calls that
// can: per listing one open, one status, one kernel copy of the size that
// the status gives and one close (read and write in blocks where the
// system cannot copy between the two files, as OQLST falls back); per
// area file one read for each 512 records; per conference one read of its
// record. Its rows (the lines OQLST writes to its log when there is no
// terminal) are held in 32 KiB and written to standard error one call a
// buffer. The master list is then deleted, as by a run whose archiver
// succeeded, unless --keep is given.
//
// Exits 0 when every listing was added; 1, after a message, when a file
// of the host could not be read or a listing could not be added.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/host_tree.h"

namespace {

namespace host_layout = oqlst::host_layout;

constexpr size_t kAreaBlockRecords = 512;
constexpr size_t kRowCapacity = 32 * 1024;
constexpr size_t kCopyBlock = 10000;
// The text reader cuts every line at this many characters.
constexpr size_t kMaxLine = 255;
constexpr const char kMasterList[] = "master.lst";

// Reports `what` on standard error, with the system's reason when errno
// holds one.
void Complain(const std::string& what) {
  const int error = errno;
  std::string message = "oqlst_floor: " + what;
  if (error != 0) {
    message += ": ";
    message += std::strerror(error);
  }
  message += "\n";
  (void)!write(STDERR_FILENO, message.data(), message.size());
}

// The rows on their way to standard error.
class Rows {
 public:
  void Append(std::string_view text) {
    if (text.size() > kRowCapacity - size_) Flush();
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  // A record's field as the log shows it: NUL bytes as blanks.
  void AppendField(const char* field, size_t width) {
    if (width > kRowCapacity - size_) Flush();
    for (size_t i = 0; i < width; ++i) {
      data_[size_++] = field[i] == '\0' ? ' ' : field[i];
    }
  }
  // Ends the row, its trailing blanks trimmed.
  void EndRow() {
    while (size_ > row_start_ && data_[size_ - 1] == ' ') --size_;
    Append("\n");
    row_start_ = size_;
  }
  void Flush() {
    size_t at = 0;
    while (at < size_) {
      ssize_t n = write(STDERR_FILENO, data_ + at, size_ - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    size_ = 0;
    row_start_ = 0;
  }

 private:
  char data_[kRowCapacity];
  size_t size_ = 0;
  size_t row_start_ = 0;
};

// Opens `name` for reading and takes its status; -1 with a message when it
// cannot be opened or is no regular file.
int OpenRegular(const char* name, struct stat* status) {
  errno = 0;
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Complain(std::string("cannot open ") + name);
    return -1;
  }
  if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
    Complain(std::string("not a regular file: ") + name);
    close(fd);
    return -1;
  }
  return fd;
}

// The whole of a small text file; false with a message when it cannot be
// read.
bool ReadText(const char* name, std::string* text) {
  struct stat status;
  int fd = OpenRegular(name, &status);
  if (fd < 0) return false;
  text->clear();
  char block[4096];
  for (;;) {
    ssize_t n = read(fd, block, sizeof(block));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Complain(std::string("cannot read ") + name);
      close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(block, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// Splits text as OQLST's text reader does: a line ends at CR, a LF right
// after it belongs to the line end, a Ctrl-Z ends the text, and every line
// is cut at 255 characters.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool Next(std::string* line) {
    if (at_ >= text_.size() || text_[at_] == '\x1a') return false;
    line->clear();
    while (at_ < text_.size() && text_[at_] != '\r' && text_[at_] != '\x1a') {
      if (line->size() < kMaxLine) *line += text_[at_];
      ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '\r') {
      ++at_;
      if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    }
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// Line `number` (from 1) of the text file `name`; false with a message when
// the file cannot be read or is shorter.
bool LineOf(const char* name, int number, std::string* line) {
  std::string text;
  if (!ReadText(name, &text)) return false;
  Lines lines(text);
  for (int i = 1; i <= number; ++i) {
    if (!lines.Next(line)) {
      errno = 0;
      Complain(std::string(name) + " has no line " + std::to_string(number));
      return false;
    }
  }
  return true;
}

// A field used as a file name: its bytes up to the first NUL.
std::string NameIn(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}

// Appends the listing `fd` of `size` bytes to `master`; false when a
// read or write failed.
bool Append(int fd, uint64_t size, int master) {
  uint64_t copied = 0;
  while (copied < size) {
    ssize_t n = copy_file_range(fd, nullptr, master, nullptr,
                                static_cast<size_t>(size - copied), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    copied += static_cast<uint64_t>(n);
  }
  if (size > 0 && copied >= size) return true;
  // The system copied no further, or the status told no size (as some
  // files report themselves empty): the rest by read and write, to the
  // listing's end however long it now is.
  char block[kCopyBlock];
  for (;;) {
    ssize_t n = read(fd, block, sizeof(block));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t at = 0; at < n;) {
      ssize_t w = write(master, block + at, static_cast<size_t>(n - at));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      at += w;
    }
  }
}

struct Counts {
  uint64_t added = 0;
  uint64_t failed = 0;
};

// Adds the listings of the area file `name`; false when it cannot be read.
bool AddAreas(const std::string& name, int master, Rows* rows, Counts* counts) {
  using namespace host_layout;
  struct stat status;
  int fd = OpenRegular(name.c_str(), &status);
  if (fd < 0) return false;
  static char block[kAreaBlockRecords * kAreaRecordSize];
  size_t held = 0;
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, block + held, sizeof(block) - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Complain("cannot read " + name);
      ok = false;
      break;
    }
    held += static_cast<size_t>(n);
    size_t records = held / kAreaRecordSize;
    for (size_t r = 0; r < records; ++r) {
      const char* record = block + r * kAreaRecordSize;
      rows->Append("   Adding: ");
      rows->AppendField(record + kListingAt, kListingSize);
      rows->Append(" - ");
      rows->AppendField(record + kAreaNameAt, kAreaNameSize);
      const std::string listing = NameIn(record + kListingAt, kListingSize);
      struct stat listing_status;
      int listing_fd = OpenRegular(listing.c_str(), &listing_status);
      bool added =
          listing_fd >= 0 &&
          Append(listing_fd, static_cast<uint64_t>(listing_status.st_size),
                 master);
      if (listing_fd >= 0) close(listing_fd);
      rows->Append(added ? " done." : "ERROR!");
      rows->EndRow();
      ++(added ? counts->added : counts->failed);
    }
    // A regular file gives less than asked only at its end.
    if (n == 0 || held < sizeof(block)) break;
    held = 0;
  }
  close(fd);
  return ok;
}

int Run(bool keep) {
  using namespace host_layout;
  std::string host_config;
  std::string conference_file;
  std::string selection;
  if (!LineOf("MASTER.CFG", 3, &host_config) ||
      !LineOf(host_config.c_str(), kConferenceFileLine, &conference_file) ||
      !ReadText("MASTER.DAT", &selection)) {
    return 1;
  }
  conference_file += ".@@@";
  errno = 0;
  int master =
      open(kMasterList, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (master < 0) {
    Complain("cannot create master.lst");
    return 1;
  }
  struct stat status;
  int conferences = OpenRegular(conference_file.c_str(), &status);
  if (conferences < 0) return 1;

  static Rows rows;
  rows.Append("Stage 1 - Reading ");
  rows.Append(conference_file);
  rows.EndRow();
  Counts counts;
  bool ok = true;
  Lines lines(selection);
  std::string line;
  for (uint64_t index = 0; ok && lines.Next(&line); ++index) {
    if (line != "1") continue;
    char record[kConferenceRecordSize];
    ssize_t n = pread(conferences, record, sizeof(record),
                      static_cast<off_t>(index * kConferenceRecordSize));
    if (n != static_cast<ssize_t>(sizeof(record))) {
      errno = n < 0 ? errno : 0;
      Complain(conference_file + " has no record " + std::to_string(index));
      ok = false;
      break;
    }
    rows.EndRow();
    rows.Append(" Prosessing conference, ");
    rows.AppendField(record + kConferenceNameAt, kConferenceNameSize);
    rows.EndRow();
    ok = AddAreas(NameIn(record + kAreaFileAt, kAreaFileSize), master, &rows,
                  &counts);
  }
  close(conferences);
  rows.EndRow();
  rows.Append("Stage 2 - Compres Master List");
  rows.EndRow();
  rows.Flush();
  if (close(master) != 0) {
    Complain("cannot write master.lst");
    ok = false;
  }
  if (!keep) unlink(kMasterList);
  if (counts.failed > 0) {
    errno = 0;
    Complain(std::to_string(counts.failed) + " listings not added");
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc == 2 && std::strcmp(argv[1], "--keep") == 0;
  if (argc > 2 || (argc == 2 && !keep)) {
    static const char kUsage[] = "usage: oqlst_floor [--keep]\n";
    (void)!write(STDERR_FILENO, kUsage, sizeof(kUsage) - 1);
    return 2;
  }
  return Run(keep);
}
