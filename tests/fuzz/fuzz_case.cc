/*
 * Turns an arbitrary byte string into a FuzzCase: the files, directories, links, faults and
 * platform switches that one run is to meet. Header bytes at fixed offsets choose the shape of
 * each part, while a stream behind them fills fields and makes the choices within records. The
 * stream is shared by the whole decoder, so the order of the draws is part of the input format:
 * moving, adding or removing one changes what stored inputs mean from there on. Later steps copy,
 * replace or erase files that earlier steps laid out, so their order matters too.
 */
#include "fuzz/fuzz_case.h"

#include <cerrno>
#include <iterator>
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

  // Keeps the pointer without copying, so the input must outlive the source.
  ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Decision `at` of the header.
  uint8_t At(size_t at) const { return at < size_ ? data_[at] : 0; }
  // Low byte first: the bytes 0x34 0x12 give 0x1234. The result lies between 0 and 65535.
  int WordAt(size_t at) const { return At(at) | (At(at + 1) << 8); }

  // The stream after the header.
  uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
  // The result has exactly `count` bytes even when the input has run out, since the missing ones
  // come as zeros. Callers rely on this to fill fields of fixed width.
  std::string Bytes(size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(Byte());
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  // The stream starts at byte 64, so an input needs at least 65 bytes before it gives anything but
  // zeros.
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
  // A decision of several bytes must be followed by an explicit value, because plain counting
  // would put the next decision on its second byte. Here the four shapes take 12 to 15, so the
  // tails start at 16.
  kAreaShapes,                           // 4 bytes
  kAreaTails = kAreaShapes + 4,          // 4 bytes
  kListingShapes = kAreaTails + 4,       // 4 bytes
  kListingSizes = kListingShapes + 4,    // 4 words
  kListingPatterns = kListingSizes + 8,  // 4 bytes
  kFaultCount = kListingPatterns + 4,
  kFaults = kFaultCount + 1,  // 3 faults of 5 bytes
  kListLimit = kFaults + 15,  // 1 word
  kPlatform = kListLimit + 2,
  kFileKinds,
  kDriveTable,
  kDriveLines,  // 4 bytes
  kDosFields = kDriveLines + 4,
};
// The last decision sits at 61, so 62 bytes are in use. Past 64, a byte would serve both as a
// decision and as the start of the stream.
static_assert(kDosFields + 1 <= ByteSource::kHeaderSize);

std::string Home(std::string_view name) {
  return std::string(kHome) + "/" + std::string(name);
}

// The NUL is appended as a character because a C string literal would end there. What follows it
// lets a case test that a name stops at the NUL.
std::string WithNul(std::string_view name, std::string_view rest) {
  std::string text(name);
  text += '\0';
  text += rest;
  return text;
}

// Bytes that are not a path: no '/' and never "." or "..".
std::string JunkName(ByteSource& in, size_t size) {
  // The leading J rules out "." and ".." whatever bytes follow, and makes the name one byte longer
  // than `size`.
  std::string name = "J";
  for (char c : in.Bytes(size)) name += c == '/' ? '_' : c;
  return name;
}

// A field shown on the screen, with the controls taken out in plain mode.
std::string ShownField(ByteSource& in, size_t size, bool plain) {
  // The bytes are drawn before the filter and replaced one for one, so the plain flag changes
  // neither the length nor the place in the stream. Bell, backspace, LF and CR become '?'; other
  // controls such as ESC stay.
  std::string field = in.Bytes(size);
  if (plain) {
    for (char& c : field) {
      if (c == 7 || c == 8 || c == 10 || c == 13) c = '?';
    }
  }
  return field;
}

// `bytes` cut or padded to `width`: with NUL, or with blanks as a DOS host
// pads its fields.
std::string Fit(std::string bytes, size_t width, char pad = '\0') {
  // A text that fills the width gets no terminator, so a field may hold a name with no NUL at all.
  bytes.resize(width, pad);
  return bytes;
}

