/*
 * Writes a run's start, a renamed list and the run's outcome as notes to the console's log, and
 * only when the console has no terminal. LogRunStart must come before LogRunOutcome, which takes
 * the elapsed time from the start value kept in the run state. The notes are built in fixed
 * buffers, and one that is too long is cut, not refused.
 */
#include "run/run_log.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "fileio/grouped_number.h"

namespace oqlst {
namespace {

// The log holds no control bytes: a home path holding any shows '?'.
void AppendPlain(std::string_view text, char* line, size_t capacity,
                 size_t* size) {
  for (char c : text) {
    // Stops one byte short of the capacity, so a long path is cut at the end of the line buffer.
    if (*size + 1 >= capacity) return;
    unsigned char byte = static_cast<unsigned char>(c);
    line[(*size)++] = byte < 0x20 || byte == 0x7F ? '?' : c;
  }
}

}  // namespace

void LogRunStart(RunState& run) {
  // Taken before the terminal check, so the start value is set for every run that gets here,
  // whether it logs or not.
  run.start_milliseconds = run.process->Milliseconds();
  if (run.console->has_terminal()) return;
  LocalTime now = run.process->Now();
  char line[ShortText::kMaxSize + 64];
  int n = std::snprintf(
      line, sizeof(line), "OQLST 1.0 started %04d-%02d-%02d %02d:%02d:%02d in ",
      now.year, now.month, now.day, now.hour, now.minute, now.second);
  // If the formatting fails, the note holds the home alone.
  size_t size = n > 0 ? static_cast<size_t>(n) : 0;
  AppendPlain(run.home_directory.empty() ? "the current directory"
                                         : run.home_directory.view(),
              line, sizeof(line), &size);
  run.console->WriteLogNote(std::string_view(line, size));
}

void LogListRenamed(RunState& run, std::string_view list, uint64_t names) {
  if (run.console->has_terminal()) return;
  char line[160];
  // The count includes the name that was removed: 2 names leave one "other name", 3 leave "other
  // names".
  int n = std::snprintf(
      line, sizeof(line),
      "%.*s had %llu names: this name removed from the file and given "
      "to a new one, the %s left as %s",
      static_cast<int>(list.size()), list.data(),
      static_cast<unsigned long long>(names),
      names == 2 ? "other name" : "other names",
      names == 2 ? "it is" : "they are");
  if (n < 0) return;
  // snprintf returns the length the whole text would have had, so a result of 200 is brought down
  // to the 159 characters that line really holds.
  size_t size = static_cast<size_t>(n) < sizeof(line) ? static_cast<size_t>(n)
                                                      : sizeof(line) - 1;
  run.console->WriteLogNote(std::string_view(line, size));
}

void LogRunOutcome(RunState& run, int exit_status) {
  if (run.console->has_terminal()) return;
  // Whole tenths, rounded down: 12,345 ms gives 123, shown as "12.3 seconds".
  int64_t tenths = (run.process->Milliseconds() - run.start_milliseconds) / 100;
  if (tenths < 0) tenths = 0;
  char counts[96];
  const ListingTally& listings = run.listings;
  // Zero conferences means "none selected" only once the selection has been walked; a run that
  // ended earlier gets the ordinary counts, as nothing is known of its selection.
  if (listings.selection_walked && listings.conferences == 0) {
    std::snprintf(counts, sizeof(counts), "no conference selected");
  } else if (listings.files_counted) {
    // With totals on: "1,204 areas added, 23,456 files, 0 showed ERROR!".
    std::string text =
        GroupedNumber(listings.added) +
        (listings.added == 1 ? " area added, " : " areas added, ") +
        GroupedNumber(listings.files) +
        (listings.files == 1 ? " file, " : " files, ") +
        GroupedNumber(listings.failed) + " showed ERROR!";
    if (listings.left_out > 0) {
      text += ", " + GroupedNumber(listings.left_out) + " left out";
    }
    // Copied through "%s" so the text is never read as a format; anything past 95 characters is
    // dropped.
    std::snprintf(counts, sizeof(counts), "%s", text.c_str());
  } else {
    int n = std::snprintf(counts, sizeof(counts),
                          "%llu %s added, %llu showed ERROR!",
                          static_cast<unsigned long long>(listings.added),
                          listings.added == 1 ? "area" : "areas",
                          static_cast<unsigned long long>(listings.failed));
    // "K left out" only when MASTER.INI left some out.
    if (listings.left_out > 0 && n > 0 &&
        static_cast<size_t>(n) < sizeof(counts)) {
      // Continues at the terminating NUL of the first part. The check on n above keeps the start
      // inside counts and the remaining size from wrapping around.
      std::snprintf(counts + n, sizeof(counts) - static_cast<size_t>(n),
                    ", %llu left out",
                    static_cast<unsigned long long>(listings.left_out));
    }
  }
  char line[160];
  int n =
      std::snprintf(line, sizeof(line),
                    "OQLST 1.0 ended with status %d: %s, %lld.%lld seconds",
                    exit_status, counts, static_cast<long long>(tenths / 10),
                    static_cast<long long>(tenths % 10));
  if (n < 0) return;
  size_t size = static_cast<size_t>(n) < sizeof(line) ? static_cast<size_t>(n)
                                                      : sizeof(line) - 1;
  run.console->WriteLogNote(std::string_view(line, size));
  // Only this note is flushed here; the start and rename notes leave that to later writes.
  run.console->Flush();
}

}  // namespace oqlst
