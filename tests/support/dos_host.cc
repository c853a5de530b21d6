/*
 * Builds a host whose records hold DOS names while its files lie under drive/c on the Linux disk,
 * and along with it the results a run over it must give. OnDisk turns each DOS-side path into its
 * place on disk, so one constructor serves both disk cases. The listings, `master_list` and
 * `stage1_rows` describe the same six areas and must be changed together.
 */
#include "support/dos_host.h"

namespace oqlst {
namespace {

// Only A to Z are lowered, so the UTF-8 bytes of a glyph pass unchanged, and "drive/c/" is added
// afterwards: BBS/HOST.CFG becomes drive/c/bbs/host.cfg for kLower.
std::string OnDisk(DiskCase disk_case, std::string_view path) {
  std::string name(path);
  if (disk_case == DiskCase::kLower) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
  }
  return "drive/c/" + name;
}

// The log row of an area line: the raw listing field, the area name, and
// how it ended.
std::string AreaRow(std::string_view shown_listing, std::string_view name,
                    std::string_view ending) {
  // The listing arrives already padded, because the right number of bytes depends on the glyphs in
  // it.
  std::string row = "   Adding: " + std::string(shown_listing);
  row += " - " + Blanks(name, 25) + std::string(ending);
  return row;
}

}  // namespace

std::string Blanks(std::string_view text, size_t width) {
  // Text longer than `width` is kept whole, not cut.
  std::string padded(text);
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

DosWrittenHost::DosWrittenHost(DiskCase disk_case, std::string_view drive_table,
                               std::string_view archiver) {
  host.File("MASTER.DRV", drive_table);
  host.Config(archiver, "C:\\BBS\\HOST.CFG");
  host.HostConfig(OnDisk(disk_case, "BBS/HOST.CFG"),
                  Blanks("C:\\BBS\\CONFS", 40));
  host.Selection({"1", "1"});

  // The configuration gives the name without its extension; the file on disk carries the ".@@@".
  host.ConferenceFileAt(OnDisk(disk_case, "BBS/CONFS.@@@"));
  host.Conference(0, "MAIN BOARD", "C:\\BBS\\MAIN\\AREAS.DAT",
                  OnDisk(disk_case, "BBS/MAIN/AREAS.DAT"));
  host.Conference(1, "GAMES", "C:\\BBS\\GAMES\\AREAS.DAT",
                  OnDisk(disk_case, "BBS/GAMES/AREAS.DAT"));

  // The area file must be the same path as the one given to its conference above.
  auto area = [&](std::string_view area_file, std::string_view listing,
                  std::string_view name) {
    host.Area(OnDisk(disk_case, area_file), listing, name);
  };
  area("BBS/MAIN/AREAS.DAT", "C:\\FILES\\MAIN\\NEWUP.LST", "New Uploads");
  area("BBS/MAIN/AREAS.DAT", "C:\\FILES\\MAIN\\NEWUPLOADS.LIST",
       "Long name, cut by DOS");
  area("BBS/MAIN/AREAS.DAT", "\\FILES\\MAIN\\SYSOP.LST", "Sysop Utilities");
  area("BBS/GAMES/AREAS.DAT", "C:\\FILES\\GAMES\\SPIEL\x81.LST", "Spiele");
  // No listing is made for this area or the next, so both rows end in "ERROR!" and add nothing to
  // the master list.
  area("BBS/GAMES/AREAS.DAT", "C:\\FILES\\GAMES\\GONE.LST", "Missing");
  area("BBS/GAMES/AREAS.DAT", "D:\\GAMES.LST", "On drive D:");

  // In the order of the area records, since the master list is their plain concatenation.
  const std::string listings[] = {"NEWUP 1 file\r\n", "NEWUPLOA 2 files\r\n",
                                  "SYSOP 3 files\r\n", "SPIEL 4 files\r\n"};
  host.Listing(OnDisk(disk_case, "FILES/MAIN/NEWUP.LST"), listings[0]);
  host.Listing(OnDisk(disk_case, "FILES/MAIN/NEWUPLOA.LIS"), listings[1]);
  host.Listing(OnDisk(disk_case, "FILES/MAIN/SYSOP.LST"), listings[2]);
  // The emulators store a DOS name's byte 0x81 as its glyph in UTF-8.
  host.Listing(OnDisk(disk_case, disk_case == DiskCase::kUpper
                                     ? "FILES/GAMES/SPIEL\xc3\xbc.LST"
                                     : "FILES/GAMES/spiel\xc3\xbc.lst"),
               listings[3]);
  for (const std::string& listing : listings) master_list += listing;

  // The glyph in SPIEL takes two bytes in UTF-8 but one column, so that field is padded to 31
  // bytes to fill 30 columns.
  stage1_rows = {
      "Stage 1 - Reading C:\\BBS\\CONFS.@@@",
      "",
      " Prosessing conference, MAIN BOARD",
      AreaRow(Blanks("C:\\FILES\\MAIN\\NEWUP.LST", 30), "New Uploads",
              " done."),
      AreaRow(Blanks("C:\\FILES\\MAIN\\NEWUPLOADS.LIST", 30),
              "Long name, cut by DOS", " done."),
      AreaRow(Blanks("\\FILES\\MAIN\\SYSOP.LST", 30), "Sysop Utilities",
              " done."),
      "",
      " Prosessing conference, GAMES",
      AreaRow(Blanks("C:\\FILES\\GAMES\\SPIEL\xc3\xbc.LST", 31), "Spiele",
              " done."),
      AreaRow(Blanks("C:\\FILES\\GAMES\\GONE.LST", 30), "Missing", "ERROR!"),
      AreaRow(Blanks("D:\\GAMES.LST", 30), "On drive D:", "ERROR!"),
  };
}

}  // namespace oqlst
