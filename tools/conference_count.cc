// oqlst-conferences: how many conference records the host's conference
// file holds, found as a run in the working directory would find it, or
// the table of them beside MASTER.DAT's lines.
//
//   oqlst-conferences [--table] HOST_CONFIG [DRIVES]
//
// Run in the home directory. HOST_CONFIG is line 3 of MASTER.CFG; DRIVES,
// when given, is read as MASTER.DRV is (the drive lines or the emulator's
// configuration), so host names are looked up through the same drives.
// Line 31 of the host configuration file, without its trailing blanks and
// with ".@@@" appended, names the conference file; the count of its
// records that a walk can read goes to standard output. With --table, one
// line per record in the check's words instead, each with its line of the
// home's MASTER.DAT ("MASTER.DAT line 1, record 0, conference SYSOPS:
// selected"). Status 0; 1 when a file cannot be found or read (the reason
// on standard error); 64 for wrong arguments.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "config/drive_config.h"
#include "fileio/byte_file.h"
#include "fileio/dos_name_resolver.h"
#include "fileio/drive_table.h"
#include "fileio/file_layer.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "host/conference_table.h"
#include "host/host_records.h"
#include "platform/error_numbers.h"
#include "platform/posix_file_system.h"
#include "run/check_mode.h"

namespace {

int Fail(std::string_view name, std::string_view what, int error) {
  std::fprintf(stderr, "oqlst-conferences: %.*s: %.*s (%.*s, error %d)\n",
               static_cast<int>(name.size()), name.data(),
               static_cast<int>(what.size()), what.data(),
               static_cast<int>(oqlst::ReasonWords(error).size()),
               oqlst::ReasonWords(error).data(), error);
  return 1;
}

// The whole text of the file `name`, read as it stands, into *text.
int ReadWhole(oqlst::FileLayer& files, std::string_view name,
              std::string* text) {
  oqlst::FileHandle handle = -1;
  if (oqlst::FileStatus opened =
          files.OpenFile(name, oqlst::OpenMode::kReadWholeName, &handle);
      !opened)
    return opened.number();
  char buffer[4096];
  size_t count = 0;
  oqlst::FileStatus read;
  while ((read = files.Read(handle, buffer, sizeof buffer, &count)) &&
         count > 0)
    text->append(buffer, count);
  oqlst::FileStatus closed = files.CloseFile(handle);
  return read ? closed.number() : read.number();
}

}  // namespace

int main(int argc, char** argv) {
  const bool table = argc > 1 && std::string_view(argv[1]) == "--table";
  if (table) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::fputs("usage: oqlst-conferences [--table] HOST_CONFIG [DRIVES]\n",
               stderr);
    return 64;
  }
  oqlst::PosixFileSystem file_system;
  oqlst::DosNameResolver resolver(&file_system);
  oqlst::FileLayer files(&file_system, nullptr, &resolver);

  if (argc == 3) {
    std::string text;
    int failure = ReadWhole(files, argv[2], &text);
    if (failure != 0) return Fail(argv[2], "cannot be read", failure);
    char home[4096];
    if (getcwd(home, sizeof home) == nullptr)
      return Fail(".", "the working directory cannot be told",
                  oqlst::kErrorPathNotFound);
    oqlst::DriveTable drives;
    oqlst::DriveTableProblem problem =
        oqlst::ParseDriveTable(text, home, files, &drives);
    if (problem.kind != oqlst::DriveTableProblem::kNone) {
      std::fprintf(stderr, "oqlst-conferences: %s: line %d %s\n", argv[2],
                   problem.line,
                   problem.kind == oqlst::DriveTableProblem::kMappedAgain
                       ? "maps a drive mapped before"
                       : "is no drive mapping");
      return 1;
    }
    resolver.SetDrives(drives);
  }

  // Line 31 plus ".@@@", read as a run reads it.
  oqlst::TextReader reader(&files);
  const oqlst::HostConfigRead host_config =
      oqlst::ReadHostConfig(reader, argv[1]);
  if (int failure = host_config.opened.status.number(); failure != 0)
    return Fail(argv[1], "cannot be opened", failure);
  if (int failure =
          (host_config.read ? host_config.closed : host_config.read).number();
      failure != 0)
    return Fail(argv[1], "cannot be read", failure);
  const oqlst::ShortText& name = host_config.conference_file;

  // The conference file through the host readers, as the walk reads it.
  oqlst::ByteFile conferences(&files);
  const oqlst::HostOpen opened = conferences.OpenHost(name.view());
  if (!opened.status)
    return Fail(name.view(), "the conference file cannot be opened",
                opened.status.number());
  if (!table) {
    std::printf("%llu\n",
                static_cast<unsigned long long>(
                    oqlst::ReadableConferenceRecords(opened.size_at_open)));
    return 0;
  }
  oqlst::ConferenceTable rows(opened.size_at_open);
  if (oqlst::FileStatus selection = reader.Open(oqlst::kSelectionName);
      !selection)
    return Fail(oqlst::kSelectionName, "cannot be opened", selection.number());
  oqlst::ReadSelectionLines(&rows, reader);
  (void)reader.Close();
  if (int failure = rows.selection_read.number(); failure != 0)
    return Fail(oqlst::kSelectionName, "cannot be read", failure);
  oqlst::ReadConferenceNames(&rows, conferences);
  for (const oqlst::ConferenceTableRow& row : rows.rows) {
    std::printf("%s\n", oqlst::ConferenceTableLine(row).text().c_str());
  }
  if (oqlst::CheckLine rest = oqlst::ConferenceTableRest(rows);
      !rest.text().empty()) {
    std::printf("%s\n", rest.text().c_str());
  }
  return 0;
}
