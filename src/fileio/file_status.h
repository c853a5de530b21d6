#ifndef OQLST_FILEIO_FILE_STATUS_H_
#define OQLST_FILEIO_FILE_STATUS_H_

namespace oqlst {

// What one file operation did: success, or the error number of its
// failure. A caller must look at it: it tests it, passes it on, or says
// with LeftForCheck that the check after it (CheckIo, CheckOpened or an
// ExamineError of the file layer, which keeps the same number pending)
// is where the failure is looked at.
class [[nodiscard]] FileStatus {
 public:
  FileStatus() = default;
  explicit FileStatus(int number) : number_(number) {}

  bool ok() const { return number_ == 0; }
  explicit operator bool() const { return ok(); }
  // 0 when the operation succeeded.
  int number() const { return number_; }

  // The failure, if any, is looked at by the check that follows, through
  // the file layer's pending error.
  void LeftForCheck() const {}

 private:
  int number_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_FILE_STATUS_H_
