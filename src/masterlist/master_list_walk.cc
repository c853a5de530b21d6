#include "masterlist/master_list_walk.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fileio/ascii_text.h"
#include "fileio/run_time_error.h"
#include "host/host_places.h"
#include "host/host_records.h"
#include "masterlist/listing_copier.h"
#include "masterlist/listing_lines.h"
#include "masterlist/new_files_days.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// Hands the parser's lines to the page.
class PageLines : public ListingLineSink {
 public:
  PageLines(WebPage& page, const NewFilesDays* new_days)
      : page_(page), new_days_(new_days) {}
  void Line(const ListingLine& line) override {
    PageLine shown;
    switch (line.kind) {
      case ListingLineKind::kFile:
        shown.kind = PageLine::kFile;
        break;
      case ListingLineKind::kContinuation:
        shown.kind = PageLine::kContinuation;
        break;
      case ListingLineKind::kText:
        shown.kind = PageLine::kText;
        break;
    }
    shown.bytes = line.text;
    shown.size = line.size;
    shown.is_new = new_days_ != nullptr &&
                   line.kind == ListingLineKind::kFile && line.starts &&
                   new_days_->Holds(line.date);
    shown.starts = line.starts;
    shown.ends = line.ends;
    page_.AddLine(shown);
  }

 private:
  WebPage& page_;
  const NewFilesDays* new_days_;
};

// The run's side of the walk: shows each field as the walk reads it,
// appends the listings, and ends the run at a failure the run checks.
class MasterListBuilder : public WalkConsumer {
 public:
  MasterListBuilder(const WalkFiles& walk, ByteFile& master_list,
                    Console& console, ListingTally& tally, const LocalTime& now,
                    ByteFile* new_files_list, WebPage* page)
      : walk_(walk),
        master_list_(master_list),
        console_(console),
        tally_(tally),
        page_(page) {
    // The page reads each listing's lines as master.lst's writer does;
    // without the lists' keys that writer copies the bytes as they are.
    if (walk.settings != nullptr &&
        (walk.settings->AnyListSetting() || page != nullptr)) {
      master_writer_ =
          std::make_unique<ListWriter>(master_list, *walk.settings, now);
      writers_.push_back(master_writer_.get());
      lists_.push_back(&master_list);
    }
    // The page marks the new files' lines with or without their list.
    if (walk.settings != nullptr && walk.settings->new_files_days > 0 &&
        (new_files_list != nullptr || page != nullptr)) {
      new_files_days_ =
          std::make_unique<NewFilesDays>(now, walk.settings->new_files_days);
    }
    if (new_files_list != nullptr && master_writer_ != nullptr &&
        new_files_days_ != nullptr) {
      new_files_writer_ = std::make_unique<ListWriter>(
          *new_files_list, *walk.settings, now, new_files_days_.get());
      writers_.push_back(new_files_writer_.get());
      lists_.push_back(new_files_list);
    }
  }

  // The header before the walk; the grand total and the footer after it.
  void Begin() {
    for (ListWriter* writer : writers_) writer->Begin();
  }
  void End() {
    for (ListWriter* writer : writers_) writer->End();
    if (master_writer_ != nullptr) {
      tally_.files_counted = walk_.settings->totals;
      tally_.files = master_writer_->total().files;
    }
  }

  void Selection(const SelectionRead& line) override {
    CheckIo(line.status, line.place, static_cast<int64_t>(line.line));
    if (line.at_end) tally_.selection_walked = true;
  }

  bool Conference(const WalkedConference& conference,
                  ConferenceStep step) override {
    switch (step) {
      case ConferenceStep::kSought:
        ++tally_.conferences;
        CheckConferenceRead(walk_.conference, conference.sought,
                            kPlaceSeekConferenceName, conference.index);
        console_.EndLine();
        console_.WriteText(" Prosessing conference, ");
        break;
      case ConferenceStep::kNamed:
        // Each byte read is shown, also those before a read that failed.
        for (char byte : conference.name.bytes.view()) {
          console_.WriteByte(static_cast<uint8_t>(byte));
        }
        CheckConferenceRead(walk_.conference, conference.name.status,
                            conference.name.place, conference.index);
        console_.EndLine();
        if (page_ != nullptr) {
          page_->BeginConference(StoredField(conference.name.bytes.view()));
        }
        break;
      case ConferenceStep::kAreaFileOpened:
        CheckConferenceRead(walk_.conference, conference.area_file_path.status,
                            conference.area_file_path.place, conference.index);
        if (int error = conference.area_file.status.number(); error != 0) {
          FatalExit(
              console_, kAreaFileNotFound,
              AreaFileNotOpened(walk_.files, conference.index,
                                conference.name.bytes.view(),
                                conference.area_file_path.bytes.view(), error),
              /*pause=*/false);
        }
        break;
    }
    return true;
  }

