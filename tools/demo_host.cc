// oqlst_demo_host: lays out a demonstration home for OQLST with a small
// host system, and checks what a run left there.
//
//   oqlst_demo_host layout DIR OQLST_PROGRAM ARCHIVER
//   oqlst_demo_host check DIR
//
// `layout` makes DIR a home directory: a copy of the program named OQLST,
// MASTER.CFG naming ARCHIVER and the host configuration file, MASTER.DAT,
// MASTER.DRV, and the host's files on its drive C:, the directory
// DIR/drive_c (a configuration file, a conference file of four
// conferences, their area files and the listings). The host is written as
// a DOS host writes it: its records name DOS paths in upper case, padded
// with blanks, and the files lie on the disk in lower case, as dosemu2
// leaves them; one listing has a long name that DOS cut to 8.3. A
// MASTER.ZIP or master.lst of an earlier run is removed. `check` verifies
// that a run left MASTER.ZIP holding the expected master list as MASTER.LST
// and no master.lst. Both exit 0 on success and 1 with a message otherwise.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/host_tree.h"

namespace {

namespace fs = std::filesystem;
using oqlst::CrLf;
using oqlst::HostTree;

// A file name the program takes is cut at 79 characters.
constexpr size_t kMaxNameSize = 79;

// The directory of drive C: in the home.
constexpr char kDriveC[] = "drive_c";

struct Area {
  const char* listing;  // the DOS name in the record
  const char* disk;     // the file on drive C:
  const char* name;
  const char* text;  // the listing's lines, LF-separated; written CR LF
};

struct Conference {
  const char* name;
  const char* area_file;  // the DOS name in the record
  const char* disk;       // the file on drive C:
  bool selected;
  std::vector<Area> areas;
};

// The demonstration BBS. The conference names, area names and listing
// paths fit their record fields.
const std::vector<Conference>& Conferences() {
  static const std::vector<Conference> conferences = {
      {"Main Board",
       "C:\\BBS\\MAIN\\AREAS.DAT",
       "bbs/main/areas.dat",
       true,
       {
           {"C:\\FILES\\MAIN\\NEWUP.LST", "files/main/newup.lst", "New Uploads",
            "BBSNEWS.TXT    4211 11-02-94  What is new on the board this "
            "month\n"
            "DOORKIT2.ZIP  88320 10-28-94  Door kit 2.0: write your own "
            "online\n"
            "                              games in C, with sample doors\n"
            "NODELIST.Z44 201533 10-31-94  Net nodelist for day 304\n"},
           {"C:\\FILES\\MAIN\\SYSOP.LST", "files/main/sysop.lst",
            "Sysop Utilities",
            "LOGTRIM.ZIP   12044 06-13-94  Trims caller logs to the last N "
            "days\n"
            "USRSTAT3.ZIP  40960 08-02-94  User statistics with top-ten "
            "bulletins\n"},
       }},
      {"Programming",
       "C:\\BBS\\PROG\\AREAS.DAT",
       "bbs/prog/areas.dat",
       true,
       {
           {"C:\\FILES\\PROG\\C.LST", "files/prog/c.lst", "C and C++",
            "CSNIP994.ZIP 331776 09-04-94  Snippets: over 500 small C "
            "routines\n"
            "ANSILIB.ZIP   18432 03-22-94  ANSI screen library for "
            "terminals\n"},
           {"C:\\FILES\\PROG\\ASM.LST", "files/prog/asm.lst", "Assembler",
            "INT2FDOC.ZIP  61440 01-15-94  Interrupt list, part 4: "
            "multiplex\n"},
           {"C:\\FILES\\PROG\\PASCALSRC.LIST", "files/prog/pascalsr.lis",
            "Pascal",
            "TPUNITS.ZIP   27648 05-30-94  Units for windows, menus and "
            "pick lists\n"
            "FASTSORT.PAS   3310 07-07-94  Quicksort and heapsort, with "
            "timings\n"},
       }},
      {"Games",
       "C:\\BBS\\GAMES\\AREAS.DAT",
       "bbs/games/areas.dat",
       false,
       {
           {"C:\\FILES\\GAMES\\ARCADE.LST", "files/games/arcade.lst", "Arcade",
            "ROCKS12.ZIP  143360 04-01-94  Asteroid shooter, VGA, "
            "shareware\n"},
       }},
      {"Ham Radio",
       "C:\\BBS\\HAM\\AREAS.DAT",
       "bbs/ham/areas.dat",
       true,
       {
           {"C:\\FILES\\HAM\\LOG.LST", "files/ham/log.lst", "Logging Programs",
            "HAMLOG51.ZIP 102400 02-19-94  Contest logger with dupe "
            "checking\n"},
           {"C:\\FILES\\HAM\\PACKET.LST", "files/ham/packet.lst",
            "Packet Radio",
            "KISSTNC.ZIP   22528 12-11-93  KISS mode driver for TNCs\n"
            "BBSLIST.TXT    9876 11-01-94  Packet BBS list, updated "
            "monthly\n"},
       }},
  };
  return conferences;
}

// Lines 1 to 30 of the host configuration file; line 31 follows.
constexpr const char* kHostConfigLines[] = {
    "DEMO BBS",
    "The Sysop",
    "C:\\BBS\\",
    "C:\\BBS\\USERS",
    "C:\\BBS\\CALLERS",
    "C:\\BBS\\MSGS\\",
    "C:\\BBS\\HELP\\",
    "C:\\BBS\\BLT\\",
    "C:\\BBS\\SCRIPTS\\",
    "C:\\FILES\\UPLOAD\\",
    "C:\\FILES\\PRIVUPL\\",
    "C:\\BBS\\DOORS\\",
    "COM1",
    "38400",
    "8N1",
    "ATZ",
    "ATS0=1",
    "NO CARRIER",
    "RING",
    "CONNECT",
    "60",
    "30",
    "10",
    "3",
    "Y",
    "N",
    "Y",
    "Y",
    "N",
    "1994-11-02",
};
static_assert(std::size(kHostConfigLines) == 30);
// Line 31, padded with blanks as the host writes it.
constexpr const char* kConferenceFileBase = "C:\\BBS\\CONFS           ";
constexpr const char* kConferenceFileDisk = "bbs/confs.@@@";

// The drive table: the mount lines of a dosbox.conf's [autoexec] section.
constexpr const char* kDriveTable =
    "# The host's drives, as the [autoexec] section of dosbox.conf mounts\n"
    "# them; a relative directory is relative to this home directory.\n"
    "mount c drive_c -t dir\n"
    "c:\n";

// The demonstration home's files as a DOS host writes them, MASTER.CFG
// naming `archiver`. A mistake in the description goes to standard error
// and clears `*ok`.
HostTree DemoHost(std::string_view archiver, bool* ok) {
  HostTree host(HostTree::Padding::kBlanks, ' ',
                [ok](const std::string& message) {
                  std::cerr << "oqlst_demo_host: " << message << "\n";
                  *ok = false;
                });
  const std::string drive = std::string(kDriveC) + "/";
  host.Config(archiver, "C:\\BBS\\HOST.CFG",
              "Demo home: line 2 is a note for the sysop");
  host.File("MASTER.DRV", CrLf(kDriveTable));
  host.HostConfig(drive + "bbs/host.cfg", kConferenceFileBase,
                  std::vector<std::string>(std::begin(kHostConfigLines),
                                           std::end(kHostConfigLines)));
  host.ConferenceFileAt(drive + kConferenceFileDisk);
  std::vector<std::string> selection;
  uint64_t index = 0;
  for (const Conference& conference : Conferences()) {
    selection.push_back(conference.selected ? "1" : "0");
    host.Conference(index++, conference.name, conference.area_file,
                    drive + conference.disk);
    for (const Area& area : conference.areas) {
      host.Area(drive + conference.disk, area.listing, area.name,
                drive + area.disk);
      host.Listing(drive + area.disk, CrLf(area.text));
    }
  }
  host.Selection(selection);
  return host;
}

int Layout(const fs::path& dir, const fs::path& program,
           const fs::path& archiver) {
  std::error_code error;
  fs::path home = fs::absolute(dir);
  if (home.string().find("OQLST") != std::string::npos) {
    std::cerr << "oqlst_demo_host: " << home
              << " has OQLST in its path; the program finds its home at the "
                 "first OQLST of its own path, so keep OQLST out of the "
                 "directory names.\n";
    return 1;
  }
  fs::create_directories(home, error);
  fs::remove(home / "MASTER.ZIP", error);
  fs::remove(home / "master.lst", error);
  fs::remove_all(home / "host", error);
  fs::remove_all(home / kDriveC, error);

  fs::copy_file(program, home / "OQLST", fs::copy_options::overwrite_existing,
                error);
  if (error) {
    std::cerr << "oqlst_demo_host: cannot copy " << program << ": "
              << error.message() << "\n";
    return 1;
  }
  fs::permissions(home / "OQLST", fs::perms::owner_exec, fs::perm_options::add,
                  error);

  // Line 1 is used as a file name, cut at 79 characters: a longer absolute
  // path is replaced by a copy of the archiver in the home directory.
  std::string archiver_line = fs::absolute(archiver).string();
  if (archiver_line.size() > kMaxNameSize) {
    fs::copy_file(archiver, home / "oqlst-zip",
                  fs::copy_options::overwrite_existing, error);
    if (error) {
      std::cerr << "oqlst_demo_host: cannot copy " << archiver << "\n";
      return 1;
    }
    archiver_line = "./oqlst-zip";
  }

  bool ok = true;
  HostTree host = DemoHost(archiver_line, &ok);
  ok &= host.WriteTo(home.string());
  if (!ok) return 1;

  std::cout << "Demo home laid out in " << home.string() << "\n";
  return 0;
}

// The MASTER.LST entry of the archive, as unzip gives it; false when unzip
// cannot be run or fails.
bool ExtractList(const fs::path& archive, std::string* list) {
  std::string quoted = "'";
  for (char c : archive.string()) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  quoted += "'";
  std::string command = "unzip -p " + quoted + " MASTER.LST";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    list->append(buffer, n);
  return pclose(pipe) == 0;
}

int Check(const fs::path& dir) {
  fs::path archive = dir / "MASTER.ZIP";
  if (!fs::exists(archive)) {
    std::cerr << "oqlst_demo_host: the run left no " << archive << "\n";
    return 1;
  }
  if (fs::exists(dir / "master.lst")) {
    std::cerr << "oqlst_demo_host: the run left master.lst behind\n";
    return 1;
  }
  std::string list;
  if (!ExtractList(archive, &list)) {
    std::cerr << "oqlst_demo_host: cannot extract MASTER.LST from " << archive
              << "\n";
    return 1;
  }
  bool ok = true;
  const std::string expected = DemoHost("", &ok).ExpectedMasterList();
  if (!ok) return 1;
  if (list != expected) {
    std::cerr << "oqlst_demo_host: MASTER.LST in " << archive
              << " is not the expected master list\n";
    return 1;
  }
  std::cout << archive.string() << " holds the master list of " << list.size()
            << " bytes.\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "layout") == 0) {
    return Layout(argv[2], argv[3], argv[4]);
  }
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) {
    return Check(argv[2]);
  }
  std::cerr << "usage: oqlst_demo_host layout DIR OQLST_PROGRAM ARCHIVER\n"
               "       oqlst_demo_host check DIR\n";
  return 2;
}
