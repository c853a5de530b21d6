#ifndef OQLST_FILEIO_DRIVE_TABLE_H_
#define OQLST_FILEIO_DRIVE_TABLE_H_

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace oqlst {

// The file in the home directory that the drive table is read from.
inline constexpr char kDriveTableName[] = "MASTER.DRV";

// The DOS drives of the host system: the Linux directory each drive letter
// stands for, the directory laid over it (an overlay drive), the letters
// that stand for a disk image instead, the drive that is current, if one is
// named, and the emulator whose short names the host sees.
class DriveTable {
 public:
  // The emulator the host runs under, and of those whose short names
  // changed between versions, the version: its rule gives the short names
  // of Linux names that are no 8.3 names.
  enum class Emulator {
    kDosbox,            // DOSBox 0.74
    kDosboxStaging083,  // DOSBox Staging before 0.84
    kDosboxStaging,     // DOSBox Staging 0.84 and later
    kDosboxX,
    kDosemu2,
  };

  // Where the table's emulator comes from, for the check to tell.
  struct EmulatorSource {
    enum From {
      kNothing,       // nothing names it: DOSBox 0.74's, as ever
      kEmulatorLine,  // an "emulator" line
      kFirstLine,     // a dosbox.conf's first comment line
      kComment,       // a "# oqlst: emulator NAME" comment
    };
    From from = kNothing;
    int line = 0;  // counted from 1, the line that names it
    // The emulator and version the first line names as it words them
    // ("DOSBox Staging", "0.83.0"), or the first line's own words when it
    // names no emulator OQLST knows.
    std::string named;
    std::string version;
    // What the check notes of the emulator's settings the table reads: a
    // value the emulator does not know, and how it takes it.
    std::string settings_note;
  };

  // The index of a drive letter, either case; -1 for anything else.
  static int DriveIndex(char letter) {
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return -1;
  }

  // Maps `letter` to the directory `root` (absolute). False, changing
  // nothing, when the letter is no drive letter or is mapped already.
  // A letter that stands for a disk image counts as mapped.
  bool Map(char letter, std::string_view root) {
    int index = DriveIndex(letter);
    if (index < 0 || mapped_[static_cast<size_t>(index)] ||
        disk_image_[static_cast<size_t>(index)]) {
      return false;
    }
    mapped_[static_cast<size_t>(index)] = true;
    roots_[static_cast<size_t>(index)] = root;
    return true;
  }
  // Makes `letter` a drive that is a disk image, which no name on the
  // Linux disk is on. False, changing nothing, as Map.
  bool MapDiskImage(char letter) {
    int index = DriveIndex(letter);
    if (index < 0 || mapped_[static_cast<size_t>(index)] ||
        disk_image_[static_cast<size_t>(index)]) {
      return false;
    }
    disk_image_[static_cast<size_t>(index)] = true;
    return true;
  }
  // Lays the directory `overlay` (absolute) over the directory of drive
  // `letter`, in place of one laid over it before: a name on the drive is
  // looked for there first. False, changing nothing, when the letter is
  // not mapped to a directory or `overlay` is that directory.
  bool SetOverlay(char letter, std::string_view overlay) {
    int index = DriveIndex(letter);
    if (index < 0 || !mapped_[static_cast<size_t>(index)] ||
        roots_[static_cast<size_t>(index)] == overlay) {
      return false;
    }
    overlays_[static_cast<size_t>(index)] = overlay;
    return true;
  }
  // Takes `letter` out of the table, a directory (and its overlay) or a
  // disk image alike; nothing happens for a letter that is not mapped.
  void Unmap(char letter) {
    int index = DriveIndex(letter);
    if (index < 0) return;
    mapped_[static_cast<size_t>(index)] = false;
    disk_image_[static_cast<size_t>(index)] = false;
    roots_[static_cast<size_t>(index)].clear();
    overlays_[static_cast<size_t>(index)].clear();
  }
  // Names the current drive; the last one named counts.
  void SetCurrent(char letter) { current_ = DriveIndex(letter); }

  // The directory of drive `index` (0 for A:), or null when it is not
  // mapped.
  const std::string* Root(int index) const {
    return index >= 0 && index < kDrives && mapped_[static_cast<size_t>(index)]
               ? &roots_[static_cast<size_t>(index)]
               : nullptr;
  }
  // The directory laid over drive `index`, or null when none is.
  const std::string* Overlay(int index) const {
    return Root(index) != nullptr &&
                   !overlays_[static_cast<size_t>(index)].empty()
               ? &overlays_[static_cast<size_t>(index)]
               : nullptr;
  }
  // True when drive `index` stands for a disk image.
  bool IsDiskImage(int index) const {
    return index >= 0 && index < kDrives &&
           disk_image_[static_cast<size_t>(index)];
  }
  // True when some letter is mapped to a directory.
  bool MapsADirectory() const {
    for (bool mapped : mapped_) {
      if (mapped) return true;
    }
    return false;
  }
  // The current drive's index, or -1 when none is named.
  int current() const { return current_; }

  void set_emulator(Emulator emulator) {
    set_emulator(emulator, EmulatorSource());
  }
  void set_emulator(Emulator emulator, EmulatorSource source) {
    emulator_ = emulator;
    emulator_source_ = std::move(source);
  }
  // DOSBox 0.74's unless the table names another.
  Emulator emulator() const { return emulator_; }
  // The code page the emulator runs with, 437 unless the table names
  // another.
  void set_code_page(int code_page) { code_page_ = code_page; }
  int code_page() const { return code_page_; }
  // Whether DOSBox-X has its long names on; off unless the table says.
  void set_long_names(bool long_names) { long_names_ = long_names; }
  bool long_names() const { return long_names_; }
  const EmulatorSource& emulator_source() const { return emulator_source_; }

  static constexpr int kDrives = 26;

 private:
  std::array<std::string, kDrives> roots_;
  std::array<std::string, kDrives> overlays_;
  std::array<bool, kDrives> mapped_{};
  std::array<bool, kDrives> disk_image_{};
  int current_ = -1;
  Emulator emulator_ = Emulator::kDosbox;
  int code_page_ = 437;
  bool long_names_ = false;
  EmulatorSource emulator_source_;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_DRIVE_TABLE_H_
