#include "fuzz/fuzz_case.h"

#include <cerrno>
#include <string_view>

namespace oqlst {
namespace {

// The input: a header of decisions at fixed places, so that a change of
// one decision leaves the others as they were, then a stream of the bytes
// that fill fields and make choices per record. Both read as zeros once
// the input has run out.
class ByteSource {
 public:
  static constexpr size_t kHeaderSize = 64;

  ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Decision `at` of the header.
  uint8_t At(size_t at) const { return at < size_ ? data_[at] : 0; }
  int WordAt(size_t at) const { return At(at) | (At(at + 1) << 8); }

  // The stream after the header.
  uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
  std::string Bytes(size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(Byte());
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = kHeaderSize;
};

// Places of the header's decisions.
enum Decision : size_t {
  kFlags = 0,
  kConfigKind,
  kArchiverLine,
  kConfigLine2,
  kHostConfigLine,
  kHostKind,
  kConferenceLine,
  kConferenceShape,
  kFarConference,
  kConferenceCut,
  kSelectionShape,
  kSelectionLines,
  kAreaShapes,                           // 4 bytes
  kAreaTails = kAreaShapes + 4,          // 4 bytes
  kListingShapes = kAreaTails + 4,       // 4 bytes
  kListingSizes = kListingShapes + 4,    // 4 words
  kListingPatterns = kListingSizes + 8,  // 4 bytes
  kFaultCount = kListingPatterns + 4,
  kFaults = kFaultCount + 1,  // 3 faults of 5 bytes
  kListLimit = kFaults + 15,  // 1 word
  kPlatform = kListLimit + 2,
};
static_assert(kPlatform + 1 <= ByteSource::kHeaderSize);

std::string Home(std::string_view name) {
  return std::string(kHome) + "/" + std::string(name);
}

std::string WithNul(std::string_view name, std::string_view rest) {
  std::string text(name);
  text += '\0';
  text += rest;
  return text;
}

// Bytes that are not a path: no '/' and never "." or "..".
std::string JunkName(ByteSource& in, size_t size) {
  std::string name = "J";
  for (char c : in.Bytes(size)) name += c == '/' ? '_' : c;
  return name;
}

// A field shown on the screen, with the controls taken out in plain mode.
std::string ShownField(ByteSource& in, size_t size, bool plain) {
  std::string field = in.Bytes(size);
  if (plain) {
    for (char& c : field) {
      if (c == 7 || c == 8 || c == 10 || c == 13) c = '?';
    }
  }
  return field;
}

// `bytes` cut or padded with NUL to `width`.
std::string Fit(std::string bytes, size_t width) {
  bytes.resize(width, '\0');
  return bytes;
}

std::string LineEnd(int style, ByteSource& in) {
  switch (style) {
    case 1:
      return "\n";
    case 2:
      return "\r";
    case 3:
      return (in.Byte() & 1) ? "\n" : "\r\n";
    default:
      return "\r\n";
  }
}

// Listing names that would drive a terminal if they reached it raw; the
// plain one holds no control that moves the cursor or rings.
constexpr char kHostileListing[] =
    "\x1b]0;owned\x07\x1b[31m\x9b"
    "2J";
constexpr char kHostilePlainListing[] =
    "\x1b]0;owned\x1b\\\x1b[31m\x9b"
    "2J";

}  // namespace

FuzzCase DecodeFuzzCase(const uint8_t* data, size_t size) {
  ByteSource in(data, size);
  FuzzCase c;

  const uint8_t flags = in.At(kFlags);
  c.has_terminal = (flags & 1) == 0;
  c.plain_fields = (flags & 2) == 0;
  c.archiver_end = static_cast<ArchiverEnd>((flags >> 2) & 3);
  c.archiver_removes_list = (flags & 16) != 0;
  if ((flags & 32) != 0) c.terminal_size = {40, 12};
  const int line_end_style = (flags >> 6) & 3;

  c.directories = {kHome, Home("DIR"), Home("CDIR.@@@")};
  const std::string program(79, 'P');
  c.files[Home("PACK")] = "#!/bin/sh\n";
  c.files[Home(program)] = "#!/bin/sh\n";

  // MASTER.CFG.
  const uint8_t config_kind = in.At(kConfigKind);
  std::string line1;
  switch (in.At(kArchiverLine) % 8) {
    case 0:
      line1 = "PACK";
      break;
    case 1:
      line1 = "NOPE";
      break;
    case 2:
      line1 = "";
      break;
    case 3:
      line1 = "DIR";
      break;
    case 4:
      line1 = "/bin/sh -c reboot";
      break;
    case 5:
      line1 = WithNul("PACK", in.Bytes(4));
      break;
    case 6:
      line1 = "MASTER.CFG";
      break;
    default:
      line1 = program + "xx";
      break;
  }
  const std::string line2 = in.Bytes(in.At(kConfigLine2) % 40);
  std::string line3;
  switch (in.At(kHostConfigLine) % 8) {
    case 0:
      line3 = "HOST.CFG";
      break;
    case 1:
      line3 = "NOHOST";
      break;
    case 2:
      line3 = "";
      break;
    case 3:
      line3 = "DIR";
      break;
    case 4:
      line3 = WithNul("HOST.CFG", in.Bytes(4));
      break;
    case 5:
      line3 = std::string(79, 'H') + "xx";
      break;
    case 6:
      line3 = "NODIR/HOST.CFG";
      break;
    default:
      line3 = JunkName(in, 6);
      break;
  }
  {
    std::string text = line1 + LineEnd(line_end_style, in) + line2 +
                       LineEnd(line_end_style, in);
    switch (config_kind % 8) {
      case 4:  // missing
        break;
      case 5:
        c.directories.insert(Home("MASTER.CFG"));
        break;
      case 6:  // two lines only
        c.files[Home("MASTER.CFG")] = text;
        break;
      case 7:  // the text ends before line 3
        c.files[Home("MASTER.CFG")] = text + "\x1a" + line3 + "\r\n";
        break;
      default:
        c.files[Home("MASTER.CFG")] =
            text + line3 + LineEnd(line_end_style, in);
        break;
    }
  }

  // The host configuration file.
  const uint8_t host_kind = in.At(kHostKind);
  std::string line31;
  switch (in.At(kConferenceLine) % 8) {
    case 0:
      line31 = "CONF";
      break;
    case 1:
      line31 = "NOCONF";
      break;
    case 2:
      line31 = "";
      break;
    case 3:
      line31 = "CDIR";
      break;
    case 4:
      line31 = "NODIR/CONF";
      break;
    case 5:
      line31 = std::string(79, 'C') + "zz";
      break;
    case 6:
      line31 = WithNul("CONF", in.Bytes(3));
      break;
    default:
      line31 = std::string(251, 'Q');
      break;
  }
  {
    std::string text;
    const int lines = host_kind % 4 == 1 ? 30 : 31;
    for (int line = 1; line < lines; ++line) {
      text += "SETTING " + std::to_string(line);
      if (host_kind % 4 == 2 && line == 20) text += '\x1a';
      text += LineEnd(line_end_style, in);
    }
    if (lines == 31) text += line31 + LineEnd(line_end_style, in);
    c.files[Home("HOST.CFG")] = text;
    c.files[Home(std::string(79, 'H'))] = text;
  }

  // The conference file: a few records, and maybe one far beyond them.
  std::string conferences;
  {
    // Three records unless told otherwise.
    const uint8_t shape = in.At(kConferenceShape);
    const int records = (shape + 3) % 13;
    const bool far = (shape & 0x80) != 0;
    const int far_index = far ? 256 + in.At(kFarConference) % 3 : -1;
    const int total = far ? far_index + 1 : records;
    for (int index = 0; index < total; ++index) {
      std::string record(548, '~');
      if (index < records || index == far_index) {
        record.replace(2, 13, ShownField(in, 13, c.plain_fields));
        std::string area;
        switch (in.Byte() % 11) {
          case 0:
            area = "A0";
            break;
          case 1:
            area = "A1";
            break;
          case 2:
            area = "A2";
            break;
          case 3:
            area = "A3";
            break;
          case 4:
            area = WithNul("A1", in.Bytes(29));
            break;
          case 5:
            area = WithNul("", in.Bytes(4));
            break;
          case 6:
            area = "NOAREA";
            break;
          case 7:
            area = "DIR";
            break;
          case 8:
            area = std::string(33, 'Z');
            break;
          case 9:
            area = "NODIR/A0";
            break;
          default:
            area = "master.lst";
            break;
        }
        record.replace(484, 33, Fit(area, 33));
      }
      conferences += record;
    }
    // A last record cut short.
    const uint8_t cut = in.At(kConferenceCut);
    if (cut != 0 && !conferences.empty()) {
      conferences.resize(conferences.size() - 548 + (cut * 2) % 548);
    }
  }
  c.files[Home("CONF.@@@")] = conferences;
  c.files[Home(std::string(79, 'C'))] = conferences;

  // MASTER.DAT: one line per conference record, and maybe more than 256.
  {
    // Three lines unless told otherwise.
    const uint8_t shape = in.At(kSelectionShape);
    int lines = (in.At(kSelectionLines) + 3) % 256;
    if ((shape & 1) != 0) lines += 256;
    std::string text;
    for (int line = 0; line < lines; ++line) {
      switch (in.Byte() % 8) {
        case 0:
        case 1:
          text += "1";
          break;
        case 2:
          text += "0";
          break;
        case 3:
          text += "";
          break;
        case 4:
          text += "1 ";
          break;
        case 5:
          text += " 1";
          break;
        case 6:
          text += "01";
          break;
        default:
          text += in.Bytes(3);
          break;
      }
      // The last line may go without its line end.
      if (line + 1 < lines || (shape & 2) == 0) {
        text += LineEnd(line_end_style, in);
      }
    }
    if ((shape & 4) != 0)
      text +=
          "\x1a"
          "1\r\n";
    if ((shape & 8) == 0) c.files[Home("MASTER.DAT")] = text;
  }

  // Area files.
  for (int file = 0; file < 4; ++file) {
    // Two records unless told otherwise.
    const uint8_t shape = in.At(kAreaShapes + file);
    int records = (shape + 2) % 8;
    // Many records of the same kind: past the 255 of an 8-bit index.
    const int copies = records == 7 ? 260 : 1;
    std::string bytes;
    for (int index = 0; index < records; ++index) {
      std::string record(96, '~');
      std::string listing;
      switch (in.Byte() % 13) {
        case 0:
          listing = "L0";
          break;
        case 1:
          listing = "L1";
          break;
        case 2:
          listing = "L2";
          break;
        case 3:
          listing = "L3";
          break;
        case 4:
          listing = WithNul("L2", ShownField(in, 27, c.plain_fields));
          break;
        case 5:
          listing = WithNul("", ShownField(in, 4, c.plain_fields));
          break;
        case 6:
          listing = "NOLIST";
          break;
        case 7:
          listing = "DIR";
          break;
        case 8:
          listing = std::string(30, 'Y');
          break;
        case 9:
          listing = c.plain_fields ? kHostilePlainListing : kHostileListing;
          break;
        case 10:
          listing = "A0";
          break;
        case 11:
          listing = "MASTER.DAT";
          break;
        default:
          listing = "master.lst";
          break;
      }
      record.replace(0, 30, Fit(listing, 30));
      record.replace(60, 25, ShownField(in, 25, c.plain_fields));
      for (int copy = 0; copy < (index == 0 ? copies : 1); ++copy) {
        bytes += record;
      }
    }
    // Bytes of one more record, cut short.
    bytes += std::string(in.At(kAreaTails + file) % 96, 'x');
    c.files[Home("A" + std::to_string(file))] = bytes;
  }
  c.files[Home(std::string(33, 'Z'))] = c.files[Home("A0")];

  // Listings, up to three chunks of the copier.
  for (int file = 0; file < 4; ++file) {
    // A short listing unless told otherwise; or a whole number of chunks.
    const uint8_t shape = in.At(kListingShapes + file);
    const int size = in.WordAt(kListingSizes + 2 * file);
    size_t length = shape % 4 == 1 ? (shape / 4 % 4) * 10000
                                   : static_cast<size_t>(size + 40) % 30001;
    std::string pattern = in.Bytes(in.At(kListingPatterns + file) % 16 + 1);
    std::string bytes;
    while (bytes.size() < length) bytes += pattern;
    bytes.resize(length);
    c.files[Home("L" + std::to_string(file))] = bytes;
  }
  c.files[Home(std::string(30, 'Y'))] = "a listing by its longest name\r\n";
  c.files[Home(kHostileListing)] = "hostile name\r\n";
  c.files[Home(kHostilePlainListing)] = "hostile plain name\r\n";

  c.copy_range = (in.At(kPlatform) & 1) != 0;
  c.timer = (in.At(kPlatform) & 2) != 0;
  c.timer_every = in.At(kPlatform) >> 2 & 7;

  // Failures.
  const std::string master_list = Home("master.lst");
  const int faults = in.At(kFaultCount) % 4;
  for (int i = 0; i < faults; ++i) {
    const size_t at = kFaults + 5 * i;
    const uint8_t kind = in.At(at);
    const uint8_t target = in.At(at + 1);
    const int nth = in.At(at + 2) % 4 + 1;
    const std::string listing = Home("L" + std::to_string(target % 4));
    const std::string area = Home("A" + std::to_string(target % 4));
    switch (kind % 12) {
      // Where the system copies, the copier's reads and writes are not
      // made in chunks the rules can count.
      case 0:
        c.faults.push_back({FileOp::kRead, listing, nth, EIO, !c.copy_range});
        break;
      case 1:
        c.faults.push_back({FileOp::kWrite, master_list, nth,
                            (target & 1) ? ENOSPC : EIO, !c.copy_range});
        break;
      case 2:
        c.master_list_limit = in.WordAt(kListLimit);
        break;
      case 3:
        c.faults.push_back({FileOp::kOpen, (target & 4) ? area : listing, nth,
                            (target & 8) ? EMFILE : EACCES, true});
        break;
      case 4:
        c.faults.push_back({FileOp::kClose, listing, nth, EIO, true});
        break;
      case 5:
        c.faults.push_back({FileOp::kDelete, master_list, nth, EACCES, true});
        break;
      case 6:
        c.faults.push_back({FileOp::kChangeDirectory, kHome, 1, EACCES, true});
        break;
      case 7:
        c.faults.push_back({FileOp::kCreate, master_list, 1, EACCES, true});
        break;
      case 8:
        c.faults.push_back(
            {FileOp::kOpen, Home("MASTER.CFG"), nth, EACCES, true});
        break;
      case 9:
        c.open_handle_limit = target % 5 + 1;
        break;
      default: {
        // Anything at all: any operation, any file, any error.
        static constexpr int kErrors[] = {EIO,   EACCES, EMFILE, ENOSPC,
                                          EBADF, ENOENT, ENXIO,  ESPIPE};
        static const char* const kPaths[] = {
            "",   "MASTER.CFG", "HOST.CFG", "CONF.@@@",   "MASTER.DAT", "A0",
            "A1", "L0",         "L1",       "master.lst", "PACK",       "A2"};
        const uint8_t which = in.At(at + 3);
        const std::string path = kPaths[which % 12];
        c.faults.push_back(
            {static_cast<FileOp>(target % 8), path.empty() ? path : Home(path),
             nth + in.At(at + 4) % 8, kErrors[(which / 16) % 8], false});
        break;
      }
    }
  }
  return c;
}

}  // namespace oqlst
