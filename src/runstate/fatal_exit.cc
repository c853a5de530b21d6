#include "runstate/fatal_exit.h"

#include <cstdio>

#include "fileio/file_name.h"
#include "platform/error_numbers.h"

namespace oqlst {

Detail& Detail::Text(std::string_view text) {
  for (char c : text) {
    if (size_ < kMaxSize) data_[size_++] = c;
  }
  return *this;
}

Detail& Detail::Number(uint64_t number) {
  char digits[24];
  int n = std::snprintf(digits, sizeof(digits), "%llu",
                        static_cast<unsigned long long>(number));
  return Text(std::string_view(digits, n > 0 ? static_cast<size_t>(n) : 0));
}

Detail& Detail::Name(std::string_view stored) {
  size_t end = stored.find('\0');
  if (end == std::string_view::npos) end = stored.size();
  while (end > 0 && stored[end - 1] == ' ') --end;
  return Text(stored.substr(0, end));
}

Detail& Detail::HomeFile(const RunState& run, std::string_view name) {
  std::string_view home = run.home_directory.view();
  if (!home.empty()) {
    Text(home);
    if (home.back() != '/') Text("/");
  }
  return Text(name);
}

Detail& Detail::NameOnLine(std::string_view file, int line,
                           std::string_view value, int error) {
  Text("line ").Number(static_cast<uint64_t>(line)).Text(" of ").Text(file);
  FileName name(value);
  if (name.empty()) return Text(" is empty");
  return Text(": ").Text(name.view()).Reason(error);
}

Detail& Detail::Reason(int number) {
  return Text(": ").Text(ReasonWords(number));
}

Detail& Detail::DiskImageDrive(const RunState& run, std::string_view stored,
                               int error) {
  if (error != kErrorInvalidDrive || run.files->resolver() == nullptr) {
    return *this;
  }
  const DriveTable& drives = run.files->resolver()->drives();
  FileName file_name(stored);
  std::string_view name = file_name.view();
  int drive = -1;
  if (name.size() >= 2 && name[1] == ':') {
    drive = DriveTable::DriveIndex(name[0]);
  } else if (!name.empty() && name[0] == '\\') {
    drive = drives.current();
  }
  if (!drives.IsDiskImage(drive)) return *this;
  const char letter = static_cast<char>('A' + drive);
  return Text(", ")
      .Text(std::string_view(&letter, 1))
      .Text(": is a disk image");
}

void FatalExit(RunState& run, std::string_view message, const Detail& detail,
               bool pause) {
  Console& console = *run.console;
  console.WriteGlyphs(message);
  console.EndLine();
  console.WriteGlyphs("  ");
  console.WriteGlyphs(detail.view());
  console.EndLine();
  if (pause) console.Pause(100);
  throw RunEnd{kHandledFailureStatus};
}

}  // namespace oqlst
