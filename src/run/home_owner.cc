/*
 * Compares the user the run works as with the owner of the working directory. One path stops root
 * in a home that belongs to somebody else and offers a ready sudo command; the other only words a
 * note for a failure that a caller reports. Both look at "." and not at the stored home path,
 * which serves just for the text, so the working directory must already be the home.
 */
#include "run/home_owner.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "runstate/fatal_exit.h"
#include "runstate/home_directory.h"

namespace oqlst {
namespace {

constexpr uint32_t kRoot = 0;

// A word of a shell command: as it stands when it holds nothing a shell
// reads, else in single quotes.
std::string ShellWord(std::string_view word) {
  // An empty word counts as not plain and comes out as '', since unquoted it would vanish from the
  // command.
  bool plain = !word.empty();
  for (char c : word) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' ||
          c == '-' || c == '+' || c == ',' || c == ':' || c == '@')) {
      plain = false;
    }
  }
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and the quote reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::string UserWords(FileLayer& files, uint32_t id) {
  std::string name;
  if (files.UserName(id, &name)) return name;
  return "user " + std::to_string(id);
}

void RefuseRootInOthersHome(RunState& run) {
  FileLayer& files = *run.files;
  if (files.RunningUser() != kRoot) return;
  FileFacts home = files.Inspect(".");
  // A home that can't be inspected as a directory passes without a message here.
  if (home.kind != NodeKind::kDirectory || home.owner == kRoot) return;

  std::string name;
  const bool named = files.UserName(home.owner, &name);
  // sudo takes a user id after '#'.
  const std::string sudo_user =
      named ? ShellWord(name) : ShellWord("#" + std::to_string(home.owner));
  char own_path[HomePath::kMaxSize + 1];
  // When the program's own path can't be had, the command names kHomeTag in the home directory
  // instead.
  std::string program =
      run.process->OwnPath(own_path, sizeof(own_path))
          ? std::string(own_path)
          : std::string(run.home_directory.view()) + "/" + kHomeTag;
  const std::string owner = UserWords(files, home.owner);
  Detail detail;
  detail.Text("the home ")
      .Text(run.home_directory.view())
      .Text(" is ")
      .Text(owner)
      .Text("'s: run it as ")
      .Text(owner)
      .Text(", sudo -u ")
      .Text(sudo_user)
      .Text(" ")
      .Text(ShellWord(program));
  FatalExit(*run.console, kRunsAsOwner, detail, /*pause=*/true);
}

std::string HomeOwnerNote(RunState& run) {
  FileLayer& files = *run.files;
  FileFacts home = files.Inspect(".");
  std::string note(run.home_directory.view());
  if (home.kind == NodeKind::kMissing) {
    note += " cannot be looked at";
  } else {
    note += " is owned by " + UserWords(files, home.owner);
  }
  return note + ", and the run's user is " +
         UserWords(files, files.RunningUser());
}

}  // namespace oqlst
