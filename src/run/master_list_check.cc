#include "run/master_list_check.h"

#include "fileio/run_time_error.h"
#include "fileio/short_text.h"
#include "run/run_places.h"
#include "runstate/fatal_exit.h"

namespace oqlst {

void RefuseOtherCaseList(RunState& run, std::string_view list) {
  ShortText other;
  CheckIo(run.files->FindOtherCaseName(list, &other), kPlaceListHome);
  if (other.empty()) return;
  ShortText message(kOtherMasterList);
  // The name is the directory's, not the host's: a control byte in it is
  // shown as '?', so that it cannot move the cursor or ring the bell.
  for (size_t i = 0; i < other.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(other[i]);
    message.Append(byte < 0x20 || byte == 0x7F ? '?' : other[i]);
  }
  FatalExit(*run.console, message.view(),
            Detail()
                .HomeFile(run.home_directory, other.view())
                .Text(": the archiver could take it for the new master list"),
            /*pause=*/true);
}

}  // namespace oqlst
