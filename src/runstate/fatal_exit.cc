/*
 * Builds the detail line that explains a failure and ends the run with it. Detail's methods append
 * through Text to one fixed buffer and return the object, so a caller chains them in reading
 * order. FatalExit then draws the message and that line and throws RunEnd, which RunProgram
 * catches to finish the console and return the status.
 */
#include "runstate/fatal_exit.h"

#include <cstdio>

#include "fileio/ascii_text.h"
#include "fileio/drive_table.h"
#include "fileio/file_name.h"
#include "platform/error_numbers.h"

namespace oqlst {

Detail& Detail::Text(std::string_view text) {
  for (char c : text) {
    // Once the buffer holds 400 bytes, the rest of this text and of later calls is dropped, so the
    // line loses its end, not its start.
    if (size_ < kMaxSize) data_[size_++] = c;
  }
  return *this;
}

Detail& Detail::Number(uint64_t number) {
  char digits[24];
  // The largest 64-bit value has 20 digits, so 24 bytes hold it with its NUL.
  int n = std::snprintf(digits, sizeof(digits), "%llu",
                        static_cast<unsigned long long>(number));
  return Text(std::string_view(digits, n > 0 ? static_cast<size_t>(n) : 0));
}

Detail& Detail::Name(std::string_view stored) {
  return Shown(StoredField(stored));
}

Detail& Detail::Shown(std::string_view name) {
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
    return Text("\"").Text(name).Text("\"");
  }
  return Text(name);
}

Detail& Detail::HomeFile(const HomePath& home_path, std::string_view name) {
  std::string_view home = home_path.view();
  if (!home.empty()) {
    Text(home);
    // A home of "/" already ends in the separator and gives "/MASTER.CFG", not "//MASTER.CFG".
    if (home.back() != '/') Text("/");
  }
  return Text(name);
}

Detail& Detail::LinuxFile(const HomePath& home, std::string_view path) {
  if (path.starts_with('/')) return Text(path);
  return HomeFile(home, path);
}

Detail& Detail::NameOnLine(std::string_view file, int line,
                           std::string_view value, int error) {
  Text("line ").Number(static_cast<uint64_t>(line)).Text(" of ").Text(file);
  FileName name(value);
  if (name.empty()) return Text(" is empty");
  return Text(": ").Shown(name.view()).Reason(error);
}

Detail& Detail::HostNameOnLine(FileLayer& files, std::string_view file,
                               int line, std::string_view value, int error) {
  Text("line ").Number(static_cast<uint64_t>(line)).Text(" of ").Text(file);
  FileName name(value);
  if (name.empty()) return Text(" is empty");
  return Text(": ").Shown(name.view()).HostReason(files, value, error);
}

Detail& Detail::Reason(int number) {
  return Text(": ").Text(ReasonWords(number));
}

Detail& Detail::HostReason(FileLayer& files, std::string_view stored,
                           int number) {
  Reason(number);
  // Only an invalid drive needs more words; for other errors the reason is complete here.
  if (number != kErrorInvalidDrive) return *this;
  // The drive a DOS name names, or the current one for a name without.
  int drive = -1;
  FileName name(stored);
  std::string_view text = name.view();
  if (text.size() >= 2 && text[1] == ':') {
    // A negative index here, like a missing resolver or current drive below, leads to the "no
    // drive" words.
    drive = DriveTable::DriveIndex(text[0]);
  } else if (files.resolver() != nullptr) {
    drive = files.resolver()->drives().current();
  }
  const bool table = files.Exists(kDriveTableName);
  if (drive < 0) {
    Text(", the name has no drive and ");
    return Text(table ? "MASTER.DRV names no current drive"
                      : "there is no MASTER.DRV");
  }
  // Drive 3 gives 'A' + 3, so "D:"; the NUL lets Text take the array as a string.
  const char letter[] = {static_cast<char>('A' + drive), ':', '\0'};
  // Tested before the "not mapped" words, which would otherwise be shown for a disk image too.
  if (files.resolver() != nullptr &&
      files.resolver()->drives().IsDiskImage(drive)) {
    return Text(", ").Text(letter).Text(" is a disk image");
  }
  Text(", ").Text(letter).Text(" is not mapped");
  return Text(table ? " in MASTER.DRV" : ": there is no MASTER.DRV");
}

void FatalExit(Console& console, std::string_view message, const Detail& detail,
               bool pause) {
  console.WriteGlyphs(message);
  console.EndLine();
  console.WriteGlyphs("  ");
  console.WriteGlyphs(detail.view());
  console.EndLine();
  if (pause) console.Pause(100);
  // Unwinds to RunProgram's RunEnd handler, which, unlike the one for RunTimeError, does not
  // delete the partial lists.
  throw RunEnd{kHandledFailureStatus};
}

}  // namespace oqlst