  void Area(const WalkedConference&, const WalkedArea& area) override {
    console_.WriteText({"   Adding: ", area.listing_path.bytes.view(), " - ",
                        area.area_name.bytes.view()});
  }

  // Not shown, not opened, counted apart.
  void AreaLeftOut(const WalkedConference&, const WalkedArea&) override {
    ++tally_.left_out;
  }

  void Listing(const WalkedConference& conference, const WalkedArea& area,
               ByteFile& listing, const HostOpen& opened) override {
    if (!writers_.empty()) {
      const ListedArea listed{conference.name.bytes.view(),
                              area.area_name.bytes.view(),
                              area.listing_path.bytes.view()};
      std::optional<PageLines> page_lines;
      if (page_ != nullptr) {
        page_->BeginArea(StoredField(area.area_name.bytes.view()),
                         StoredField(area.listing_path.bytes.view()));
        page_lines.emplace(*page_, new_files_days_.get());
      }
      AppendListingLines(writers_, lists_, listing, opened.status, console_,
                         tally_, listed, area.index,
                         page_lines ? &*page_lines : nullptr);
      if (page_ != nullptr) page_->EndArea();
      return;
    }
    AppendListing(master_list_, listing, opened.status, console_, tally_,
                  area.listing_path.bytes.view(), area.index,
                  conference.name.bytes.view(), area.area_name.bytes.view());
  }

  // The reads' failures that ended the area file are its normal end, not
  // a fault: the checked close reports only its own.
  void AreaFileClosed(const WalkedConference& conference,
                      FileStatus closed) override {
    for (ListWriter* writer : writers_) writer->EndConference();
    CheckIo(closed, kPlaceCloseAreaFile,
            static_cast<int64_t>(conference.index));
  }

 private:
  const WalkFiles& walk_;
  ByteFile& master_list_;
  Console& console_;
  ListingTally& tally_;
  // With the lists' keys on: master.lst's writer, and every list's.
  std::unique_ptr<ListWriter> master_writer_;
  // With "new-files": its days and its list's writer.
  std::unique_ptr<NewFilesDays> new_files_days_;
  std::unique_ptr<ListWriter> new_files_writer_;
  std::vector<ListWriter*> writers_;
  std::vector<ByteFile*> lists_;
  WebPage* page_;
};

}  // namespace

void BuildMasterList(const WalkFiles& walk, ByteFile& master_list,
                     Console& console, ListingTally& tally,
                     const LocalTime& now, ByteFile* new_files_list,
                     WebPage* page) {
  MasterListBuilder builder(walk, master_list, console, tally, now,
                            new_files_list, page);
  builder.Begin();
  WalkConferences(walk, builder);
  builder.End();
}

void CheckListingsAdded(const ListingTally& tally, FileLayer& files,
                        Console& console) {
  if (tally.failed == 0 || tally.added != 0) return;
  // On a line of its own, also after an area line that a record cut short
  // left open.
  const ScreenModel& screen = console.screen();
  if (screen.cursor_column() != screen.window().left) console.EndLine();
  Detail detail;
  // "LIST1.TXT: no such file, and 2 more listings could not be opened;
  // MASTER.ZIP is left as it was"
  Detail name;
  name.Name(tally.first_failed_name.view());
  detail.Text(name.view().empty() ? "a listing of an empty name" : name.view())
      .HostReason(files, tally.first_failed_name.view(),
                  tally.first_failed_error);
  uint64_t more = tally.failed - 1;
  if (more > 0) {
    detail.Text(", and ")
        .Number(more)
        .Text(more == 1 ? " more listing" : " more listings")
        .Text(" could not be opened");
  }
  detail.Text("; MASTER.ZIP is left as it was");
  FatalExit(console, kNoListingAdded, detail, /*pause=*/true);
}

}  // namespace oqlst
