// Checks the lookup of host names against the real DOSBox: a small DOS
// program of our own opens each name of a table under DOSBox, and the
// resolver has to find the same file, or none, on the same directories.
// The directories of the recorded table (tests/data) are laid out on a
// tmpfs as well, which lists a directory newest entry first, and DOSBox
// has to open there what it opened when the table was recorded; a
// directory the system lists in another order is not held to the table.
// With OQLST_RECORD_DOSBOX_NAMES=FILE the probe writes the table anew to
// FILE from what DOSBox opens, with the order each directory was listed in.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/dos_name_resolver.h"
#include "fileio/drive_table.h"
#include "fileio/short_name_rule.h"
#include "platform/posix_file_system.h"
#include "support/dosbox_name_table.h"
#include "support/listing_namer.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

// The directories of drive C:, each file holding its own tag.
const char* const kFiles[] = {
    // 8.3 names in either case.
    "plain/README.TXT",
    "plain/notes.txt",
    "plain/Mixed.Txt",
    // Long names, blanks, dots and characters DOS does not allow.
    "long/NEWUPLOA.LIS",
    "long/newuploads.list",
    "long/x.html",
    "long/new up.lst",
    "long/newup.lst",
    "long/a.b.c.txt",
    "long/a+b.txt",
    "long/a,b.txt",
    "long/eq=x.txt",
    "long/verylongname.txt",
    // Twelve long names sharing their beginning.
    "twelve/newuploads-01.txt",
    "twelve/newuploads-02.txt",
    "twelve/newuploads-03.txt",
    "twelve/newuploads-04.txt",
    "twelve/newuploads-05.txt",
    "twelve/newuploads-06.txt",
    "twelve/newuploads-07.txt",
    "twelve/newuploads-08.txt",
    "twelve/newuploads-09.txt",
    "twelve/newuploads-10.txt",
    "twelve/newuploads-11.txt",
    "twelve/newuploads-12.txt",
    // Leading dots.
    "dots/.hidden",
    "dots/.ab",
    "dots/.hidden.txt",
    // Long directory names.
    "Long Directory/file.txt",
    "longdirectory2/file.txt",
    // Names that differ only in case.
    "twins/DUP.TXT",
    "twins/dup.txt",
    "twins/Dup.Txt",
    "TwinDir/a.txt",
    "TWINDIR/a.txt",
    // A Linux file literally named as DOSBox names others.
    "tilde/NEWUPL~1.TXT",
    "tilde/newuploads-07.txt",
    "tilde/newuploads-08.txt",
};

const char* const kNames[] = {
    "C:\\PLAIN\\README.TXT",
    "c:\\plain\\readme.txt",
    "C:\\PLAIN\\NOTES.TXT",
    "C:/PLAIN/notes.txt",
    "C:\\PLAIN\\MIXED.TXT",
    "C:\\PLAIN\\NONE.TXT",
    "C:\\PLAIN\\NOTES   .TXT",
    "C:\\PLAIN\\ NO TES.TXT",
    "C:\\PLAIN\\..\\PLAIN\\.\\NOTES.TXT",
    "C:\\LONG\\NEWUPLOADS.LIST",
    "C:\\LONG\\NEWUPLOA.LIS",
    "C:\\LONG\\NEWUPL~1.LIS",
    "C:\\LONG\\newuploads.list",
    "C:\\LONG\\X~1.HTM",
    "C:\\LONG\\X.HTML",
    "C:\\LONG\\X.HTM",
    "C:\\LONG\\NEW UP.LST",
    "C:\\LONG\\NEWUP.LST",
    "C:\\LONG\\NEWUP~1.LST",
    "C:\\LONG\\NEWUP~2.LST",
    "C:\\LONG\\A.B.C.TXT",
    "C:\\LONG\\A~1.TXT",
    "C:\\LONG\\A+B.TXT",
    "C:\\LONG\\A,B.TXT",
    "C:\\LONG\\EQ=X.TXT",
    "C:\\LONG\\VERYLO~1.TXT",
    "C:\\TWELVE\\NEWUPL~1.TXT",
    "C:\\TWELVE\\NEWUPL~2.TXT",
    "C:\\TWELVE\\NEWUPL~3.TXT",
    "C:\\TWELVE\\NEWUPL~4.TXT",
    "C:\\TWELVE\\NEWUPL~5.TXT",
    "C:\\TWELVE\\NEWUPL~6.TXT",
    "C:\\TWELVE\\NEWUPL~7.TXT",
    "C:\\TWELVE\\NEWUPL~8.TXT",
    "C:\\TWELVE\\NEWUPL~9.TXT",
    "C:\\TWELVE\\NEWUP~10.TXT",
    "C:\\TWELVE\\NEWUP~11.TXT",
    "C:\\TWELVE\\NEWUP~12.TXT",
    "C:\\TWELVE\\NEWUP~13.TXT",
    "C:\\TWELVE\\NEWUPLOADS-01.TXT",
    "C:\\DOTS\\HIDDEN~1",
    "C:\\DOTS\\.HIDDEN",
    "C:\\DOTS\\.AB",
    "C:\\DOTS\\HIDDEN~1.TXT",
    "C:\\DOTS\\HIDDEN~2.TXT",
    "C:\\LONGDI~1\\FILE.TXT",
    "C:\\LONGDI~2\\FILE.TXT",
    "C:\\LONG DIRECTORY\\FILE.TXT",
    "C:\\LONGDIRECTORY2\\FILE.TXT",
    "C:\\TWINS\\DUP.TXT",
    "C:\\TWINS\\DUP~1.TXT",
    "C:\\TWINS\\DUP~2.TXT",
    "C:\\TWINS\\dup.txt",
    "C:\\TWINDIR\\A.TXT",
    "C:\\TWINDI~1\\A.TXT",
    "C:\\TILDE\\NEWUPL~1.TXT",
    "C:\\TILDE\\NEWUPL~2.TXT",
    "C:\\TILDE\\NEWUPL~3.TXT",
    "C:\\TILDE\\NEWU~P~1.TXT",
};