// Names as a DOS host stores them, for the drives of the drive table (C:
// may be the home or its directory DOSC, E: "DOS E", D: a directory that
// is missing) and the files laid out for them.
constexpr const char* kDosAreaFiles[] = {
    "C:\\A0",       "c:\\a1",     "\\A2",   "C:A3",
    "D:\\A0",       "Q:\\A0",     "E:\\A0", "C:\\a0",
    "C:\\DOSC\\A0", "C:\\..\\A0", "a2",     "C:\\A1   .   "};
// Many entries have a counterpart among the DOSC files laid out at the end of DecodeFuzzCase, such
// as LONGNAMEXY.LSTX and longname.lst. The entry is chosen modulo the size of the table, so adding
// one changes which names stored inputs select.
constexpr const char* kDosListings[] = {"C:\\L0",
                                        "c:\\l1",
                                        "\\L2",
                                        "C:L3",
                                        "D:\\L0",
                                        "Q:\\L0",
                                        "C:\\DOSC\\L1",
                                        "C:\\l1",
                                        "C:\\SUB\\L0",
                                        "C:\\SUB\\..\\L1",
                                        "C:\\LONGNAMEXY.LSTX",
                                        "C:\\L\x81",
                                        "C:\\DUP",
                                        "C:\\NODIR\\L0",
                                        "C:\\..\\L0",
                                        "E:\\A0",
                                        "l0",
                                        "c:/sub/./l0",
                                        "C:\\MASTER.LST",
                                        "C:\\DIR",
                                        "\\\\L0",
                                        "C:\\L0  .   "};

// One line of MASTER.DRV from a decision byte: its meaning, and its text.
DriveLine DriveTableLine(uint8_t choice, std::string* text) {
  // The low three bits choose the kind of line, bit 3 the case of the drive letter, and bits 4 and
  // 5 the sort of ignored line. The returned meaning is written by hand and not parsed from the
  // text, so the two must be changed together.
  const bool lower = (choice & 8) != 0;
  auto letter = [lower](char upper) {
    // In ASCII a lower-case letter lies 32 above its capital.
    return std::string(1, lower ? static_cast<char>(upper + 32) : upper);
  };
  switch (choice % 8) {
    case 0:
      *text = "mount " + letter('C') + " /home -t dir";
      return {DriveLine::kMapping, 'C', "/home"};
    case 1:
      *text = letter('C') + ": DOSC";
      // The relative name is expected to be taken from the home directory.
      return {DriveLine::kMapping, 'C', "/home/DOSC"};
    case 2:
      *text = letter('D') + ": ~/d";
      // The tilde is expected to become kUserHome. The decoder lays out no such directory, so D:
      // leads nowhere.
      return {DriveLine::kMapping, 'D', std::string(kUserHome) + "/d"};
    case 3:
      *text = letter('C') + ":";
      return {DriveLine::kCurrent, 'C', ""};
    case 4:
      *text = (choice & 16) ? "# the drives" : (choice & 32) ? "rem x" : "";
      // Choice 4 gives an empty line, 20 a # comment and 36 a rem line.
      return {DriveLine::kIgnored, 0, ""};
    case 5:
      *text = "@mount " + letter('E') + " \"DOS E\"";
      return {DriveLine::kMapping, 'E', "/home/DOS E"};
    case 6:
      *text = "cd \\BBS";
      return {DriveLine::kBad, 0, ""};
    default:
      *text = letter('E') + ":";
      return {DriveLine::kCurrent, 'E', ""};
  }
}

// Style 3 mixes both ends within one file and takes a stream byte for each; the other styles leave
// the stream alone. Style 0 is CR LF.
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
// The title sequence ends with ESC and a backslash here instead of the bell, so nothing in the
// name is a control that plain mode takes out. Both names are under 30 bytes, so they fit the
// listing field whole.
constexpr char kHostilePlainListing[] =
    "\x1b]0;owned\x1b\\\x1b[31m\x9b"
    "2J";

}  // namespace

