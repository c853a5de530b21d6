/*
 * Reads, writes and copies one file through a FileLayer, tracking two positions: the one the
 * caller sees and the one the system's handle has. One-byte reads fill a buffer and so run the
 * system's position ahead; block reads and writes bring it back with SyncSystemPosition first. A
 * seek within the buffer moves just the caller's position. Failures of writes and copies are kept
 * and come out at Close. Each opening starts with Reset, so nothing of the former file carries
 * over.
 */
#include "fileio/byte_file.h"

#include <cstring>

#include "platform/error_numbers.h"

namespace oqlst {

FileStatus ByteFile::Open(std::string_view name) {
  return OpenNamed(name, OpenMode::kRead).status;
}

HostOpen ByteFile::OpenHost(std::string_view name) {
  return OpenNamed(name, OpenMode::kHost);
}

void ByteFile::OpenHost(std::string_view name, HostOpen* opened) {
  Reset();
  layer_->OpenHostFile(name, &handle_, opened);
  if (opened->status) {
    size_at_open_ = static_cast<int64_t>(opened->size_at_open);
  }
  open_ = opened->status.ok();
}

FileStatus ByteFile::Create(std::string_view name, uint64_t* replaced_names) {
  return OpenNamed(name, OpenMode::kCreate, replaced_names).status;
}

void ByteFile::Reset() {
  if (open_) {
    // Reopening drops the old file quietly.
    layer_->DropFile(handle_);
    open_ = false;
    handle_ = -1;
  }
  // position_ is cleared before DropBuffer, which takes the buffer's start from it.
  position_ = 0;
  system_position_ = 0;
  system_copy_ = true;
  DropBuffer();
  failure_ = FileStatus();
  copied_to_size_at_open_ = false;
  size_at_open_ = -1;
}

HostOpen ByteFile::OpenNamed(std::string_view name, OpenMode mode,
                             uint64_t* replaced_names) {
  Reset();
  HostOpen opened;
  if (mode == OpenMode::kHost) {
    opened = layer_->OpenHostFile(name, &handle_);
    if (opened.status) {
      size_at_open_ = static_cast<int64_t>(opened.size_at_open);
    }
  } else {
    opened.status = layer_->OpenFile(name, mode, &handle_, replaced_names);
  }
  open_ = opened.status.ok();
  return opened;
}

// Leaves an empty buffer that starts at position_, so a caller that moves the position must do so
// before this call.
void ByteFile::DropBuffer() {
  buffer_start_ = position_;
  buffer_size_ = 0;
  end_seen_ = false;
}

FileStatus ByteFile::SyncSystemPosition() {
  if (system_position_ == position_) return FileStatus();
  FileStatus status = layer_->Seek(handle_, position_);
  // After a failed seek the old value stays, so the next call still sees a difference and seeks
  // again.
  if (status) system_position_ = position_;
  return status;
}

FileStatus ByteFile::Seek(int64_t position) {
  if (!open_) return FileStatus(kErrorNotOpen);
  // The end of the buffer counts as inside: with 100 bytes buffered from 4096, a seek to 4196
  // succeeds here, and the next ReadByte refills from there. A seek to where the buffer already
  // starts keeps end_seen_ too.
  if (position >= buffer_start_ &&
      position <= buffer_start_ + static_cast<int64_t>(buffer_size_)) {
    position_ = position;
    return FileStatus();
  }
  // Seek at once so that a bad position is reported by the seek itself.
  FileStatus status = layer_->Seek(handle_, position);
  if (!status) return status;
  position_ = position;
  system_position_ = position;
  DropBuffer();
  return status;
}

FileStatus ByteFile::ReadByte(uint8_t* last_byte) {
  if (!open_) return FileStatus(kErrorNotOpen);
  if (position_ < buffer_start_ ||
      position_ >= buffer_start_ + static_cast<int64_t>(buffer_size_)) {
    if (end_seen_ && position_ == buffer_start_) {
      // The system has just found nothing here; it is not asked again.
      return FileStatus(kErrorEndOfFile);
    }
    // Moves buffer_start_ to position_ before the read, so that buffer_[0] is the byte at the
    // position. Should the seek or the read fail, the buffer is empty and not stale.
    DropBuffer();
    if (FileStatus status = SyncSystemPosition(); !status) return status;
    size_t count = 0;
    if (FileStatus status = layer_->Read(handle_, buffer_, capacity_, &count);
        !status) {
      return status;
    }
    buffer_size_ = count;
    system_position_ += static_cast<int64_t>(count);
    if (count == 0) {
      end_seen_ = true;
      return FileStatus(kErrorEndOfFile);
    }
  }
  *last_byte = buffer_[position_ - buffer_start_];
  ++position_;
  return FileStatus();
}

std::string_view ByteFile::TakeBuffered(size_t size) {
  if (!open_ || size == 0 || position_ < buffer_start_ ||
      position_ + static_cast<int64_t>(size) >
          buffer_start_ + static_cast<int64_t>(buffer_size_)) {
    return {};
  }
  const char* bytes =
      reinterpret_cast<const char*>(buffer_ + (position_ - buffer_start_));
  position_ += static_cast<int64_t>(size);
  return std::string_view(bytes, size);
}

FileStatus ByteFile::ReadBlock(void* buffer, size_t size, size_t* count) {
  *count = 0;
  if (!open_) return FileStatus(kErrorNotOpen);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // Kept so that a failure further down also takes back the bytes already served from the buffer.
  const int64_t start = position_;
  size_t served = 0;
  if (position_ >= buffer_start_ &&
      position_ < buffer_start_ + static_cast<int64_t>(buffer_size_)) {
    size_t offset = static_cast<size_t>(position_ - buffer_start_);
    served = buffer_size_ - offset;
    if (served > size) served = size;
    std::memcpy(out, buffer_ + offset, served);
    position_ += static_cast<int64_t>(served);
  }
  if (served == size) {
    *count = served;
    return FileStatus();
  }

  // The rest goes straight into the caller's memory, past the buffer: of 1000 bytes asked with 96
  // still buffered, 96 are copied and 904 read. The buffer keeps its older bytes, which a seek
  // back can still use.
  if (FileStatus status = SyncSystemPosition(); !status) {
    position_ = start;
    return status;
  }
  size_t read = 0;
  if (FileStatus status =
          layer_->Read(handle_, out + served, size - served, &read);
      !status) {
    position_ = start;
    return status;
  }
  system_position_ += static_cast<int64_t>(read);
  position_ += static_cast<int64_t>(read);
  *count = served + read;
  return FileStatus();
}

FileStatus ByteFile::WriteBlock(const void* buffer, size_t size,
                                size_t* count) {
  *count = 0;
  if (!open_) return FileStatus(kErrorNotOpen);
  if (size == 0) return FileStatus();
  // One-byte reads may have left the system's position ahead by up to a buffer; without this the
  // bytes would be stored too far on.
  if (FileStatus status = SyncSystemPosition(); !status) return Keep(status);
  size_t stored = 0;
  if (FileStatus status = layer_->Write(handle_, buffer, size, &stored);
      !status) {
    return Keep(status);
  }
  system_position_ += static_cast<int64_t>(stored);
  position_ += static_cast<int64_t>(stored);
  // What was buffered may have been overwritten.
  DropBuffer();
  *count = stored;
  // The positions have already moved past the bytes that were stored, so they stay right after a
  // short write.
  if (stored < size) return Keep(FileStatus(kErrorShortWrite));
  return FileStatus();
}

// Buffered bytes rule out a copy by the system even when all of them have been read; CopyBlockFrom
// then reads and writes instead.
bool ByteFile::AtSystemPosition() const {
  return open_ && system_position_ == position_ && buffer_size_ == 0;
}

FileStatus ByteFile::CopyBlockFrom(ByteFile* source, void* buffer, size_t size,
                                   size_t system_size, size_t* read,
                                   size_t* written) {
  source->copied_to_size_at_open_ = false;
  if (source->system_copy_ && size > 0 && system_size > 0 &&
      source->AtSystemPosition() && AtSystemPosition()) {
    size_t count = 0;
    bool copied =
        layer_->CopyRange(source->handle_, handle_, system_size, &count).ok();
    // Nothing at the very start is told by a read: some files that the
    // system cannot copy from report themselves empty.
    if (copied && (count > 0 || source->position_ > 0)) {
      source->position_ += static_cast<int64_t>(count);
      // With a size at open of 10000 and a request of 65536, a count of 10000 from position 0 sets
      // this. A count equal to the request leaves it false, even when it ends exactly at that
      // size.
      source->copied_to_size_at_open_ =
          count > 0 && count < system_size &&
          source->position_ == source->size_at_open_;
      // The handles of both files have moved with the copy, so both positions of each follow, and
      // each buffer is set to start at the new place.
      source->system_position_ = source->position_;
      source->DropBuffer();
      position_ += static_cast<int64_t>(count);
      system_position_ = position_;
      DropBuffer();
      *read = count;
      *written = count;
      return FileStatus();
    }
    // A failed copy moved nothing; reading and writing the same bytes
    // gives the outcome, a full disk or a fault included.
    source->system_copy_ = false;
  }
  *written = 0;
  FileStatus status = source->ReadBlock(buffer, size, read);
  if (status) status = WriteBlock(buffer, *read, written);
  // WriteBlock keeps its failure in this file alone and ReadBlock keeps none, so both files are
  // given it here.
  if (!status) {
    failure_ = status;
    source->failure_ = status;
  }
  return status;
}

FileStatus ByteFile::Close() {
  if (!open_) return FileStatus(kErrorNotOpen);
  FileStatus status = layer_->CloseFile(handle_);
  open_ = false;
  handle_ = -1;
  position_ = 0;
  system_position_ = 0;
  DropBuffer();
  // A failure of the close itself goes before the kept one. Either way failure_ is cleared, and a
  // second Close gives kErrorNotOpen.
  if (status) status = failure_;
  failure_ = FileStatus();
  return status;
}

}  // namespace oqlst
