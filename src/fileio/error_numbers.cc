/*
 * Turns an error number into its phrase by scanning a constant table from the top. The phrases are
 * string literals, so the returned view stays valid for the whole run and needs no copy.
 */
#include "fileio/error_numbers.h"

namespace oqlst {
namespace {

struct Reason {
  int number;
  std::string_view words;
};

// One row per error number; the README's table of error numbers says the
// same.
constexpr Reason kReasons[] = {
    {2, "no such file"},
    {3, "path not found"},
    {4, "too many open files"},
    {5, "permission denied"},
    {6, "invalid handle"},
    {8, "not enough memory"},
    {11, "not a program"},
    {15, "invalid drive"},
    {33, "locked by another run"},
    {100, "read past the end of the file"},
    {101, "disk full"},
    {102, "file name not assigned"},
    {103, "file not open"},
    {104, "file not open for reading"},
    {105, "file not open for writing"},
    {150, "disk write-protected"},
    {151, "unknown unit"},
    {152, "drive not ready"},
    {153, "unknown command"},
    {154, "data error"},
    {155, "bad request"},
    {156, "seek error"},
    {157, "unknown media type"},
    {158, "sector not found"},
    {159, "printer out of paper"},
    {160, "write fault"},
    {161, "read fault"},
    {162, "general failure"},
};

}  // namespace

std::string_view ReasonWords(int number) {
  // The first match ends the scan, so a second row for a number already listed would never be
  // seen.
  for (const Reason& reason : kReasons) {
    if (reason.number == number) return reason.words;
  }
  // 0, which elsewhere means no failure, has no row and ends here too.
  return "unknown error";
}

}  // namespace oqlst
