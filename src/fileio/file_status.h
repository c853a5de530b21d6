#ifndef OQLST_FILEIO_FILE_STATUS_H_
#define OQLST_FILEIO_FILE_STATUS_H_

namespace oqlst {

// What one file operation did: success, or the error number of its
// failure. A caller must look at it: it tests it, passes it on to a check
// (CheckIo, CheckOpened), or says with (void) that the failure changes
// nothing where it is.
class [[nodiscard]] FileStatus {
 public:
  FileStatus() = default;
  explicit FileStatus(int number) : number_(number) {}

  bool ok() const { return number_ == 0; }
  explicit operator bool() const { return ok(); }
  // 0 when the operation succeeded.
  int number() const { return number_; }

 private:
  int number_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_FILE_STATUS_H_