// An empty input still gives a complete case: PACK as archiver, three conference records that name
// A0, three selection lines of "1", two records in each area file that name L0, listings of 40
// bytes, no drive table and no faults. The offsets added before each modulo below serve this,
// since a zero byte then means an ordinary count instead of none.
FuzzCase DecodeFuzzCase(const uint8_t* data, size_t size) {
  ByteSource in(data, size);
  FuzzCase c;

  const uint8_t flags = in.At(kFlags);
  // The first two flags are inverted, so that zero means a terminal and plain fields.
  c.has_terminal = (flags & 1) == 0;
  c.plain_fields = (flags & 2) == 0;
  // Two bits give 0 to 3, so the cast relies on ArchiverEnd having a meaning for each of them.
  c.archiver_end = static_cast<ArchiverEnd>((flags >> 2) & 3);
  c.archiver_removes_list = (flags & 16) != 0;
  if ((flags & 32) != 0) c.terminal_size = {40, 12};
  const int line_end_style = (flags >> 6) & 3;

  c.directories = {kHome,        Home("DIR"),      Home("CDIR.@@@"),
                   Home("DOSC"), Home("DOSC/sub"), Home("DOS E")};
  const char pad = (in.At(kDosFields) & 1) ? ' ' : '\0';
  // The last archiver choice adds "xx" to these 79 letters, so it matches this file once the line
  // is cut to 79 bytes.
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
  // Between 0 and 39 raw bytes, which may include line ends or a Ctrl-Z and so shift or end the
  // lines that follow.
  const std::string line2 = in.Bytes(in.At(kConfigLine2) % 40);
  std::string line3;
  switch (in.At(kHostConfigLine) % 9) {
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
      // The same pattern as for the archiver: the host file is also stored under 79 H's, which an
      // 81-byte line reaches after a cut.
      line3 = std::string(79, 'H') + "xx";
      break;
    case 6:
      line3 = "NODIR/HOST.CFG";
      break;
    case 7:
      line3 = JunkName(in, 6);
      break;
    default:
      line3 = "C:\\HOST.CFG   ";
      break;
  }
  {
    std::string text = line1 + LineEnd(line_end_style, in) + line2 +
                       LineEnd(line_end_style, in);
    // Kinds 0 to 3 share the default, so half of the values give a complete file.
    switch (config_kind % 8) {
      case 4:  // missing
        break;
      case 5:
        // A directory takes the place of the file, so the name exists but holds no text.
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
  switch (in.At(kConferenceLine) % 9) {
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
    case 7:
      // 251 letters leave room for exactly four more, such as the ending .@@@, in a string of 255.
      line31 = std::string(251, 'Q');
      break;
    default:
      line31 = "c:\\conf   ";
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
    // A shape of 0 gives 3 records and 10 gives none; the most is 12.
    const int records = (shape + 3) % 13;
    const bool far = (shape & 0x80) != 0;
    // The index is 256, 257 or 258, just past what fits in a byte.
    const int far_index = far ? 256 + in.At(kFarConference) % 3 : -1;
    const int total = far ? far_index + 1 : records;
    for (int index = 0; index < total; ++index) {
      // A record is 548 bytes, with the shown field at 2 to 14 and the area name at 484 to 516.
      // The rest is tildes, so that a read from a wrong offset stands out. Records between the
      // ordinary ones and the far one stay all tildes and take nothing from the stream.
      std::string record(548, '~');
      if (index < records || index == far_index) {
        record.replace(2, 13, ShownField(in, 13, c.plain_fields));
        std::string area;
        switch (in.Byte() % 12) {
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
            // Fills the 33-byte field to its last byte, leaving no NUL. A copy of A0 is stored
            // under this name below.
            area = std::string(33, 'Z');
            break;
          case 9:
            area = "NODIR/A0";
            break;
          case 10:
            area = "master.lst";
            break;
          default:
            area = kDosAreaFiles[in.Byte() % std::size(kDosAreaFiles)];
            break;
        }
        // The replacement must be exactly as long as the part it replaces, or the record would
        // change size and shift those after it. Fit guarantees the 33 bytes.
        record.replace(484, 33, Fit(area, 33, pad));
      }
      conferences += record;
    }
    // A last record cut short.
    const uint8_t cut = in.At(kConferenceCut);
    // The last record keeps twice `cut` bytes, from 2 to 510, and so is always incomplete. A cut
    // of 242 keeps 484 bytes, which is everything before the area name.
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
    // 0 to 255 lines, or 256 to 511 with the lowest shape bit set. A count byte of 0 gives 3 and
    // 253 gives none.
    int lines = (in.At(kSelectionLines) + 3) % 256;
    if ((shape & 1) != 0) lines += 256;
    std::string text;
    for (int line = 0; line < lines; ++line) {
      // "1" has two of the eight values; the others are near misses such as "01" and "1 ", or raw
      // bytes that may themselves contain a line end.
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
    // Another "1" line behind a Ctrl-Z, where the text has already ended. The literal is split so
    // that the digit does not join the hex escape.
    if ((shape & 4) != 0)
      text +=
          "\x1a"
          "1\r\n";
    // Bit 3 leaves the file out altogether, though its stream bytes have been drawn by then.
    if ((shape & 8) == 0) c.files[Home("MASTER.DAT")] = text;
  }

  // Area files.
  for (size_t file = 0; file < 4; ++file) {
    // Two records unless told otherwise.
    const uint8_t shape = in.At(kAreaShapes + file);
    // 0 to 7 records; a shape of 0 gives 2, and 5 gives the 7 that turn on the copies.
    int records = (shape + 2) % 8;
    // Many records of the same kind: past the 255 of an 8-bit index.
    const int copies = records == 7 ? 260 : 1;
    std::string bytes;
    for (int index = 0; index < records; ++index) {
      // A record is 96 bytes, with the listing name at 0 to 29 and a shown field at 60 to 84.
      std::string record(96, '~');
      std::string listing;
      switch (in.Byte() % 14) {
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
          // Two letters, the NUL and 27 bytes make exactly the 30 of the field, so nothing is
          // padded or cut.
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
        case 12:
          listing = "master.lst";
          break;
        default:
          listing = kDosListings[in.Byte() % std::size(kDosListings)];
          break;
      }
      record.replace(0, 30, Fit(listing, 30, pad));
      record.replace(60, 25, ShownField(in, 25, c.plain_fields));
      // The copies apply to the first record alone, so the largest file has 260 + 6 = 266 whole
      // records. They repeat bytes already built and take nothing more from the stream.
      for (int copy = 0; copy < (index == 0 ? copies : 1); ++copy) {
        bytes += record;
      }
    }
    // Bytes of one more record, cut short.
    bytes += std::string(in.At(kAreaTails + file) % 96, 'x');
    c.files[Home("A" + std::to_string(file))] = bytes;
  }
  // Copied before the special files below may take A0 away, so the long name stays an ordinary
  // file.
  c.files[Home(std::string(33, 'Z'))] = c.files[Home("A0")];

  // Listings, up to three chunks of the copier.
  for (size_t file = 0; file < 4; ++file) {
    // A short listing unless told otherwise; or a whole number of chunks.
    const uint8_t shape = in.At(kListingShapes + file);
    const int listing_size = in.WordAt(kListingSizes + 2 * file);
    // Shape 9 gives 9 / 4 % 4 = 2, hence exactly 20000 bytes, and shape 1 an empty listing. For
    // other remainders a size word of 0 gives 40 bytes, and the length stays at or below 30000.
    size_t length = shape % 4 == 1
                        ? (shape / 4 % 4) * 10000
                        : static_cast<size_t>(listing_size + 40) % 30001;
    // The added 1 keeps the pattern from being empty, without which the loop below would not end.
    std::string pattern = in.Bytes(in.At(kListingPatterns + file) % 16 + 1);
    std::string bytes;
    while (bytes.size() < length) bytes += pattern;
    // Removes what the last whole pattern added beyond the length.
    bytes.resize(length);
    c.files[Home("L" + std::to_string(file))] = bytes;
  }
  c.files[Home(std::string(30, 'Y'))] = "a listing by its longest name\r\n";
  c.files[Home(kHostileListing)] = "hostile name\r\n";
  c.files[Home(kHostilePlainListing)] = "hostile plain name\r\n";

  // The drives' files: C: as DOSC holds them in lower case, as dosemu2
  // leaves them, one with a long name that DOS cut to 8.3, one whose name
  // holds a code page 437 glyph, and two that differ in case only.
  c.files[Home("DOSC/a0")] = c.files[Home("A0")];
  // These copies carry the same bytes as the home's files, so the content tells which listing a
  // DOS name led to.
  c.files[Home("DOSC/l1")] = c.files[Home("L1")];
  c.files[Home("DOSC/sub/l0")] = c.files[Home("L0")];
  c.files[Home("DOSC/longname.lst")] = c.files[Home("L3")];
  // The UTF-8 form of the letter that code page 437 stores as 0x81, as in the entry of
  // kDosListings.
  c.files[Home("DOSC/l\xc3\xbc")] = c.files[Home("L2")];
  c.files[Home("DOSC/Dup")] = "one of two\r\n";
  c.files[Home("DOSC/DUP")] = "the other\r\n";
  c.files[Home("DOS E/A0")] = c.files[Home("A1")];
  // In the home this name is a file, while under DOSC it is a directory in lower case. A name
  // through SUB therefore depends on where the drive points.
  c.files[Home("SUB")] = "a file, not a directory\r\n";

  // MASTER.DRV.
  {
    const uint8_t kind = in.At(kDriveTable);
    // Remainder 0 leaves the table out, 1 and 2 write it, and 3 puts a directory in its place.
    // Kind 13 gives a file with 13 / 4 % 4 + 1 = 4 lines.
    if (kind % 4 == 3) {
      c.drive_table = DriveTableKind::kDirectory;
      c.directories.insert(Home("MASTER.DRV"));
    } else if (kind % 4 != 0) {
      c.drive_table = DriveTableKind::kFile;
      std::string text;
      const int lines = kind / 4 % 4 + 1;
      for (int line = 0; line < lines; ++line) {
        std::string words;
        // Each line of the text gets one entry in the same order, ignored and bad lines included,
        // so that indexes match line numbers less one.
        c.drive_lines.push_back(DriveTableLine(
            in.At(kDriveLines + static_cast<size_t>(line)), &words));
        text += words + LineEnd(line_end_style, in);
      }
      c.files[Home("MASTER.DRV")] = text;
    }
  }

  c.copy_range = (in.At(kPlatform) & 1) != 0;
  c.timer = (in.At(kPlatform) & 2) != 0;
  // The shift binds tighter than the mask, so this takes bits 2 to 4 and gives 0 to 7.
  c.timer_every = in.At(kPlatform) >> 2 & 7;

  // Links and special files where the run reads, writes and deletes, and
  // an older list in another case.
  const uint8_t kinds = in.At(kFileKinds);
  const FakeFileKind kind =
      (kinds & 8) != 0 ? FakeFileKind::kDevice : FakeFileKind::kFifo;
  const std::string master_list_path = Home("master.lst");
  switch (kinds & 7) {
    case 1:
      // The path leaves the ordinary files first, so that it does not stand for two kinds of file
      // at once.
      c.files.erase(Home("L0"));
      c.special_files[Home("L0")] = kind;
      break;
    case 2:
      c.files.erase(Home("A0"));
      c.special_files[Home("A0")] = kind;
      break;
    case 3:
      c.files.erase(Home("MASTER.DAT"));
      c.special_files[Home("MASTER.DAT")] = kind;
      break;
    case 4:
      // Bit 3 chooses the target here instead of the kind: L0, which is also an input, or a path
      // that leads nowhere.
      c.symbolic_links[master_list_path] =
          (kinds & 8) ? Home("L0") : "/nowhere";
      break;
    case 5:
      if (c.files.count(Home("L0")) != 0) {
        // The list gets the bytes of L0 as well as the link entry, so both names start with the
        // same content.
        c.files[master_list_path] = c.files[Home("L0")];
        c.hard_links[master_list_path] = Home("L0");
      }
      break;
    case 6:
      c.files.erase(Home("L1"));
      c.symbolic_links[Home("L1")] = Home("L2");
      break;
    case 7:
      c.special_files[master_list_path] = kind;
      break;
  }
  // Independent of the choice above, so an older list in capitals can lie beside a link or special
  // file in lower case.
  if ((kinds & 16) != 0) c.files[Home("MASTER.LST")] = "an older list\r\n";

  // Failures.
  const std::string master_list = Home("master.lst");
  const int faults = in.At(kFaultCount) % 4;
  // Each fault has its own five bytes: kind, target, call number and two more that the free-form
  // kind uses. Changing one fault leaves the others as they were.
  for (int i = 0; i < faults; ++i) {
    const size_t at = kFaults + 5 * static_cast<size_t>(i);
    const uint8_t fault_kind = in.At(at);
    const uint8_t target = in.At(at + 1);
    // Calls are counted from 1, so this picks one of the first four.
    const int nth = in.At(at + 2) % 4 + 1;
    const std::string listing = Home("L" + std::to_string(target % 4));
    const std::string area = Home("A" + std::to_string(target % 4));
    switch (fault_kind % 12) {
      // Where the system copies, the copier's reads and writes are not
      // made in chunks the rules can count.
      case 0:
        c.faults.push_back({.op = FileOp::kRead,
                            .path = listing,
                            .nth = nth,
                            .error = EIO,
                            .predictable = !c.copy_range});
        break;
      case 1:
        c.faults.push_back({.op = FileOp::kWrite,
                            .path = master_list,
                            .nth = nth,
                            .error = (target & 1) ? ENOSPC : EIO,
                            .predictable = !c.copy_range});
        break;
      case 2:
        // The limit comes from one shared word, so choosing this kind twice changes nothing.
        c.master_list_limit = in.WordAt(kListLimit);
        break;
      case 3:
        c.faults.push_back({.op = FileOp::kOpen,
                            .path = (target & 4) ? area : listing,
                            .nth = nth,
                            .error = (target & 8) ? EMFILE : EACCES,
                            .predictable = true});
        break;
      case 4:
        c.faults.push_back({.op = FileOp::kClose,
                            .path = listing,
                            .nth = nth,
                            .error = EIO,
                            .predictable = true});
        break;
      case 5:
        c.faults.push_back({.op = FileOp::kDelete,
                            .path = master_list,
                            .nth = nth,
                            .error = EACCES,
                            .predictable = true});
        break;
      case 6:
        c.faults.push_back({.op = FileOp::kChangeDirectory,
                            .path = kHome,
                            .nth = 1,
                            .error = EACCES,
                            .predictable = true});
        break;
      case 7:
        c.faults.push_back({.op = FileOp::kCreate,
                            .path = master_list,
                            .nth = 1,
                            .error = EACCES,
                            .predictable = true});
        break;
      case 8:
        c.faults.push_back({.op = FileOp::kOpen,
                            .path = Home("MASTER.CFG"),
                            .nth = nth,
                            .error = EACCES,
                            .predictable = true});
        break;
      case 9:
        // From 1 to 5 handles; with several faults of this kind the last one decides.
        c.open_handle_limit = target % 5 + 1;
        break;
      // Kinds 10 and 11 come here. These faults are marked unpredictable because they may hit any
      // step, so the rules cannot foretell their effect.
      default: {
        // Anything at all: any operation, any file, any error.
        static constexpr int kErrors[] = {EIO,   EACCES, EMFILE, ENOSPC,
                                          EBADF, ENOENT, ENXIO,  ESPIPE};
        static const char* const kPaths[] = {
            "",     "MASTER.CFG", "HOST.CFG",  "CONF.@@@", "MASTER.DAT",
            "A0",   "A1",         "L0",        "L1",       "master.lst",
            "PACK", "A2",         "MASTER.DRV"};
        const uint8_t which = in.At(at + 3);
        // The path comes from the whole byte modulo 13 and the error from bits 4 to 6 of the same
        // byte, so the two choices are not independent.
        const std::string path = kPaths[which % std::size(kPaths)];
        // The cast takes 0 to 7 and relies on FileOp covering them. The empty path is passed on as
        // it is, since Home would turn it into the home directory with a slash. The call number
        // may reach 4 + 7 = 11.
        c.faults.push_back({.op = static_cast<FileOp>(target % 8),
                            .path = path.empty() ? path : Home(path),
                            .nth = nth + in.At(at + 4) % 8,
                            .error = kErrors[(which / 16) % 8],
                            .predictable = false});
        break;
      }
    }
  }
  return c;
}

}  // namespace oqlst
