// The web page in a whole run: written as the walk goes, published only
// once MASTER.ZIP is made, and a failure of its file told as the run's.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The fake process's date is 2026-01-02.
constexpr char kUploads[] =
    "\xC9\xCD\xBB Uploads\r\n"
    "TODAY.ZIP     1024 01-02-26 Today's file\r\n"
    " | and its continuation line\r\n"
    "OLD.ZIP       4096 12-25-25 Eight days back\r\n";
// Markup that would end the page's own pre element and start a script, an attribute with code, and
// a terminal colour sequence. Only the EVIL.ZIP line counts as a file.
constexpr char kHostile[] =
    "</pre><script>alert(1)</script>\r\n"
    "EVIL.ZIP  10 01-01-26 <img src=x onerror=alert(2)> & \x1B[1;31mred\r\n";

// A host with one conference of two areas, the given MASTER.INI and an archiver file at
// /home/PACK. The tests differ in the settings and in what they make fail, not in the listings,
// unless they replace one.
HostFixture PageHost(const std::string& master_ini) {
  HostFixture host;
  host.Config("/home/PACK", "host/HOST.CFG");
  host.File("PACK", "#!/bin/sh\n");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", "host/UPLOADS.LST", "Uploads");
  host.Area("host/AREAS0", "host/HOSTILE.LST", "Hostile");
  host.Listing("host/UPLOADS.LST", kUploads);
  host.Listing("host/HOSTILE.LST", kHostile);
  host.File("MASTER.INI", master_ini);
  // A page from before the run, so a test can tell a page that was replaced from one that was left
  // alone.
  host.File("www/files.html", "old page");
  return host;
}

// The names in the home and its www directory that contain ".oqlst.", the mark of a file still
// being written. The cast is there because ListDirectory cannot be called on a const file system;
// the look itself changes no file.
std::vector<std::string> Temporaries(const FakeFileSystem& files) {
  std::vector<std::string> found;
  for (const char* dir : {"/home", "/home/www"}) {
    (void)const_cast<FakeFileSystem&>(files).ListDirectory(
        dir, [&](std::string_view name) {
          if (name.find(".oqlst.") != std::string_view::npos) {
            found.emplace_back(name);
          }
          return true;
        });
  }
  return found;
}

TEST(RunWebPageTest, ThePageIsPublishedAfterTheArchiveWithTheListings) {
  // With the process's date of 2026-01-02, seven days reach back to 2025-12-26. TODAY.ZIP is
  // within them and OLD.ZIP, of 12-25-25, is one day too old.
  WholeRun run(PageHost("web-page = www/files.html\nnew-files = 7\n"));
  EXPECT_EQ(run.status, 0);
  // The master list keeps the raw bytes, markup and colour sequence included; what is changed for
  // a browser is changed in the page alone.
  EXPECT_EQ(run.archived_lists["MASTER.LST"], std::string(kUploads) + kHostile);
  const std::string page = run.file_system.Contents("/home/www/files.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>")) << page.substr(0, 100);
  EXPECT_THAT(page, HasSubstr("<h2>SYSOPS</h2>"));
  // The listing's code page 437 bytes C9 CD BB come out as the Unicode box characters they stand
  // for.
  EXPECT_THAT(page, HasSubstr("\u2554\u2550\u2557 Uploads"));
  // The continuation line stays inside the span of its file, CR LF becomes a plain line feed, and
  // the class "n" marks the new file only: OLD.ZIP has "f" alone.
  EXPECT_THAT(page, HasSubstr("<span class=\"f n\">TODAY.ZIP     1024 "
                              "01-02-26 Today&#39;s file\n | and its "
                              "continuation line\n</span><span "
                              "class=\"f\">OLD.ZIP"));
  EXPECT_THAT(page, HasSubstr("&lt;/pre&gt;&lt;script&gt;alert(1)"));
  // The colour sequence before "red" is gone as a whole, not just its ESC byte, while the
  // ampersand and the angle brackets are escaped.
  EXPECT_THAT(page, HasSubstr("&lt;img src=x onerror=alert(2)&gt; &amp; red"));
  // 1024 + 4096 + 10 = 5130 bytes in TODAY.ZIP, OLD.ZIP and EVIL.ZIP. The title, the continuation
  // and the script line add nothing to either count.
  EXPECT_THAT(page, HasSubstr("1 conference, 2 areas, 3 files, 5,130 bytes"));
  EXPECT_THAT(page, HasSubstr("Made 2026-01-02 03:04"));
  EXPECT_TRUE(Temporaries(run.file_system).empty());
}

