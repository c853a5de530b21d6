#ifndef OQLST_FILEIO_SHORT_NAME_RULE_H_
#define OQLST_FILEIO_SHORT_NAME_RULE_H_

#include <memory>
#include <string>
#include <string_view>

#include "encoding/code_page.h"
#include "fileio/dos_name.h"
#include "fileio/drive_table.h"

namespace oqlst {

// How an emulator gives each entry of a Linux directory the one DOS name
// that DOS programs see it under. The lookup of host names builds the DOS
// view of a directory with it: it asks for a namer, hands it every entry in
// the order the system lists the directory, and drops it.
class ShortNameRule {
 public:
  // The entries of the directory named so far, as the view keeps them: a
  // namer looks at them here rather than keep copies of its own.
  class NamedEntries {
   public:
    // How many entries were named before the one being named.
    virtual size_t size() const = 0;
    virtual std::string_view name(size_t entry) const = 0;
    virtual const DosName& dos_name(size_t entry) const = 0;

   protected:
    ~NamedEntries() = default;
  };

  // Names the entries of one directory.
  class Namer {
   public:
    virtual ~Namer() = default;
    // The DOS name (upper-case, as DOS lists it) of the next entry read;
    // it may depend on the entries read before, which the view has kept
    // by then.
    virtual DosName Next(std::string_view linux_name) = 0;
  };

  virtual ~ShortNameRule() = default;

  // A namer for a directory about to be read from its start, whose
  // entries the view keeps in `named` (which outlives the namer).
  virtual std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const = 0;
  // Another DOS name that finds the entry when no entry of the directory
  // has it as its own DOS name; empty when the rule knows none. It depends
  // on the Linux name alone.
  virtual DosName SecondName(std::string_view linux_name) const {
    (void)linux_name;
    return DosName();
  }
  // The Linux name that the DOS name `dos_name` opens, when the directory
  // has an entry of that name the rule does not hide, before any entry's
  // DOS name is looked at; empty when the rule tries none first.
  virtual std::string NameTriedFirst(std::string_view dos_name) const {
    (void)dos_name;
    return std::string();
  }
  // The DOS name `dos_name` as the emulator compares it with the entries'
  // DOS names, into *cased, when that differs from the name as given (its
  // letters in upper case through the code page); false when it does not.
  virtual bool CaseOfRequest(std::string_view dos_name, DosName* cased) const {
    (void)dos_name;
    (void)cased;
    return false;
  }
  // Whether the emulator sorts a directory's DOS names by a sort that does
  // not keep the order of equal ones (DOSBox-X's, of "." and ".." listed
  // first and then the entries in the order listed), so that of two
  // entries of one DOS name its binary search may meet either; otherwise
  // equal names keep the order listed.
  virtual bool SortsUnstably() const { return false; }
  // Whether a name in a request that no DOS name finds is looked for among
  // the entries' names in the code page, without regard to ASCII case, as
  // an emulator with long names on does.
  virtual bool FindsLongNames() const { return false; }
  // Of two entries given the same DOS name, whether the one listed first is
  // the one found; otherwise the one DOSBox's binary search meets.
  virtual bool FirstListedWins() const { return false; }
  // Whether an entry whose Linux name has a code page form (every
  // character UTF-8 with a code on the page) that is an 8.3 name is found
  // by that form too, when no entry has it as its DOS name.
  virtual bool FindsCodePageForm() const { return true; }
  // The code page of the DOS names: a Linux name's UTF-8 characters stand
  // for its codes.
  virtual const CodePage& code_page() const { return CodePage437(); }
};

// The rule of each emulator a drive table can name, under the code page the
// table names for it: the one table a new emulator's rule is added to.
const ShortNameRule& ShortNamesOf(DriveTable::Emulator emulator,
                                  int code_page = 437, bool long_names = false);

// DOSBox 0.74's names. A Linux name that, in upper case, is a DOS name not
// given to an entry read earlier (nor "." or "..", which DOSBox reads
// first) keeps it. Every other one (blanks in it, a name part longer than
// 8, more than 3 characters after its first dot, leading dots, a name
// already given) becomes the first characters of its name part, "~", a
// number and the first 3 characters after its last dot; the number is one
// more than that of the last name of a run sharing its beginning, in DOS
// name order, as DOSBox's search finds it, at any length of run. So "..."
// is "~1", and "x.html" beside it "X~2.HTM". The second name is Wine's
// hashed form ("ABCD~XYZ.EXT"), which 0.74 also accepts.
const ShortNameRule& DosboxShortNames();

// DOSBox Staging's names before 0.84: 0.74's from the Linux name's raw
// bytes, without Wine's second names, which Staging took out.
const ShortNameRule& DosboxStaging083ShortNames();

// Wine's hashed short form of `linux_name`, as DOSBox 0.74 computes it.
std::string WineHashName(std::string_view linux_name);

}  // namespace oqlst

#endif  // OQLST_FILEIO_SHORT_NAME_RULE_H_
