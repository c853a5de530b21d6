// oqlst_workload: lays out a home directory with a host system of any size
// for timing OQLST, and points its MASTER.CFG at an archiver.
//
//   oqlst_workload layout DIR CONFERENCES AREAS LISTING_BYTES
//                  [dos | long | long-dosemu2 | long-staging |
//                  long-dosbox-x]
//   oqlst_workload bigdir DIR ENTRIES NAMES
//   oqlst_workload archiver DIR ARCHIVER
//
// `layout` writes below DIR: MASTER.CFG (archiver /bin/true), MASTER.DAT
// selecting every conference, host/HOST.CFG whose line 31 names
// host/CONF, the conference file host/CONF.@@@ with CONFERENCES records,
// one area file per conference with AREAS records each, and one listing of
// LISTING_BYTES bytes per area (lines of a file listing, CR LF ended, each
// listing's own). It also writes DIR/listings.txt: the listings' paths,
// one a line, in the order the master list holds them, for `xargs cat`.
// With `dos` the host is written as a DOS host writes it: every name in
// its records and configuration an upper-case DOS name on drive C:
// (C:\HOST\C000\A000.LST), every field padded with blanks, MASTER.DRV
// mapping C: to DIR, and the files on the disk in lower case (host/c000/
// a000.lst), as dosemu2 leaves them; listings.txt names the files on the
// disk. With `long` the same, but each directory and listing on the disk
// has a long name (host/c000-conference/a000-listing.lst) and the records
// hold the names DOSBox shows for them (C:\HOST\C000-C~1\A000-L~1.LST);
// with `long-dosemu2` the names dosemu2 shows (C:\HOST\C000-~XX\...),
// MASTER.DRV naming that emulator; with `long-staging` DOSBox's names
// again (DOSBox Staging gives these ASCII names the same ones), MASTER.DRV
// naming DOSBox Staging, whose current rule then names them; with
// `long-dosbox-x` DOSBox's names again, MASTER.DRV naming DOSBox-X.
// `bigdir` writes a DOS host whose one area file names NAMES listings of
// one directory of ENTRIES entries (see BigDirectory). `archiver` rewrites
// MASTER.CFG so that line 1 names ARCHIVER. All three
// exit 0 on success and 1 with a message otherwise.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fileio/dosemu2_short_name.h"
#include "tools/host_tree.h"

namespace {

namespace fs = std::filesystem;
using oqlst::HostTree;
namespace host_layout = oqlst::host_layout;

// A listing is written in pieces of this size at most.
constexpr size_t kPieceSize = 1 << 20;

bool WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "oqlst_workload: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// The name DOSBox shows for one component of a layout's path, given in
// upper case: the component itself when it is a DOS name, else its first 6
// characters, "~1" and its extension. The layouts give every long name of a
// directory a beginning of its own, so each one is "~1" whatever order the
// system lists the directory in.
std::string ShownName(std::string_view component) {
  size_t dot = component.rfind('.');
  std::string_view name = component.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos
                                   ? std::string_view()
                                   : component.substr(dot);
  if (name.size() <= 8 && extension.size() <= 4) return std::string(component);
  std::string shown(name.substr(0, 6));
  shown += "~1";
  shown += extension.substr(0, 4);
  return shown;
}

// How the host writes its names.
struct Naming {
  bool dos = false;
  // The files on the disk have long names, the records the names that
  // DOSBox shows for them.
  bool long_names = false;
  // The long names as dosemu2 shows them, not DOSBox.
  bool dosemu2 = false;
  // MASTER.DRV names DOSBox Staging.
  bool staging = false;
  // DOSBox-X named in MASTER.DRV; it shows these ASCII names as DOSBox
  // 0.74 does.
  bool dosbox_x = false;

  // The name the emulator shows for one component, given in upper case;
  // on the disk it is in lower case.
  std::string Shown(std::string_view component) const {
    if (!dosemu2) return ShownName(component);
    std::string on_disk(component);
    for (char& c : on_disk) c = static_cast<char>(std::tolower(c));
    std::string shown = oqlst::Dosemu2ShortName(on_disk);
    return shown.empty() ? std::string(component) : shown;
  }

  // The name the host stores for the file at `path` (below the home; its
  // letters given in upper case).
  std::string Stored(std::string_view path) const {
    if (!dos) return std::string(path);
    std::string name = "C:";
    while (!path.empty()) {
      size_t end = path.find('/');
      std::string component;
      for (char c : path.substr(0, end)) {
        component += static_cast<char>(std::toupper(c));
      }
      name += '\\';
      name += long_names ? Shown(component) : component;
      path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    }
    return name;
  }
  // The file on the disk.
  std::string OnDisk(std::string_view path) const {
    std::string name(path);
    if (dos) {
      for (char& c : name) c = static_cast<char>(std::tolower(c));
    }
    return name;
  }
};

bool WriteConfig(const fs::path& home, std::string_view archiver) {
  // Line 3 is kept as the layout wrote it.
  std::string line3 = "host/HOST.CFG";
  std::ifstream in(home / "MASTER.CFG", std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)),
                  std::istreambuf_iterator<char>());
  size_t at = old.find("\r\n", old.find("\r\n") + 2);
  if (at != std::string::npos) {
    size_t end = old.find("\r\n", at + 2);
    line3 = old.substr(at + 2, end - at - 2);
  }
  std::string text(archiver);
  text += "\r\nBenchmark home: line 2 is a note\r\n" + line3 + "\r\n";
  return WriteFile(home / "MASTER.CFG", text);
}