// The tag written into the i-th file.
std::string Tag(size_t i) {
  char tag[8];
  std::snprintf(tag, sizeof(tag), "T%03zu", i);
  return tag;
}

// The emulator to run: OQLST_DOSBOX, else DOSBox on the PATH; empty when
// there is none.
std::string Emulator() {
  const char* given = getenv("OQLST_DOSBOX");
  if (given != nullptr && *given != '\0') return given;
  std::string found = CommandOutput("command -v dosbox 2>/dev/null");
  while (!found.empty() && found.back() == '\n') found.pop_back();
  return found;
}

// The rule OQLST_DOSBOX_RULE names ("dosbox-staging", ...), else DOSBox
// 0.74's; null for a name no table has.
const RecordedNameTable* RuleOfRun() {
  const char* given = getenv("OQLST_DOSBOX_RULE");
  const std::string rule =
      given == nullptr || *given == '\0' ? "dosbox" : given;
  for (const RecordedNameTable& table : RecordedNameTables()) {
    if (rule == table.rule) return &table;
  }
  return nullptr;
}

// A fresh directory on the tmpfs of /dev/shm, removed with everything in
// it; an empty path where there is none.
class TmpfsDirectory {
 public:
  TmpfsDirectory() {
    std::string name = "/dev/shm/oqlst-dosbox-order-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~TmpfsDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TmpfsDirectory(const TmpfsDirectory&) = delete;
  TmpfsDirectory& operator=(const TmpfsDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The entries of `directory` in the order the system lists them.
std::vector<std::string> ListingOrder(FileSystem* file_system,
                                      const std::string& directory) {
  std::vector<std::string> names;
  file_system->ListDirectory(directory.c_str(), [&](std::string_view name) {
    names.emplace_back(name);
    return true;
  });
  return names;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

TEST(DosboxNamesTest, TheResolverFindsWhatDosboxFinds) {
  const std::string program = OQLST_OPEN_NAMES_PROGRAM;
  const std::string emulator = Emulator();
  if (emulator.empty() || program.empty()) {
    GTEST_SKIP() << "dosbox or nasm is not installed: the lookup of host "
                    "names is not checked against the real DOSBox";
  }
  const RecordedNameTable* rule = RuleOfRun();
  ASSERT_NE(rule, nullptr) << "OQLST_DOSBOX_RULE names no rule";
  // DOSBox 0.74 draws on a surface; Staging has a texture.
  const bool staging = rule->emulator != DriveTable::Emulator::kDosbox;
  const char* table_file = getenv("OQLST_DOSBOX_TABLE");
  const std::string table_path = table_file != nullptr && *table_file != '\0'
                                     ? table_file
                                     : RecordedNameTablePath(*rule);
  ScratchDirectory scratch("oqlst-dosbox");
  ASSERT_FALSE(scratch.path().empty());
  std::map<std::string, std::string> file_of_tag;
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    WriteFile(scratch / (std::string("c/") + kFiles[i]), Tag(i));
    file_of_tag[Tag(i)] = kFiles[i];
  }
  // A Linux file named as Wine names another file of its directory.
  const std::string wine_literal = "tilde/" + WineHashName("newuploads-07.txt");
  WriteFile(scratch / ("c/" + wine_literal), Tag(std::size(kFiles)));
  file_of_tag[Tag(std::size(kFiles))] = wine_literal;
  std::vector<std::string> names(std::begin(kNames), std::end(kNames));
  names.push_back("C:\\TILDE\\" + WineHashName("newuploads-07.txt"));
  // Wine's hashed name, which 0.74 takes too.
  names.push_back("C:\\LONG\\" + WineHashName("verylongname.txt"));
  names.push_back("C:\\LONG\\" + WineHashName("newuploads.list"));

  // Drive E: on a tmpfs, for directories whose order of listing counts:
  // each entry is made after those to be listed after it.
  PosixFileSystem file_system;
  DosboxNameTable table;
  std::string error;
  ASSERT_TRUE(ParseDosboxNameTable(ReadFile(table_path), &table, &error))
      << table_path << ": " << error;
  TmpfsDirectory tmpfs;
  // For each name of the table: its directory, its place in it, and
  // whether that directory is listed as recorded.
  struct TableName {
    size_t directory;
    size_t open;
    bool as_recorded;
  };
  std::vector<TableName> table_names;
  // The names of a directory the emulator could not read.
  std::set<size_t> unread_names;
  // Makes `entries` in `directory` of the tmpfs, each after those to be
  // listed after it, each file holding a tag of its own; returns the order
  // the system lists them in.
  size_t next_tag = 0;
  auto lay_out = [&](const std::string& directory,
                     const std::vector<std::string>& entries) {
    const std::string path = tmpfs.path() + "/" + directory;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++next_tag) {
      char text[8];
      std::snprintf(text, sizeof(text), "E%04zu", next_tag);
      WriteFile(path + "/" + *it, text);
      file_of_tag[text] = directory + "/" + *it;
    }
    return ListingOrder(&file_system, path);
  };
  if (tmpfs.path().empty()) {
    std::cout << "no tmpfs at /dev/shm: neither the directory of many "
                 "names nor the recorded table is checked\n";
  } else {
    // More numbered names than one block of them holds: runs of hundreds
    // that a name of another beginning ("NEWVAU~1.TXT" between
    // "NEWU~999.TXT" and "NEW~1000.TXT") and shorter names of their own
    // ("NEWU~5.HTM" among "NEWU~4xx.TXT" and "NEWU~5xx.TXT") break. Each
    // name the DOS view gives is opened, and a few numbers past them.
    std::vector<std::string> many;
    for (int i = 1; i <= 12; ++i) {
      many.push_back("newu.html" + std::to_string(i));
    }
    for (int i = 1; i <= 300; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "area-%03d-listing.txt", i);
      many.push_back(name);
    }
    for (int i = 1; i <= 1100; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "newuploads-%04d.txt", i);
      many.push_back(name);
      if (i == 999) many.push_back("newvaults.txt");
    }
    ListingNamer namer(ShortNamesOf(rule->emulator));
    std::set<std::string> given;
    for (const std::string& entry : lay_out("many", many)) {
      given.insert(namer.Next(entry));
    }
    for (int i = 1000; i <= 1010; ++i) {
      given.insert("NEW~" + std::to_string(i) + ".TXT");
    }
    for (const std::string& name : given) names.push_back("E:\\MANY\\" + name);
    // The table's names come last.
    for (size_t d = 0; d < table.directories.size(); ++d) {
      DosboxNameTable::Directory& directory = table.directories[d];
      std::vector<std::string> order =
          lay_out(directory.name, directory.entries);
      const bool as_recorded = order == directory.entries;
      if (!as_recorded) {
        std::cout << directory.name << " is listed in another order than "
                  << "recorded: DOSBox is not held to the table there\n";
      }
      if (EmulatorReadNothing(directory)) {
        std::cout << directory.name << ": the emulator read nothing of it "
                  << "when the table was recorded; the resolver is not held "
                  << "to what it opens there\n";
        for (size_t o = 0; o < directory.opens.size(); ++o) {
          unread_names.insert(names.size() + o);
        }
      }
      directory.entries = std::move(order);
      for (size_t o = 0; o < directory.opens.size(); ++o) {
        table_names.push_back({d, o, as_recorded});
        names.push_back("E:\\" + Upper(directory.name) + "\\" +
                        directory.opens[o].dos_name);
      }
    }
  }
  std::string list;
  for (const std::string& name : names) list += name + "\r\n";
  WriteFile(scratch / "d/NAMES.LST", list);
  WriteFile(scratch / "d/OPENNAME.COM", ReadFile(program));
  WriteFile(scratch / "dosbox.conf",
            std::string(staging ? "[sdl]\noutput=texture\n"
                                : "[sdl]\noutput=surface\n") +
                "[cpu]\ncycles=max\n[mixer]\n"
                "nosound=true\n[speaker]\npcspeaker=false\n[autoexec]\n"
                "mount c " +
                scratch / "c" + "\nmount d " + scratch / "d" +
                (tmpfs.path().empty() ? "" : "\nmount e " + tmpfs.path()) +
                "\nd:\nOPENNAME.COM\nexit\n");
  WriteFile(scratch / "home/.keep", "");

