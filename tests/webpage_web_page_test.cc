/*
 * WebPage turns file lists into one HTML page, and these tests compare the text it puts out.
 * Conferences, areas and lines go in through the Begin and Add calls, Finish ends the page and
 * tells whether the sink took it, and the bytes leave through that sink, which Into ties to a
 * Written. Covered are the content policy, the escaping of listing text, the grouping and counting
 * of file lines, and the writing in pieces.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/sha256.h"
#include "webpage/page_assets.h"
#include "webpage/web_page.h"

namespace oqlst {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

struct Written {
  std::string page;
  std::vector<size_t> pieces;
};

// The sink keeps only the pointer, so the Written has to outlive the WebPage; the tests declare it
// first. Returning true means go on, false ends the writing.
WebPage::Sink Into(Written* written) {
  return [written](std::string_view bytes) {
    written->page += bytes;
    written->pieces.push_back(bytes.size());
    return true;
  };
}

PageLine File(std::string_view bytes, uint64_t size, bool is_new = false) {
  return PageLine{PageLine::kFile, bytes, size, is_new};
}
PageLine More(std::string_view bytes) {
  return PageLine{PageLine::kContinuation, bytes};
}
PageLine Text(std::string_view bytes) {
  return PageLine{PageLine::kText, bytes};
}

// The text between the first `open` and the `close` after it.
std::string Between(const std::string& page, std::string_view open,
                    std::string_view close) {
  const size_t start = page.find(open);
  if (start == std::string::npos) return {};
  const size_t from = start + open.size();
  // For "[ab]" with the brackets as open and close, from is 1 and the close is found at 3, which
  // gives the 2 characters "ab". With no close, find gives npos and substr cuts the count to what
  // is left, so the rest of the page comes back.
  return page.substr(from, page.find(close, from) - from);
}

TEST(WebPageTest, PolicyIsTheHeadsFirstElementAndHashesTheOneStyleAndScript) {
  Written written;
  WebPage page(Into(&written), PageOptions{"2026-12-30 23:15", false});
  ASSERT_TRUE(page.Finish());
  const std::string& html = written.page;
  // Browsers apply a policy in a meta element only to what follows it, hence its place before
  // everything else in the head.
  EXPECT_TRUE(html.starts_with(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
      "http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "script-src 'sha256-"))
      << html.substr(0, 200);
  const std::string style = Between(html, "<style>", "</style>");
  const std::string script = Between(html, "<script>", "</script>");
  EXPECT_EQ(style, PageStyle());
  EXPECT_EQ(script, PageScript());
  const std::string policy = Between(html, "content=\"", "\"");
  // The hashes cover the exact bytes between the tags; a single newline added there would change
  // them, and a browser would refuse the element.
  EXPECT_EQ(policy, "default-src 'none'; script-src 'sha256-" +
                        Sha256Base64(script) + "'; style-src 'sha256-" +
                        Sha256Base64(style) +
                        "'; base-uri 'none'; form-action 'none'");
  // One of each, and no handler or style attribute to go round them.
  EXPECT_EQ(html.find("<style>", html.find("<style>") + 1), std::string::npos);
  EXPECT_EQ(html.find("<script>", html.find("<script>") + 1),
            std::string::npos);
  EXPECT_THAT(html, Not(HasSubstr(" style=")));
  EXPECT_THAT(html, Not(ContainsRegex(" on[a-z]+=")));
  // Nothing to load from anywhere else.
  EXPECT_THAT(html, Not(HasSubstr(" src=")));
  EXPECT_THAT(html, Not(HasSubstr("<link")));
  EXPECT_THAT(html, Not(HasSubstr("url(")));
}

TEST(WebPageTest, HostileListingIsTextAndNothingElse) {
  Written written;
  WebPage page(Into(&written), PageOptions{"2026-12-30 23:15", false});
  page.BeginConference("<b>Main</b>");
  page.BeginArea("&amp; area", "C:\\FILES\\\"X\".LST");
  page.AddLine(Text("</pre><script>alert(1)</script>"));
  page.AddLine(Text("<img src=x onerror=alert(2)>"));
  // The length is given because the NUL would otherwise end the view after "A"; it counts A, NUL,
  // B, ESC, C, & and D. The literal is split since \x1B followed by C would be read as one longer
  // hex number.
  page.AddLine(
      Text(std::string_view("A\0B\x1B"
                            "C&D",
                            7)));
  ASSERT_TRUE(page.Finish());
  const std::string& html = written.page;
  EXPECT_THAT(html, HasSubstr("&lt;/pre&gt;&lt;script&gt;alert(1)&lt;/"
                              "script&gt;\n"));
  EXPECT_THAT(html, HasSubstr("&lt;img src=x onerror=alert(2)&gt;\n"));
  EXPECT_THAT(html, HasSubstr("A B\u2190C&amp;D\n"));
  EXPECT_THAT(html, HasSubstr("<h2>&lt;b&gt;Main&lt;/b&gt;</h2>"));
  EXPECT_THAT(html, HasSubstr("&amp;amp; area <small>C:\\FILES\\&quot;X&quot;"
                              ".LST</small>"));
  EXPECT_THAT(html, Not(HasSubstr("<img")));
  // A raw closing tag from the listing would come earlier and be the first one found.
  EXPECT_EQ(html.find("</pre>"), html.find("</pre>\n</section>"));
}

TEST(WebPageTest, AnsiSequencesAreLeftOutAndOtherEscapesDrawn) {
  // A sequence is left out only when it is whole: ESC, a bracket, parameters and a final letter.
  // The last three cases show ESC as the arrow of code page 437 and keep the rest: one has no
  // bracket, one is cut off before its letter, and one has a control byte among its parameters.
  struct Case {
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"\x1B[1;33mNEW\x1B[0m!", "NEW!"},  {"\x1B[2J\x1B[HTop", "Top"},
      {"\x1B[=7hWide", "Wide"},           {"\x1BXplain", "\u2190Xplain"},
      {"cut \x1B[1;3", "cut \u2190[1;3"}, {"\x1B[1\x01m", "\u2190[1\u263Am"},
  };
  for (const Case& c : cases) {
    Written written;
    WebPage page(Into(&written), PageOptions{"d", false});
    page.BeginArea("A", "A.LST");
    page.AddLine(Text(c.bytes));
    ASSERT_TRUE(page.Finish());
    EXPECT_EQ(Between(written.page, "<span class=\"t\">", "</span>"),
              std::string(c.shown) + "\n")
        << c.bytes;
  }
}

TEST(WebPageTest, FileLinesGroupTheirContinuationLinesAndCountIntoTheContents) {
  Written written;
  WebPage page(Into(&written), PageOptions{"2026-12-30 23:15", true});
  page.BeginConference("Main Board");
  page.BeginArea("Utilities", "UTILS.LST");
  page.AddLine(Text("== Utilities =="));
  page.AddLine(File("PKZ204G.EXE  202,574 02-01-93 Zip", 202574));
  page.AddLine(More("             | the archiver"));
  page.AddLine(File("NEW.ZIP       1,500 12-29-26 Fresh", 1500, true));
  // The empty text line ends the group of NEW.ZIP, so the continuation after it has no file to
  // join and is shown as plain text.
  page.AddLine(Text(""));
  page.AddLine(More("  a stray continuation"));
  page.EndArea();
  page.BeginArea("Empty", "EMPTY.LST");
  // The area "Empty" is still open here; BeginConference ends it, as Finish does with "Games".
  page.BeginConference("Second");
  page.BeginArea("Games", "GAMES.LST");
  page.AddLine(File("DOOM.ZIP 2,000,000 12-10-93 Doom", 2000000));
  ASSERT_TRUE(page.Finish());
  const std::string& html = written.page;
  EXPECT_THAT(html,
              HasSubstr("<pre>\n<span class=\"t\">== Utilities ==\n</span>"
                        "<span class=\"f\">PKZ204G.EXE  202,574 02-01-93 Zip\n"
                        "             | the archiver\n</span>"
                        "<span class=\"f n\">NEW.ZIP       1,500 12-29-26 "
                        "Fresh\n</span><span class=\"t\">\n</span>"
                        "<span class=\"t\">  a stray continuation\n</span>"
                        "</pre>"));
  EXPECT_THAT(html, HasSubstr("<section class=\"conf\" id=\"c1\">"));
  EXPECT_THAT(html, HasSubstr("<section class=\"area\" id=\"c1-a2\">"));
  EXPECT_THAT(html, HasSubstr("<section class=\"area\" id=\"c2-a1\">"));
  EXPECT_THAT(html, HasSubstr("<input id=\"new\" type=\"checkbox\">"));
  // The contents come after the listings, one record an area.
  const size_t contents = html.find("<nav>");
  ASSERT_NE(contents, std::string::npos);
  // An area's counts are known only once its lines have gone by, and by then those lines may have
  // left through the sink.
  EXPECT_GT(contents, html.find("DOOM.ZIP"));
  const std::string nav = Between(html, "<nav>", "</nav>");
  // 202,574 + 1,500 = 204,074; the area without files still counts as an area.
  EXPECT_THAT(nav, HasSubstr("<a href=\"#c1\">Main Board</a> <span "
                             "class=\"n\">2 areas, 2 files, 204,074 "
                             "bytes</span>"));
  EXPECT_THAT(nav, HasSubstr("<a href=\"#c1-a1\">Utilities</a> <span "
                             "class=\"n\">2 files, 204,074 bytes</span>"));
  EXPECT_THAT(nav, HasSubstr("<a href=\"#c1-a2\">Empty</a> <span "
                             "class=\"n\">0 files, 0 bytes</span>"));
  EXPECT_THAT(nav, HasSubstr("<a href=\"#c2-a1\">Games</a> <span "
                             "class=\"n\">1 file, 2,000,000 bytes</span>"));
  EXPECT_THAT(html, HasSubstr("Made 2026-12-30 23:15: 2 conferences, 3 areas, "
                              "3 files, 2,204,074 bytes."));
  EXPECT_EQ(page.files(), 3u);
}

// A long line comes in pieces: one span, one line end.
TEST(WebPageTest, PiecesOfALongLineMakeOneLine) {
  Written written;
  WebPage page(Into(&written), PageOptions{"d", false});
  page.BeginArea("A", "A.LST");
  PageLine first = Text("start ");
  // Only a piece with ends set closes the line, so "start " holds back its newline until "end" has
  // followed.
  first.ends = false;
  PageLine last = Text("end");
  last.starts = false;
  page.AddLine(first);
  page.AddLine(last);
  PageLine file = File("BIG.ZIP 1 01-01-90 ", 1);
  file.ends = false;
  PageLine rest = More("rest");
  // A later piece keeps the kind of the line it belongs to, and with starts false it is not
  // counted as a second file.
  rest.kind = PageLine::kFile;
  rest.starts = false;
  page.AddLine(file);
  page.AddLine(rest);
  page.AddLine(More(" more"));
  ASSERT_TRUE(page.Finish());
  EXPECT_THAT(written.page,
              HasSubstr("<pre>\n<span class=\"t\">start end\n</span><span "
                        "class=\"f\">BIG.ZIP 1 01-01-90 rest\n more\n</span>"
                        "</pre>"));
  EXPECT_EQ(page.files(), 1u);
}

TEST(WebPageTest, NewLinesAreMarkedOnlyWithTheControl) {
  Written written;
  WebPage page(Into(&written), PageOptions{"d", false});
  page.BeginArea("A", "A.LST");
  page.AddLine(File("NEW.ZIP 1 12-29-26 x", 1, true));
  ASSERT_TRUE(page.Finish());
  EXPECT_THAT(written.page, Not(HasSubstr("class=\"f n\"")));
  EXPECT_THAT(written.page, Not(HasSubstr("id=\"new\"")));
}

// A big master list reaches the sink in bounded pieces as it is written,
// and the first refused piece ends the writing.
TEST(WebPageTest, StreamsInBoundedPiecesAndStopsAtARefusedOne) {
  Written written;
  const std::string line(70, 'x');
  {
    WebPage page(Into(&written), PageOptions{"d", false});
    page.BeginArea("A", "A.LST");
    for (int i = 0; i < 20000; ++i) page.AddLine(Text(line));
    // 20,000 lines of 70 characters make 1,400,000 bytes, which at under 71,680 a piece takes at
    // least 20 calls; more than 10 must have come before Finish.
    EXPECT_GT(written.pieces.size(), 10u) << "nothing written before Finish";
    ASSERT_TRUE(page.Finish());
  }
  for (size_t piece : written.pieces) EXPECT_LT(piece, 70u * 1024);

  int calls = 0;
  WebPage refused(
      [&calls](std::string_view) {
        ++calls;
        return calls < 2;
      },
      PageOptions{"d", false});
  refused.BeginArea("A", "A.LST");
  for (int i = 0; i < 20000; ++i) refused.AddLine(Text(line));
  EXPECT_FALSE(refused.Finish());
  // The sink takes the first piece and refuses the second. More lines and Finish follow, yet it
  // must not be called a third time; the refusal shows in what Finish returns.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace oqlst