// The page reads the listings beside master.lst's writer, which without
// the lists' keys copies them byte for byte, a Ctrl-Z and what follows it
// too.
TEST(RunWebPageTest, AloneItLeavesTheMasterListByteForByte) {
  HostFixture host = PageHost("web-page = www/files.html\n");
  const std::string cut = "LAST.ZIP 1 01-01-26 x\r\n\x1A\x00junk";
  // This takes the place of the listing PageHost gave the second area.
  host.Listing("host/HOSTILE.LST", cut);
  WholeRun run(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.archived_list, std::string(kUploads) + cut);
  const std::string page = run.file_system.Contents("/home/www/files.html");
  // Without new-files no file is marked as new, not even this one dated the day before the run.
  EXPECT_THAT(page, HasSubstr("<span class=\"f\">LAST.ZIP 1 01-01-26 x\n"
                              "</span></pre>"));
  EXPECT_THAT(page, Not(HasSubstr("junk")));
}

// A run that makes no MASTER.ZIP leaves the old page and no temporary
// file.
TEST(RunWebPageTest, ARunWithoutTheArchiveLeavesTheOldPage) {
  // The outcome set on the process makes the archiver fail. The page has been written during the
  // walk by then, so the run must drop its temporary file as well as keep from publishing it.
  WholeRun run(PageHost("web-page = www/files.html\n"), {}, false, false,
               [](FakeProcess& process) {
                 process.set_outcome(ProgramOutcome{true, true, 1, 0, 0});
               });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.file_system.Contents("/home/www/files.html"), "old page");
  EXPECT_TRUE(Temporaries(run.file_system).empty());
}

// Three points at which the page can fail: its directory is missing, its name is a symbolic link,
// or the last rename is refused. Each must end the run with status 1 and a detail line that names
// the full path.
TEST(RunWebPageTest, APageThatCannotBeWrittenIsTheRunsFailure) {
  struct Case {
    const char* ini;
    std::function<void(FakeFileSystem&)> arm;
    const char* detail;
  } cases[] = {
      {"web-page = nowhere/files.html\n",
       {},
       "  /home/nowhere/files.html: path not found"},
      {"web-page = www/files.html\n",
       [](FakeFileSystem& files) {
         files.AddFile("/etc/motd", "motd");
         // The link leads out of the web directory. The page is refused because of the link
         // itself, so neither the link nor its target is replaced.
         files.AddSymbolicLink("/home/www/files.html", "/etc/motd");
       },
       "  /home/www/files.html: a symbolic link, which is not replaced"},
      {"web-page = /srv/www/files.html\n",
       [](FakeFileSystem& files) {
         files.AddDirectory("/srv/www");
         // The rename onto the final name is the last step of publishing, so this failure comes
         // after the page's text has been written.
         files.FailCall(FileOp::kRename, "/srv/www/files.html", 1, EACCES);
       },
       "  /srv/www/files.html: permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    WholeRun run(PageHost(c.ini), c.arm);
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> rows = run.LogRows();
    ASSERT_GE(rows.size(), 2u);
    // The two lines are looked for anywhere in the log, not at its end.
    EXPECT_THAT(rows,
                ::testing::Contains("ERROR: the web page cannot be written"));
    EXPECT_THAT(rows, ::testing::Contains(std::string(c.detail)));
    EXPECT_TRUE(Temporaries(run.file_system).empty());
    EXPECT_NE(run.file_system.Contents("/etc/motd"), "<!DOCTYPE html>");
  }
}

}  // namespace
}  // namespace oqlst