  // Headless, without a terminal, its own home for anything it writes.
  CommandResult run = ShellCommand(
      "cd " + ShellQuoted(scratch.path()) +
      " && HOME=" + ShellQuoted(scratch / "home") +
      " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy setsid -w timeout 60 " +
      ShellQuoted(emulator) + " -conf dosbox.conf </dev/null >dosbox.log 2>&1");
  ASSERT_EQ(run.status, 0) << ReadFile(scratch / "dosbox.log");
  std::vector<std::string> opened;
  std::istringstream lines(ReadFile(scratch / "d/OPENED.TXT"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    opened.push_back(line);
  }
  ASSERT_EQ(opened.size(), names.size()) << ReadFile(scratch / "dosbox.log");

  DosNameResolver resolver(&file_system);
  DriveTable drives;
  drives.set_emulator(rule->emulator);
  drives.Map('C', scratch / "c");
  if (!tmpfs.path().empty()) drives.Map('E', tmpfs.path());
  resolver.SetDrives(drives);
  std::cout << std::left << std::setw(32) << "name" << std::setw(26) << "DOSBox"
            << "OQLST\n";
  for (size_t i = 0; i < names.size(); ++i) {
    auto shown = [&](const std::string& tag) {
      auto it = file_of_tag.find(tag);
      return it == file_of_tag.end() ? tag : it->second;
    };
    const std::string dosbox = shown(opened[i]);
    Resolution found;
    std::string ours = "none";
    if (resolver.Resolve(names[i], &found) == 0) {
      ours = shown(ReadFile(found.path).substr(0, 8));
      if (found.last_resort) ours = "(last resort: " + ours + ")";
    }
    std::cout << std::setw(32) << names[i] << std::setw(26) << dosbox << ours
              << "\n";
    if (unread_names.count(i) != 0) continue;
    if (opened[i] == "none") {
      // Only the last resort may find a name that DOSBox does not.
      EXPECT_TRUE(ours == "none" || found.last_resort) << names[i];
    } else {
      EXPECT_EQ(ours, dosbox) << names[i];
    }
  }

  const size_t first_table_name = names.size() - table_names.size();
  const char* record = getenv("OQLST_RECORD_DOSBOX_NAMES");
  for (size_t i = 0; i < table_names.size(); ++i) {
    DosboxNameTable::Directory& directory =
        table.directories[table_names[i].directory];
    DosboxNameTable::Open& open = directory.opens[table_names[i].open];
    const std::string& tag = opened[first_table_name + i];
    std::string dosbox;
    if (tag != "none") {
      // The entry's name, after its directory's.
      dosbox = file_of_tag[tag].substr(directory.name.size() + 1);
    }
    if (record != nullptr) {
      open.found = dosbox;
    } else if (table_names[i].as_recorded) {
      EXPECT_EQ(dosbox, open.found)
          << names[first_table_name + i] << ": DOSBox opens another file "
          << "than it did when the table was recorded";
    }
  }
  if (record != nullptr) {
    std::string version = CommandOutput(
        "HOME=" + ShellQuoted(scratch / "home") + " SDL_VIDEODRIVER=dummy " +
        ShellQuoted(emulator) + " -version 2>/dev/null | grep -m1 version");
    if (version.empty()) version = "a DOSBox that does not tell its version\n";
    // How the emulator was come by, where the recorder says it.
    if (const char* built = getenv("OQLST_DOSBOX_BUILT"); built != nullptr) {
      version += std::string("# ") + built + "\n";
    }
    WriteFile(record,
              FormatDosboxNameTable(
                  table,
                  "# What the real DOSBox opened for DOS names in these "
                  "directories of a drive's\n"
                  "# root, each laid out on a tmpfs and listed in the order "
                  "of its entries here.\n"
                  "# Recorded by fileio_dosbox_names_test with "
                  "OQLST_RECORD_DOSBOX_NAMES=FILE from\n# " +
                      version +
                      "# The format is in tests/support/dosbox_name_table.h."
                      "\n"));
  }
}

}  // namespace
}  // namespace oqlst