std::string Numbered(const char* format, uint64_t a, uint64_t b = 0) {
  char text[64];
  std::snprintf(text, sizeof(text), format, static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return text;
}

// `size` bytes of file listing lines for area `area` of conference
// `conference`, written to `path`.
bool WriteListing(const fs::path& path, uint64_t conference, uint64_t area,
                  uint64_t size) {
  std::string piece;
  piece.reserve(kPieceSize + 128);
  for (uint64_t line = 0; piece.size() < kPieceSize && piece.size() < size;
       ++line) {
    char text[128];
    std::snprintf(text, sizeof(text),
                  "C%03lluA%03llu.%03llu %7llu 11-02-94  Upload %llu of area "
                  "%llu, conference %llu\r\n",
                  static_cast<unsigned long long>(conference % 1000),
                  static_cast<unsigned long long>(area % 1000),
                  static_cast<unsigned long long>(line % 1000),
                  static_cast<unsigned long long>((line * 7919) % 10000000),
                  static_cast<unsigned long long>(line),
                  static_cast<unsigned long long>(area),
                  static_cast<unsigned long long>(conference));
    piece += text;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (uint64_t left = size; left > 0 && out;) {
    uint64_t n = left < piece.size() ? left : piece.size();
    out.write(piece.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  out.close();
  if (!out) {
    std::cerr << "oqlst_workload: cannot write " << path << "\n";
    return false;
  }
  return true;
}

bool ParseCount(const char* text, uint64_t* value) {
  char* end = nullptr;
  unsigned long long parsed = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') return false;
  *value = parsed;
  return true;
}

int Layout(const fs::path& dir, uint64_t conferences, uint64_t areas,
           uint64_t listing_bytes, const Naming& naming) {
  if (conferences > 999 || areas > 999) {
    std::cerr << "oqlst_workload: at most 999 conferences and 999 areas\n";
    return 1;
  }
  std::error_code error;
  fs::path home = fs::absolute(dir);
  fs::remove_all(home / "host", error);
  fs::remove(home / "MASTER.DRV", error);
  error.clear();
  fs::create_directories(home / "host", error);
  if (error) {
    std::cerr << "oqlst_workload: cannot make " << home / "host"
              << "\n";
    return 1;
  }

  bool ok = true;
  // Bytes of a record that the program does not read are NUL.
  HostTree host(
      naming.dos ? HostTree::Padding::kBlanks : HostTree::Padding::kNul, '\0',
      [&ok](const std::string& message) {
        std::cerr << "oqlst_workload: " << message << "\n";
        ok = false;
      });
  host.Config("/bin/true", naming.Stored("host/HOST.CFG"),
              "Benchmark home: line 2 is a note");
  if (naming.dos) {
    host.File("MASTER.DRV",
              std::string(naming.dosemu2    ? "emulator dosemu2\r\n"
                          : naming.staging  ? "emulator dosbox-staging\r\n"
                          : naming.dosbox_x ? "emulator dosbox-x\r\n"
                                            : "") +
                  "mount c \"" + home.string() + "\"\r\n");
  }
  std::vector<std::string> settings;
  for (int line = 1; line < host_layout::kConferenceFileLine; ++line) {
    settings.push_back(
        Numbered("Setting %llu of the host", static_cast<uint64_t>(line)));
  }
  std::string conference_file = naming.Stored("host/CONF");
  if (naming.dos) conference_file += "        ";
  host.HostConfig(naming.OnDisk("host/HOST.CFG"), conference_file, settings);
  host.ConferenceFileAt(naming.OnDisk("host/CONF.@@@"));

  std::vector<std::string> selection;
  std::string order;
  for (uint64_t c = 0; c < conferences && ok; ++c) {
    selection.push_back("1");
    std::string directory = Numbered(
        naming.long_names ? "host/C%03llu-CONFERENCE" : "host/C%03llu", c);
    fs::create_directories(home / naming.OnDisk(directory), error);
    const std::string area_file = directory + "/AREAS.DAT";
    host.Conference(c, Numbered("Conf %03llu", c), naming.Stored(area_file),
                    naming.OnDisk(area_file));
    for (uint64_t a = 0; a < areas && ok; ++a) {
      std::string listing =
          directory +
          Numbered(naming.long_names ? "/A%03llu-LISTING.LST" : "/A%03llu.LST",
                   a);
      host.Area(naming.OnDisk(area_file), naming.Stored(listing),
                Numbered("Area %03llu of conf %03llu", a, c),
                naming.OnDisk(listing));
      ok &= WriteListing(home / naming.OnDisk(listing), c, a, listing_bytes);
      order += naming.OnDisk(listing) + "\n";
    }
  }
  host.Selection(selection);
  host.File("listings.txt", order);
  ok &= host.WriteTo(home.string());
  return ok ? 0 : 1;
}

// One conference whose one area file names `names` listings, all in the
// directory host/files, which holds `entries` entries in all: the listings
// (8.3 names in lower case, spread evenly) and other files of long names,
// which DOSBox numbers. Written as a DOS host writes it, as `layout ... dos`.
int BigDirectory(const fs::path& dir, uint64_t entries, uint64_t names) {
  if (names == 0 || names > entries || entries > 9999999) {
    std::cerr
        << "oqlst_workload: 1 to ENTRIES names, at most 9999999 entries\n";
    return 1;
  }
  std::error_code error;
  fs::path home = fs::absolute(dir);
  fs::remove_all(home / "host", error);
  error.clear();
  fs::create_directories(home / "host/files", error);
  if (error) {
    std::cerr << "oqlst_workload: cannot make " << home / "host/files"
              << "\n";
    return 1;
  }
  bool ok = true;
  HostTree host(HostTree::Padding::kBlanks, '\0',
                [&ok](const std::string& message) {
                  std::cerr << "oqlst_workload: " << message << "\n";
                  ok = false;
                });
  host.Config("/bin/true", "C:\\HOST\\HOST.CFG",
              "Benchmark home: line 2 is a note");
  host.File("MASTER.DRV", "mount c \"" + home.string() + "\"\r\n");
  host.HostConfig("host/host.cfg", "C:\\HOST\\CONF        ");
  host.ConferenceFileAt("host/conf.@@@");
  host.Conference(0, "Conf 000", "C:\\HOST\\AREAS.DAT", "host/areas.dat");
  std::string order;
  const uint64_t every = entries / names;
  uint64_t listed = 0;
  for (uint64_t i = 0; i < entries && ok; ++i) {
    if (i % every == 0 && listed < names) {
      std::string listing = Numbered("host/files/l%07llu.lst", listed);
      host.Area("host/areas.dat",
                Numbered("C:\\HOST\\FILES\\L%07llu.LST", listed),
                Numbered("Area %llu", listed), listing);
      ok &= WriteListing(home / listing, 0, listed, 256);
      order += listing + "\n";
      ++listed;
    } else {
      ok &= WriteFile(home / Numbered("host/files/other-entry-%07llu.txt", i),
                      "");
    }
  }
  host.Selection({"1"});
  host.File("listings.txt", order);
  ok &= host.WriteTo(home.string());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t conferences = 0;
  uint64_t areas = 0;
  uint64_t listing_bytes = 0;
  const bool dos = argc == 7 && std::strcmp(argv[6], "dos") == 0;
  const bool dosemu2 = argc == 7 && std::strcmp(argv[6], "long-dosemu2") == 0;
  const bool staging = argc == 7 && std::strcmp(argv[6], "long-staging") == 0;
  const bool dosbox_x = argc == 7 && std::strcmp(argv[6], "long-dosbox-x") == 0;
  const bool long_names = dosemu2 || staging || dosbox_x ||
                          (argc == 7 && std::strcmp(argv[6], "long") == 0);
  if ((argc == 6 || dos || long_names) && std::strcmp(argv[1], "layout") == 0 &&
      ParseCount(argv[3], &conferences) && ParseCount(argv[4], &areas) &&
      ParseCount(argv[5], &listing_bytes)) {
    return Layout(
        argv[2], conferences, areas, listing_bytes,
        Naming{dos || long_names, long_names, dosemu2, staging, dosbox_x});
  }
  uint64_t entries = 0;
  uint64_t names = 0;
  if (argc == 5 && std::strcmp(argv[1], "bigdir") == 0 &&
      ParseCount(argv[3], &entries) && ParseCount(argv[4], &names)) {
    return BigDirectory(argv[2], entries, names);
  }
  if (argc == 4 && std::strcmp(argv[1], "archiver") == 0) {
    return WriteConfig(fs::absolute(argv[2]), argv[3]) ? 0 : 1;
  }
  std::cerr << "usage: oqlst_workload layout DIR CONFERENCES AREAS "
               "LISTING_BYTES [dos | long | long-dosemu2 | long-staging | "
               "long-dosbox-x]\n"
               "       oqlst_workload bigdir DIR ENTRIES NAMES\n"
               "       oqlst_workload archiver DIR ARCHIVER\n";
  return 2;
}
