/*
 * Turns the failed listings gathered in the run state into a closing account on the console. Each
 * line is built in a Detail and written as glyphs, and one flush at the end covers them all.
 */
#include "run/lost_listings.h"

#include <algorithm>

#include "runstate/fatal_exit.h"

namespace oqlst {

void ShowLostListings(RunState& run) {
  if (run.listings.lost.empty()) return;
  Console& console = *run.console;
  const ScreenModel& screen = console.screen();
  // A cursor away from the window's left edge means a line is still open, so it is ended first.
  if (screen.cursor_column() != screen.window().left) console.EndLine();

  Detail heading;
  heading.Number(run.listings.added)
      .Text(run.listings.added == 1 ? " area added, " : " areas added, ")
      .Number(run.listings.lost.size())
      .Text(" showed ERROR!:");
  console.WriteGlyphs(heading.view());
  console.EndLine();

  // With 23 lost, a terminal gets 20 lines and "and 3 more"; without one, shown equals the full
  // count and that last line never appears.
  const size_t shown =
      console.has_terminal()
          ? std::min(run.listings.lost.size(), kLostListingsOnScreen)
          : run.listings.lost.size();
  for (size_t i = 0; i < shown; ++i) {
    const FailedListing& failed = run.listings.lost[i];
    Detail line;
    line.Text("  conference ")
        .Name(failed.conference_name.view())
        .Text(", area ")
        .Name(failed.area_name.view())
        .Text(": ");
    // Built apart from the line so that a name that shows as nothing can be replaced by words.
    Detail listing;
    listing.Name(failed.listing_name.view());
    line.Text(listing.view().empty() ? "a listing of an empty name"
                                     : listing.view())
        .HostReason(*run.files, failed.listing_name.view(), failed.error);
    console.WriteGlyphs(line.view());
    console.EndLine();
  }
  if (shown < run.listings.lost.size()) {
    Detail more;
    more.Text("  and ")
        .Number(run.listings.lost.size() - shown)
        .Text(" more; OQLST --check lists them all");
    console.WriteGlyphs(more.view());
    console.EndLine();
  }
  console.Flush();
}

}  // namespace oqlst
