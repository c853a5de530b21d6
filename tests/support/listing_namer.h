#ifndef OQLST_TESTS_SUPPORT_LISTING_NAMER_H_
#define OQLST_TESTS_SUPPORT_LISTING_NAMER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/short_name_rule.h"

namespace oqlst {

// The names a rule gives the entries of one directory, handed in the
// order the system lists them, each kept here as a view keeps it.
class ListingNamer : private ShortNameRule::NamedEntries {
 public:
  explicit ListingNamer(const ShortNameRule& rule)
      : namer_(rule.StartDirectory(*this)) {}

  // The DOS name of the next entry.
  std::string Next(std::string_view linux_name) {
    const DosName dos_name = namer_->Next(linux_name);
    names_.emplace_back(linux_name);
    dos_names_.push_back(dos_name);
    return std::string(dos_name.view());
  }

 private:
  size_t size() const override { return names_.size(); }
  std::string_view name(size_t entry) const override { return names_[entry]; }
  const DosName& dos_name(size_t entry) const override {
    return dos_names_[entry];
  }

  std::vector<std::string> names_;
  std::vector<DosName> dos_names_;
  std::unique_ptr<ShortNameRule::Namer> namer_;
};

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_LISTING_NAMER_H_
