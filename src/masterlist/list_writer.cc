/*
 * Composes one list in memory and writes it to the file in large blocks. The calls run Begin, then
 * BeginArea, Bytes and Line, and EndArea for each area, EndConference after a conference's areas,
 * and End last. Text goes through Put, which sends it to held_ or buffer_ and keeps the two line
 * flags that decide where a CR LF is added. Counts rise from the area to the conference and the
 * whole list in EndArea.
 */
#include "masterlist/list_writer.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "fileio/ascii_text.h"
#include "fileio/grouped_number.h"

namespace oqlst {
namespace {

// The lists' own blocks are 79 columns wide, in code page 437.
constexpr size_t kWidth = 79;
constexpr char kDoubleRule = '\xCD';
constexpr char kSingleRule = '\xC4';

// The bytes written at a time.
constexpr size_t kFlushSize = 64 * 1024;

// Needs at least one byte, as back() has no meaning on an empty view; Put returns early for that
// case.
bool EndsLine(std::string_view bytes) {
  return bytes.back() == '\n' || bytes.back() == '\r';
}

// "3 files, 293,064 bytes".
std::string Counted(const ListTotal& total) {
  // Only a count of exactly 1 takes the singular, so an empty total reads "0 files, 0 bytes".
  return GroupedNumber(total.files) +
         (total.files == 1 ? " file, " : " files, ") +
         GroupedNumber(total.bytes) + (total.bytes == 1 ? " byte" : " bytes");
}

}  // namespace

ListWriter::ListWriter(ByteFile& list, const Settings& settings,
                       const LocalTime& now, const FileLineFilter* filter)
    : list_(list), settings_(settings), filter_(filter) {
  char text[32];
  std::snprintf(text, sizeof(text), "%02d-%02d-%04d", now.month, now.day,
                now.year);
  date_ = text;
  std::snprintf(text, sizeof(text), "%02d:%02d", now.hour, now.minute);
  time_ = text;
}

void ListWriter::Put(std::string_view bytes) {
  if (bytes.empty()) return;
  (holding_ ? held_ : buffer_).append(bytes);
  at_line_start_ = EndsLine(bytes);
  // Every Put clears this, so EndBlock has to come after the last Put of a block.
  after_block_ = false;
  if (buffer_.size() >= kFlushSize) Flush();
}

void ListWriter::StartBlock() {
  if (!at_line_start_) Put("\r\n");
}

void ListWriter::PutTemplate(const ListTemplate& form, const ListTotal* total) {
  for (const TemplatePart& part : form.parts) {
    if (!part.placeholder) {
      Put(part.bytes);
      continue;
    }
    switch (part.which) {
      case Placeholder::kConference:
        Put(StoredField(area_.conference));
        break;
      case Placeholder::kArea:
        Put(StoredField(area_.area));
        break;
      case Placeholder::kListing:
        Put(StoredField(area_.listing));
        break;
      case Placeholder::kDate:
        Put(date_);
        break;
      case Placeholder::kFiles:
        // Headings pass no total, so a count placeholder in one shows 0.
        Put(GroupedNumber(total != nullptr ? total->files : 0));
        break;
      case Placeholder::kBytes:
        Put(GroupedNumber(total != nullptr ? total->bytes : 0));
        break;
    }
  }
}

// Leaves the line open: the callers add the CR LF, and End puts the date and time on the same line
// first.
void ListWriter::PutTotalLine(std::string_view label, const ListTotal& total) {
  std::string line = " ";
  if (!label.empty()) line.append(label).append(": ");
  line += Counted(total);
  Put(line);
}

void ListWriter::Begin() {
  if (!settings_.header.set()) return;
  Put(settings_.header.bytes);
  EndBlock();
}

void ListWriter::BeginArea(const ListedArea& area) {
  // Only views are kept, so the fields they point to must stay valid until EndConference, which
  // still reads them.
  area_ = area;
  area_total_ = ListTotal();
  keeping_ = false;
  // With a filter the area is held until a line of it is kept.
  holding_ = filter_ != nullptr;
  held_.clear();
  // Saved before the headings below, whose Puts change both flags.
  held_at_line_start_ = at_line_start_;
  held_after_block_ = after_block_;
  if (!conference_open_) {
    if (settings_.conference_heading.set()) {
      StartBlock();
      PutTemplate(settings_.conference_heading.parsed, nullptr);
      EndBlock();
    } else if (settings_.headings) {
      const std::string_view name = StoredField(area.conference);
      std::string box = "\r\n\xC9";
      box.append(kWidth - 2, kDoubleRule).append("\xBB\r\n\xBA ");
      box.append(name);
      // The name has 75 columns between the bars and their blanks: 13 characters get 62 spaces.
      // The test keeps the unsigned subtraction from wrapping; a longer name is not cut and pushes
      // the right bar out.
      if (name.size() < kWidth - 4) box.append(kWidth - 4 - name.size(), ' ');
      box.append(" \xBA\r\n\xC8");
      box.append(kWidth - 2, kDoubleRule).append("\xBC\r\n");
      StartBlock();
      Put(box);
      EndBlock();
    }
    // While the area is held its conference heading may yet be dropped, so the flag waits for
    // ReleaseArea; otherwise the next area would come without that heading.
    if (!holding_) conference_open_ = true;
  }
  if (settings_.area_heading.set()) {
    StartBlock();
    PutTemplate(settings_.area_heading.parsed, nullptr);
    EndBlock();
  } else if (settings_.headings) {
    std::string heading = "\r\n ";
    heading.append(StoredField(area.area))
        .append(" (")
        .append(StoredField(area.listing))
        .append(")\r\n");
    heading.append(kWidth, kSingleRule).append("\r\n");
    StartBlock();
    Put(heading);
    EndBlock();
  }
}

void ListWriter::ReleaseArea() {
  holding_ = false;
  conference_open_ = true;
  // Appended directly, as the line flags were already updated when the held text was put.
  buffer_.append(held_);
  held_.clear();
  if (buffer_.size() >= kFlushSize) Flush();
}

void ListWriter::Bytes(std::string_view chunk) {
  if (filter_ != nullptr || chunk.empty()) return;
  // Applies to the first chunk after a heading that left its line open. Put then clears
  // after_block_, so later chunks follow without a break even in mid-line.
  if (after_block_ && !at_line_start_) Put("\r\n");
  Put(chunk);
}

void ListWriter::Line(const ListingLine& line) {
  // Only the first piece of a line decides; later pieces of a long line follow keeping_. A
  // continuation line leaves keeping_ alone and so shares the fate of the file line above it.
  if (line.starts) {
    bool keeps = false;
    if (line.kind == ListingLineKind::kFile) {
      keeps = filter_ == nullptr || filter_->Keeps(line);
      if (keeps) {
        ++area_total_.files;
        area_total_.bytes += line.size;
      }
      keeping_ = keeps;
    } else if (line.kind == ListingLineKind::kText) {
      keeping_ = false;
    }
  }
  // Without a filter the line has only been counted, since its bytes come through Bytes.
  if (filter_ == nullptr || !keeping_) return;
  if (holding_) ReleaseArea();
  // A kept line is written whole: one left open is the last of its
  // listing, which had no line end there (or a Ctrl-Z), and is ended.
  if (line.starts && !at_line_start_) Put("\r\n");
  Put(line.text);
  if (line.ends) Put(line.end);
}

void ListWriter::EndArea() {
  if (holding_) {
    // No line kept: the area leaves nothing, its headings neither.
    holding_ = false;
    held_.clear();
    // The held text never reached buffer_, so the flags return to what was last put before this
    // area.
    at_line_start_ = held_at_line_start_;
    after_block_ = held_after_block_;
    return;
  }
  if (settings_.area_footer.set()) {
    StartBlock();
    PutTemplate(settings_.area_footer.parsed, &area_total_);
    EndBlock();
  } else if (settings_.totals) {
    StartBlock();
    PutTotalLine({}, area_total_);
    Put("\r\n");
    EndBlock();
  }
  // Added up whether or not totals are shown: areas of 3 and 2 files make a conference of 5.
  conference_total_.files += area_total_.files;
  conference_total_.bytes += area_total_.bytes;
  total_.files += area_total_.files;
  total_.bytes += area_total_.bytes;
  area_total_ = ListTotal();
}

void ListWriter::EndConference() {
  // True when a filter dropped every area of the conference, which then gets no footer either.
  if (!conference_open_) return;
  if (settings_.conference_footer.set()) {
    StartBlock();
    PutTemplate(settings_.conference_footer.parsed, &conference_total_);
    EndBlock();
  } else if (settings_.totals) {
    StartBlock();
    Put("\r\n");
    PutTotalLine(StoredField(area_.conference), conference_total_);
    Put("\r\n");
    EndBlock();
  }
  conference_open_ = false;
  conference_total_ = ListTotal();
}

void ListWriter::End() {
  if (settings_.totals) {
    StartBlock();
    Put("\r\n");
    PutTotalLine("All conferences", total_);
    Put(", " + date_ + " " + time_ + "\r\n");
    EndBlock();
  }
  if (settings_.footer.set()) {
    StartBlock();
    Put(settings_.footer.bytes);
    EndBlock();
  }
  Flush();
}

void ListWriter::Flush() {
  if (buffer_.empty()) return;
  if (list_.failure().ok()) {
    size_t written = 0;
    // A failure stays with the list; the caller looks at it.
    (void)list_.WriteBlock(buffer_.data(), buffer_.size(), &written);
  }
  // Cleared after a failure too, so that the buffer does not grow for the rest of the run.
  buffer_.clear();
}

}  // namespace oqlst
