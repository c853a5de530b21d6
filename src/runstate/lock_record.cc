/*
 * Writes and reads the lock record as text. LockRecordLine makes the run's line,
 * NoteArchiverInLock writes it again with a second line for the archiver just started, and
 * ForgetArchiverInLock writes the first line alone. The parsers take any bytes and give empty or
 * unnamed results for a line not in its form. Their string views point into the record passed in,
 * so that text must outlive the result.
 */
#include "runstate/lock_record.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace oqlst {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A 0 here stands for any digit and the other characters for themselves, so only the shape is
// checked: month 99 passes.
constexpr std::string_view kTimeForm = "0000-00-00 00:00:00";

// The id at the start of `line` (1 to 10 digits followed by a blank);
// empty when there is none.
std::string_view IdAt(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && i < 10 && IsDigit(line[i])) ++i;
  // With 11 digits the scan stops after 10 at a digit, not a blank, and the line is refused.
  if (i == 0 || i == line.size() || line[i] != ' ') return {};
  return line.substr(0, i);
}

// The time at the start of `text` in its form; empty otherwise.
std::string_view TimeAt(std::string_view text) {
  if (text.size() < kTimeForm.size()) return {};
  for (size_t k = 0; k < kTimeForm.size(); ++k) {
    if (kTimeForm[k] == '0' ? !IsDigit(text[k]) : text[k] != kTimeForm[k]) {
      return {};
    }
  }
  return text.substr(0, kTimeForm.size());
}

// "4711 2026-12-22 04:30:02", no line end.
int FormatLine(char* text, size_t size, int pid, const LocalTime& now) {
  return std::snprintf(text, size, "%d %04d-%02d-%02d %02d:%02d:%02d", pid,
                       now.year, now.month, now.day, now.hour, now.minute,
                       now.second);
}

}  // namespace

ShortText LockRecordLine(int pid, const LocalTime& now) {
  char text[64];
  int size = FormatLine(text, sizeof(text), pid, now);
  // The extra 1 is for the line end; snprintf returns the full length even when it cut the text,
  // so this catches truncation too.
  if (size < 0 || static_cast<size_t>(size) + 1 >= sizeof(text)) return {};
  text[size++] = '\n';
  return ShortText(std::string_view(text, static_cast<size_t>(size)));
}

LockRecordHolder ParseLockRecordHolder(std::string_view record) {
  LockRecordHolder holder;
  holder.id = IdAt(record);
  if (holder.id.empty()) return holder;
  // IdAt has found a blank after the id, so the start of this substr lies within the record.
  holder.since = TimeAt(record.substr(holder.id.size() + 1));
  return holder;
}

LockRecordArchiver ParseLockRecordArchiver(std::string_view record) {
  LockRecordArchiver archiver;
  size_t end = record.find('\n');
  if (end == std::string_view::npos) return archiver;
  std::string_view line = record.substr(end + 1);
  line = line.substr(0, line.find('\n'));
  std::string_view id = IdAt(line);
  if (id.empty()) return archiver;
  std::string_view rest = line.substr(id.size() + 1);
  std::string_view since = TimeAt(rest);
  if (since.empty() || rest.size() <= since.size() + 1 ||
      rest[since.size()] != ' ') {
    return archiver;
  }
  rest = rest.substr(since.size() + 1);
  size_t digits = 0;
  uint64_t ticks = 0;
  // Nineteen digits fit in 64 bits, as 9999999999999999999 is below 18446744073709551615; a
  // twentieth digit fails the blank test below.
  while (digits < rest.size() && digits < 19 && IsDigit(rest[digits])) {
    ticks = ticks * 10 + static_cast<uint64_t>(rest[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits == rest.size() || rest[digits] != ' ') {
    return archiver;
  }
  std::string_view boot = rest.substr(digits + 1);
  // An id as long as the array is refused too, to leave room for the NUL.
  if (boot.empty() || boot.size() >= sizeof(archiver.stamp.boot_id)) {
    return archiver;
  }
  int pid = 0;
  for (char c : id) pid = pid * 10 + (c - '0');
  if (id.size() == 10 && id > "2147483647") return archiver;
  // Set only once all the parts have parsed, so each earlier return leaves it false.
  archiver.named = true;
  archiver.pid = pid;
  archiver.id = id;
  archiver.since = since;
  archiver.stamp.start_ticks = ticks;
  std::memcpy(archiver.stamp.boot_id, boot.data(), boot.size());
  archiver.stamp.boot_id[boot.size()] = '\0';
  return archiver;
}

LockRecordArchiver FindLiveArchiver(std::string_view record, Process& process) {
  LockRecordArchiver archiver = ParseLockRecordArchiver(record);
  if (!archiver.named) return archiver;
  ProcessStamp now;
  if (archiver.pid <= 0 || !process.StampOf(archiver.pid, &now) ||
      now.start_ticks != archiver.stamp.start_ticks ||
      std::strcmp(now.boot_id, archiver.stamp.boot_id) != 0) {
    // Only the flag is cleared; the parsed id and time stay in the result.
    archiver.named = false;
  }
  return archiver;
}

void NoteArchiverInLock(FileLayer& files, Process& process,
                        std::string_view lock_record, int pid) {
  if (lock_record.empty()) return;
  ProcessStamp stamp;
  // Without a stamp the line tells a later run nothing it could trust.
  if (!process.StampOf(pid, &stamp) || stamp.boot_id[0] == '\0') return;
  char text[160];
  int size = FormatLine(text, sizeof(text), pid, process.Now());
  if (size < 0) return;
  int more = std::snprintf(
      text + size, sizeof(text) - static_cast<size_t>(size), " %llu %s\n",
      static_cast<unsigned long long>(stamp.start_ticks), stamp.boot_id);
  if (more < 0 || static_cast<size_t>(size + more) >= sizeof(text)) return;
  std::string record(lock_record);
  record.append(text, static_cast<size_t>(size + more));
  // Informs later runs only: a failed write is not the run's failure.
  (void)files.WriteLockRecord(record);
}

void ForgetArchiverInLock(FileLayer& files, std::string_view lock_record) {
  if (lock_record.empty()) return;
  (void)files.WriteLockRecord(lock_record);
}

}  // namespace oqlst
