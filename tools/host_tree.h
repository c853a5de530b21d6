#ifndef OQLST_TOOLS_HOST_TREE_H_
#define OQLST_TOOLS_HOST_TREE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace oqlst {

// Where a host system keeps its fields, written down here apart from the
// program's own reader, so that a host laid out by this writer checks the
// program's offsets and not a copy of them.
namespace host_layout {
inline constexpr size_t kConferenceRecordSize = 548;
inline constexpr size_t kConferenceNameAt = 2;
inline constexpr size_t kConferenceNameSize = 13;
inline constexpr size_t kAreaFileAt = 484;
inline constexpr size_t kAreaFileSize = 33;
inline constexpr size_t kAreaRecordSize = 96;
inline constexpr size_t kListingAt = 0;
inline constexpr size_t kListingSize = 30;
inline constexpr size_t kAreaNameAt = 60;
inline constexpr size_t kAreaNameSize = 25;
// The line of the host configuration file that names the conference file.
inline constexpr int kConferenceFileLine = 31;
}  // namespace host_layout

// A home directory with a host system's files, built from a compact
// description as (path, bytes) pairs and then written to a directory:
//
//   HostTree host;
//   host.Config("/bin/true", "HOST.CFG");        // MASTER.CFG
//   host.HostConfig("HOST.CFG", "CONF");          // line 31 "CONF"
//   host.Selection({"1", "0", "1"});              // MASTER.DAT
//   host.Conference(0, "SYSOPS", "AREAS0.DAT");   // record 0 of CONF.@@@
//   host.Area("AREAS0.DAT", "LIST1.TXT", "Uploads");
//   host.Listing("LIST1.TXT", "...");
//   host.WriteTo("/some/home");
//
// A record field shorter than its width is padded with NUL, or with blanks
// as a DOS host pads it; a field given at its full width is taken as it
// stands, hostile bytes and all. Bytes of a record that the program does not
// read are filled with `filler`. Every text file's lines end in CR LF.
class HostTree {
 public:
  enum class Padding { kNul, kBlanks };
  // Told of each mistake in the description (a field wider than its
  // record's, a file that cannot be written).
  using Reporter = std::function<void(const std::string& message)>;

  static constexpr size_t kConferenceRecordSize =
      host_layout::kConferenceRecordSize;
  static constexpr size_t kAreaRecordSize = host_layout::kAreaRecordSize;

  // Without a reporter, mistakes go to standard error.
  explicit HostTree(Padding padding = Padding::kNul, char filler = '~',
                    Reporter reporter = {});

  // MASTER.CFG: line 1 `archiver`, line 2 `note`, line 3 `host_config`.
  void Config(std::string_view archiver, std::string_view host_config,
              std::string_view note = "line 2 is not read");
  // The host configuration file at `path`: 30 lines of other settings
  // (`settings`, or "setting N" where it gives none), then `conference_file`
  // as line 31. Conference() writes to that name + ".@@@" unless
  // ConferenceFileAt() says where it lies.
  void HostConfig(std::string_view path, std::string_view conference_file,
                  const std::vector<std::string>& settings = {});
  // Where the conference file lies in the tree, when that is not the name
  // that line 31 gives (a DOS name, say).
  void ConferenceFileAt(std::string_view path);
  // MASTER.DAT, each line ended by CR LF.
  void Selection(const std::vector<std::string>& lines);
  // Record `index` of the conference file (records before it are filler):
  // name field and area-file field. `area_file_at` is where the area file
  // lies in the tree; empty: the field up to its first NUL.
  void Conference(uint64_t index, std::string_view name,
                  std::string_view area_file,
                  std::string_view area_file_at = {});
  // Appends one area record to the area file at `area_file_at`: listing
  // field and area name field. `listing_at` is where the listing lies in
  // the tree; empty: the field up to its first NUL.
  void Area(std::string_view area_file_at, std::string_view listing,
            std::string_view name, std::string_view listing_at = {});
  void Listing(std::string_view path, std::string_view bytes);
  // Sets a file's whole content.
  void File(std::string_view path, std::string_view bytes);
  // Appends bytes to a file (a record cut short, say).
  void Raw(std::string_view path, std::string_view bytes);

  // Relative paths only: creates the files (and their directories) below
  // the real directory `home`. False, with a report, when one could not be
  // written.
  bool WriteTo(const std::string& home) const;

  // The master list that the selection and the described areas give: the
  // listings of every Area() of each selected conference's area file, in
  // selection order and record order (a listing not given adds nothing).
  std::string ExpectedMasterList() const;
  // The same for the conference records `conferences`, in that order.
  std::string ExpectedMasterList(
      const std::vector<uint64_t>& conferences) const;

  // `bytes` padded to `width` as this tree pads its fields; reported and
  // cut when it is longer.
  std::string Field(std::string_view bytes, size_t width) const;

  const std::map<std::string, std::string>& files() const { return files_; }
  const std::string& conference_file() const { return conference_file_; }

 private:
  void Report(const std::string& message) const;
  // Writes `field` at `position` of `bytes`, growing it with filler.
  void Put(std::string& bytes, size_t position, std::string_view field) const;

  Padding padding_;
  char filler_;
  Reporter reporter_;
  std::map<std::string, std::string> files_;
  std::string conference_file_;
  std::vector<std::string> selection_;
  std::map<uint64_t, std::string> conference_area_files_;
  // The listings of each area file, where they lie in the tree.
  std::map<std::string, std::vector<std::string>> areas_;
};

// Text with LF line ends turned into CR LF.
std::string CrLf(std::string_view text);

}  // namespace oqlst

#endif  // OQLST_TOOLS_HOST_TREE_H_
