/*
 * Builds the page in out_ as the caller walks the conferences, areas and lines, and hands it to
 * the sink whenever a piece is large enough. The flags in_conference_, in_area_, in_group_ and
 * in_text_ record which elements are open, so each step can close what the last one left. Every
 * conference and area also leaves an entry, from which Finish writes the contents and totals that
 * are known only at the end. Finish must be the last call, as it closes the document and flushes
 * the rest.
 */
#include "webpage/web_page.h"

#include <utility>

#include "encoding/html_text.h"
#include "fileio/grouped_number.h"
#include "webpage/page_assets.h"

namespace oqlst {
namespace {

// The page goes to its sink in pieces of about this size.
constexpr size_t kPieceSize = 64 * 1024;

constexpr char kEscape = 27;

// The end of an ANSI sequence that starts at text[start] (ESC "["): the
// index after its final letter, or 0 when the text holds no whole one
// there. Parameters and intermediates are 0x20-0x3F, the final byte
// 0x40-0x7E.
size_t AnsiSequenceEnd(std::string_view text, size_t start) {
  // For ESC "[1;31m" at index 0 the final "m" is at index 6, so the result is 7. No sequence can
  // end at 0, which leaves that value free to mean none.
  if (start + 1 >= text.size() || text[start + 1] != '[') return 0;
  for (size_t i = start + 2; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (c < 0x20 || c > 0x3F) return 0;
  }
  return 0;
}

std::string Plural(uint64_t count, std::string_view one) {
  std::string text = GroupedNumber(count);
  text += ' ';
  text += one;
  // Zero takes the plural too: "0 files", "1 file", "2 files".
  if (count != 1) text += 's';
  return text;
}

}  // namespace

WebPage::WebPage(Sink sink, PageOptions options)
    : sink_(std::move(sink)), options_(std::move(options)) {
  // The room above a piece is for the text that carries the buffer past the limit, since the size
  // is checked only after appending.
  out_.reserve(kPieceSize + 4096);
  out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n";
  out_ += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  // The policy holds no character that a quoted attribute must escape.
  out_ += PageContentSecurityPolicy();
  out_ += "\">\n<meta charset=\"utf-8\">\n";
  out_ +=
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<title>File list, ";
  AppendEscapedHtml(options_.made, &out_);
  out_ += "</title>\n<style>";
  out_ += PageStyle();
  out_ += "</style>\n</head>\n<body>\n<main>\n<div id=\"tools\">";
  out_ +=
      "<label>Search the files <input id=\"q\" type=\"search\" "
      "autocomplete=\"off\" spellcheck=\"false\"></label>";
  if (options_.new_files) {
    out_ +=
        "<label><input id=\"new\" type=\"checkbox\"> New files only</label>";
  }
  out_ += "<output id=\"count\" for=\"q\"></output></div>\n";
}

void WebPage::Flush() {
  // Once the sink has refused a piece it is not called again, but the buffer is still emptied, so
  // the rest of the walk does not pile up in memory.
  if (!failed_ && !out_.empty() && !sink_(out_)) failed_ = true;
  out_.clear();
}

void WebPage::MaybeFlush() {
  if (out_.size() >= kPieceSize) Flush();
}

std::string WebPage::AreaId(size_t conference, size_t area) {
  return "c" + std::to_string(conference) + "-a" + std::to_string(area);
}

void WebPage::CloseConference() {
  if (!in_conference_) return;
  out_ += "</section>\n";
  in_conference_ = false;
}

void WebPage::BeginConference(std::string_view name) {
  if (in_area_) EndArea();
  CloseConference();
  ConferenceEntry entry;
  AppendCp437Html(name, &entry.name);
  // Only the start is stored; the conference's areas run up to the next conference's first_area,
  // or to the end of areas_.
  entry.first_area = areas_.size();
  conferences_.push_back(std::move(entry));
  const std::string id = "c" + std::to_string(conferences_.size());
  out_ += "<section class=\"conf\" id=\"" + id + "\">\n<h2>";
  out_ += conferences_.back().name;
  out_ += "</h2>\n";
  in_conference_ = true;
  MaybeFlush();
}

void WebPage::BeginArea(std::string_view name, std::string_view listing) {
  if (in_area_) EndArea();
  // An area needs a conference to be numbered in, so one without a name is begun when there is
  // none.
  if (conferences_.empty()) BeginConference({});
  AreaEntry entry;
  AppendCp437Html(name, &entry.name);
  areas_.push_back(std::move(entry));
  // Counted after the push, so numbers start at 1 in each conference: with first_area 5 and 7
  // areas stored, this is area 2, and in the third conference its id is "c3-a2".
  const size_t number = areas_.size() - conferences_.back().first_area;
  out_ += "<section class=\"area\" id=\"" +
          AreaId(conferences_.size(), number) + "\">\n<h3>";
  out_ += areas_.back().name;
  out_ += " <small>";
  AppendCp437Html(listing, &out_);
  // The first line end after <pre> is no part of its text.
  out_ += "</small></h3>\n<pre>\n";
  in_area_ = true;
}

void WebPage::CloseGroup() {
  if (!in_group_) return;
  out_ += "</span>";
  in_group_ = false;
}

void WebPage::AppendText(std::string_view bytes) {
  size_t from = 0;
  size_t at = bytes.find(kEscape);
  while (at != std::string_view::npos) {
    const size_t end = AnsiSequenceEnd(bytes, at);
    if (end == 0) {
      // An escape that starts no whole sequence stays in the text as a character; the search goes
      // on behind it while `from` keeps its place.
      at = bytes.find(kEscape, at + 1);
      continue;
    }
    AppendCp437Html(bytes.substr(from, at - from), &out_);
    from = end;
    at = bytes.find(kEscape, end);
  }
  AppendCp437Html(bytes.substr(from), &out_);
}

void WebPage::AddLine(const PageLine& line) {
  if (!in_area_) BeginArea({}, {});
  if (!line.starts) {
    // The rest of a line begun already, in the span it opened.
    AppendText(line.bytes);
  } else if (line.kind == PageLine::kFile) {
    CloseGroup();
    out_ += line.is_new && options_.new_files ? "<span class=\"f n\">"
                                              : "<span class=\"f\">";
    in_group_ = true;
    AppendText(line.bytes);
    // Counted only in the piece that starts the line, so a long line in several pieces is one file
    // and its size is added once.
    ++areas_.back().files;
    areas_.back().bytes += line.size;
    ++files_;
    bytes_ += line.size;
  } else if (line.kind == PageLine::kContinuation && in_group_) {
    AppendText(line.bytes);
  } else {
    // Text, and a continuation line with no file line to belong to.
    CloseGroup();
    out_ += "<span class=\"t\">";
    in_text_ = true;
    AppendText(line.bytes);
  }
  if (line.ends) {
    // The line end goes inside the span, so a line that the filter hides takes its line break
    // along and leaves no empty row. A file's span stays open here for the continuation lines that
    // may follow.
    out_ += '\n';
    if (in_text_) out_ += "</span>";
    in_text_ = false;
  }
  MaybeFlush();
}

void WebPage::EndArea() {
  if (!in_area_) return;
  // A text line whose last piece never came still has its span open, which must be closed before
  // the <pre>.
  if (in_text_) out_ += "</span>";
  in_text_ = false;
  CloseGroup();
  out_ += "</pre>\n</section>\n";
  in_area_ = false;
  MaybeFlush();
}

bool WebPage::Finish() {
  EndArea();
  CloseConference();
  out_ += "<nav>\n<h2>Contents</h2>\n<ul>\n";
  for (size_t c = 0; c < conferences_.size(); ++c) {
    const size_t first = conferences_[c].first_area;
    // With first_area values 0, 3 and 3 and five areas in all, the ranges are 0 to 3, 3 to 3 and 3
    // to 5. The second conference is empty and gets no inner list.
    const size_t last = c + 1 < conferences_.size()
                            ? conferences_[c + 1].first_area
                            : areas_.size();
    uint64_t files = 0;
    uint64_t bytes = 0;
    for (size_t a = first; a < last; ++a) {
      files += areas_[a].files;
      bytes += areas_[a].bytes;
    }
    out_ += "<li><a href=\"#c" + std::to_string(c + 1) + "\">";
    out_ += conferences_[c].name;
    out_ += "</a> <span class=\"n\">" + Plural(last - first, "area") + ", " +
            Plural(files, "file") + ", " + Plural(bytes, "byte") + "</span>";
    if (last > first) out_ += "\n<ul>\n";
    for (size_t a = first; a < last; ++a) {
      // Must give the id that BeginArea wrote: index 6 with first 5 is area 2 here as well.
      out_ += "<li><a href=\"#" + AreaId(c + 1, a - first + 1) + "\">";
      out_ += areas_[a].name;
      out_ += "</a> <span class=\"n\">" + Plural(areas_[a].files, "file") +
              ", " + Plural(areas_[a].bytes, "byte") + "</span></li>\n";
      MaybeFlush();
    }
    if (last > first) out_ += "</ul>\n";
    out_ += "</li>\n";
  }
  out_ += "</ul>\n</nav>\n<header>\n<h1>File list</h1>\n<p class=\"sum\">";
  out_ += "Made ";
  AppendEscapedHtml(options_.made, &out_);
  out_ += ": " + Plural(conferences_.size(), "conference") + ", " +
          Plural(areas_.size(), "area") + ", " + Plural(files_, "file") + ", " +
          Plural(bytes_, "byte") + ".</p>\n</header>\n</main>\n<script>";
  out_ += PageScript();
  out_ += "</script>\n</body>\n</html>\n";
  Flush();
  // Covers every flush since the start, as failed_ is never reset.
  return !failed_;
}

}  // namespace oqlst
