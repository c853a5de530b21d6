/*
 * Derives a list's file, listed and archive names from one base name, and from those the
 * archiver's arguments and the message for its failure.
 */
#include "runstate/list_names.h"

#include "fileio/ascii_text.h"

namespace oqlst {

ListNames ListNamesOf(std::string_view base) {
  ListNames names;
  for (char c : base) {
    names.file.Append(LowerAscii(c));
    names.listed.Append(UpperAscii(c));
  }
  // Copied before any suffix is added, so that both names grow from the bare base.
  names.archive = names.listed;
  names.file.Append(".lst");
  names.listed.Append(".LST");
  names.archive.Append(".ZIP");
  return names;
}

std::string ArchiverArgumentsOf(const ListNames& names) {
  std::string text(names.archive.view());
  text += ' ';
  text += names.listed.view();
  text += " -EX";
  return text;
}

std::string ArchiverFailedMessageOf(const ListNames& names) {
  std::string message = "ERROR: Archiver failed, ";
  message += names.listed.view();
  message += " kept";
  return message;
}

}  // namespace oqlst
