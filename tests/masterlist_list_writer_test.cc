// One writer for every list: with a filter only the kept file lines (and
// their continuation lines) are written and counted, and an area or a
// conference with none kept leaves nothing.

#include <gtest/gtest.h>

#include <string>

#include "masterlist/list_writer.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

// Keeps the file lines dated on or after `from`.
class OnOrAfter : public FileLineFilter {
 public:
  explicit OnOrAfter(int64_t from) : from_(from) {}
  bool Keeps(const ListingLine& line) const override {
    return line.date.number >= from_;
  }

 private:
  int64_t from_;
};

// Feeds a listing to the writer as the copier does, in chunks of 5.
void Feed(ListWriter& writer, const ListedArea& area, std::string_view bytes) {
  writer.BeginArea(area);
  struct ToWriter : ListingLineSink {
    ListWriter* writer;
    void Line(const ListingLine& line) override { writer->Line(line); }
  } sink;
  sink.writer = &writer;
  ListingLineParser parser;
  for (size_t at = 0; at < bytes.size(); at += 5) {
    writer.Bytes(bytes.substr(at, 5));
    parser.Feed(bytes.substr(at, 5), sink);
  }
  parser.Finish(sink);
  writer.EndArea();
}

TEST(ListWriterTest, AFilterKeepsItsFileLinesAndLeavesOutEmptyAreas) {
  FakeRun run;
  ByteFile list(&run.files);
  ASSERT_TRUE(list.Create("new.lst").ok());
  Settings settings;
  settings.headings = true;
  settings.totals = true;
  const OnOrAfter window(DayNumber(2026, 12, 1));
  ListWriter writer(list, settings, LocalTime{2026, 12, 31, 4, 30, 0}, &window);
  writer.Begin();
  Feed(writer, {"MAIN", "Old", "OLD.LST"}, "OLD.ZIP 1 01-01-94 old\r\n");
  Feed(writer, {"MAIN", "New", "NEW.LST"},
       "BANNER\r\n"
       "OLD.ZIP 7 11-30-26 a day too old\r\n"
       "  its continuation\r\n"
       "NEW.ZIP 1,000 12-01-2026 new\r\n"
       "  | and its continuation\r\n"
       "TEXT\r\n"
       "  not one\r\n");
  writer.EndConference();
  Feed(writer, {"EMPTY", "Old", "OLD2.LST"}, "OLD.ZIP 1 01-01-94 old\r\n");
  writer.EndConference();
  writer.End();
  ASSERT_TRUE(list.Close().ok());
  const std::string box = "\xC9" + std::string(77, '\xCD') + "\xBB\r\n\xBA " +
                          "MAIN" + std::string(71, ' ') + " \xBA\r\n" + "\xC8" +
                          std::string(77, '\xCD') + "\xBC\r\n";
  EXPECT_EQ(run.Contents("new.lst"),
            "\r\n" + box + "\r\n New (NEW.LST)\r\n" + std::string(79, '\xC4') +
                "\r\n"
                "NEW.ZIP 1,000 12-01-2026 new\r\n"
                "  | and its continuation\r\n"
                " 1 file, 1,000 bytes\r\n"
                "\r\n"
                " MAIN: 1 file, 1,000 bytes\r\n"
                "\r\n"
                " All conferences: 1 file, 1,000 bytes, 12-31-2026 04:30\r\n");
  EXPECT_EQ(writer.total().files, 1u);
  EXPECT_EQ(writer.total().bytes, 1000u);
}

}  // namespace
}  // namespace oqlst
