#include "run/lost_listings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// "  conference SYSOPS, area Uploads: C:\PCB\UP.LST: no such file".
std::string AccountLine(FileLayer& files, const FailedListing& failed) {
  Detail line;
  line.Text("  conference ")
      .Name(failed.conference_name.view())
      .Text(", area ")
      .Name(failed.area_name.view())
      .Text(": ");
  Detail listing;
  listing.Name(failed.listing_name.view());
  line.Text(listing.view().empty() ? "a listing of an empty name"
                                   : listing.view())
      .HostReason(files, failed.listing_name.view(), failed.error);
  return std::string(line.view());
}

std::string MoreLine(size_t more) {
  Detail line;
  line.Text("  and ").Number(more).Text(" more; OQLST --check lists them all");
  return std::string(line.view());
}

// The rows a line of `size` glyphs takes in a window `width` columns wide.
size_t RowsOf(size_t size, size_t width) {
  return std::max<size_t>(1, (size + width - 1) / width);
}

// How many of `lines` the terminal shows: the most, up to
// kLostListingsOnScreen, whose rows, with the heading's, the "and K more"
// line's when some are left out, and the row the cursor is left on, fit in
// the window, so that the heading never scrolls away.
size_t LinesThatFit(const std::vector<std::string>& lines, size_t heading_rows,
                    const Window& window) {
  const size_t width = static_cast<size_t>(window.right - window.left + 1);
  const size_t height = static_cast<size_t>(window.bottom - window.top + 1);
  size_t best = 0;
  size_t rows = heading_rows + 1;
  for (size_t n = 0; n <= std::min(lines.size(), kLostListingsOnScreen); ++n) {
    if (n > 0) rows += RowsOf(lines[n - 1].size(), width);
    size_t more =
        n < lines.size() ? RowsOf(MoreLine(lines.size() - n).size(), width) : 0;
    if (rows + more > height) break;
    best = n;
  }
  return best;
}

// Writes `text` on lines of its own. On a terminal, a line that ends at the
// window's right column has moved the cursor to the next row already: it
// gets no line end, which would leave that row blank. The log needs the
// line end to tell where the line ends.
void WriteAccountLine(Console& console, std::string_view text) {
  console.WriteGlyphs(text);
  const ScreenModel& screen = console.screen();
  if (console.has_terminal() && !text.empty() &&
      screen.cursor_column() == screen.window().left) {
    return;
  }
  console.EndLine();
}

}  // namespace

void ShowLostListings(RunState& run) {
  if (run.listings.lost.empty()) return;
  Console& console = *run.console;
  const ScreenModel& screen = console.screen();
  if (screen.cursor_column() != screen.window().left) console.EndLine();

  Detail heading;
  heading.Number(run.listings.added)
      .Text(run.listings.added == 1 ? " area added, " : " areas added, ")
      .Number(run.listings.lost.size())
      .Text(" showed ERROR!:");
  std::vector<std::string> lines;
  lines.reserve(run.listings.lost.size());
  for (const FailedListing& failed : run.listings.lost) {
    lines.push_back(AccountLine(*run.files, failed));
  }

  const Window& window = screen.window();
  const size_t shown =
      console.has_terminal()
          ? LinesThatFit(
                lines,
                RowsOf(heading.view().size(),
                       static_cast<size_t>(window.right - window.left + 1)),
                window)
          : lines.size();
  WriteAccountLine(console, heading.view());
  for (size_t i = 0; i < shown; ++i) WriteAccountLine(console, lines[i]);
  if (shown < lines.size()) {
    WriteAccountLine(console, MoreLine(lines.size() - shown));
  }
  console.Flush();
}

}  // namespace oqlst
