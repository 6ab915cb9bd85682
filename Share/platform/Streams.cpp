/*
 * Implements the stream classes. TStream builds size queries, checked whole reads and writes, and
 * copying on top of the Read, Write and Seek of each subclass. TMemoryStream keeps its bytes in a
 * growing string with a position that may pass the end. TReadOnlyMemoryStream reads a caller's
 * buffer. TFileStream wraps a file descriptor whose writes and fsync go through the platform fault
 * hook. WriteFileAtomic writes and syncs a temporary file and then commits it through
 * TFileReplacement, so readers see either the old content or the new.
 */
#include "Share/platform/Streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Share/platform/Platform.h"

namespace sharert {

int64_t TStream::GetSize() {
  // Seeks to the end to learn the size, then restores the position, so the call leaves the stream
  // where it was.
  int64_t pos = Seek(0, SeekOrigin::Current);
  int64_t end = Seek(0, SeekOrigin::End);
  Seek(pos, SeekOrigin::Begin);
  return end;
}

void TStream::ReadBuffer(void* buf, size_t count) {
  // A count of 0 skips the call; any short read or write raises instead of returning a partial
  // count.
  if (count && Read(buf, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buf, size_t count) {
  if (count && Write(buf, count) != count) throw EStreamError("Stream write error");
}

std::string TStream::ReadBytes(size_t count) {
  // Checks the remaining bytes first, so an oversized count raises before the string is allocated.
  if (int64_t(count) > Remaining()) throw EStreamError("Stream read error");
  std::string s(count, '\0');
  ReadBuffer(s.data(), count);
  return s;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 copies the whole source from its start. For example, a 3 MiB source is moved in
  // three 1 MiB chunks.
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  int64_t left = count;
  // The buffer holds at least 1 byte and at most 1 MiB, whatever the count.
  std::vector<char> buf(size_t(std::min<int64_t>(std::max<int64_t>(left, 1), 1 << 20)));
  while (left > 0) {
    size_t n = size_t(std::min<int64_t>(left, int64_t(buf.size())));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return count;
}

// ---- memory stream ----

size_t TMemoryStream::Read(void* buf, size_t count) {
  if (pos_ >= data_.size()) return 0;
  size_t n = std::min(count, data_.size() - pos_);
  std::memcpy(buf, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

size_t TMemoryStream::Write(const void* buf, size_t count) {
  if (!count) return 0;
  // Appending is the common case: append copies without first zero-filling the new bytes.
  if (pos_ > data_.size()) data_.resize(pos_);
  size_t overlap = std::min(count, data_.size() - pos_);
  std::memcpy(data_.data() + pos_, buf, overlap);
  if (overlap < count) {
    if (data_.size() + (count - overlap) > data_.capacity())
      data_.reserve(std::max(data_.size() + (count - overlap), data_.capacity() * 2));
    data_.append((const char*)buf + overlap, count - overlap);
  }
  pos_ += count;
  return count;
}

void TMemoryStream::Reserve(size_t n) {
  if (n <= data_.capacity()) return;
  data_.reserve(n);
  // Huge pages are advised only for large reservations.
  if (n >= kHugePagesFrom) platform::AdviseHugePages(data_.data(), data_.capacity());
}

static int64_t NewPosition(int64_t cur, int64_t size, int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Begin ? 0 : (origin == SeekOrigin::Current ? cur : size);
  int64_t p = base + offset;
  if (p < 0) throw EStreamError("Stream seek error");
  return p;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  // A position may be set past the end (the next Write pads); a negative one raises.
  pos_ = size_t(NewPosition(int64_t(pos_), int64_t(data_.size()), offset, origin));
  return int64_t(pos_);
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Stream write error");
  data_.resize(size_t(size));
  // Shrinking pulls the position back to the new end.
  if (pos_ > data_.size()) pos_ = data_.size();
}

void TMemoryStream::LoadFromStream(TStream& s) {
  s.SetPosition(0);
  int64_t n = s.GetSize();
  // Reads the whole source from position 0 and leaves the source's position at its end.
  data_.assign(size_t(n), '\0');
  s.ReadBuffer(data_.data(), size_t(n));
  pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  data_ = ReadFileBytes(path);
  pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) { WriteFileAtomic(path, data_); }

size_t TReadOnlyMemoryStream::Read(void* buf, size_t count) {
  if (pos_ >= n_) return 0;
  size_t n = std::min(count, n_ - pos_);
  std::memcpy(buf, p_ + pos_, n);
  pos_ += n;
  return n;
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  pos_ = size_t(NewPosition(int64_t(pos_), int64_t(n_), offset, origin));
  return int64_t(pos_);
}

// ---- file stream ----

TFileStream::TFileStream(const std::string& path, FileMode mode) : path_(path) {
  int flags = mode == FileMode::Create ? (O_RDWR | O_CREAT | O_TRUNC)
              : mode == FileMode::OpenRead ? O_RDONLY : O_RDWR;
  // Create truncates an existing file; mode 0644 applies only to a new file, and the umask still
  // limits it. Every other mode requires the file to exist.
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) throw EStreamError("Cannot open file \"" + path + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::Read(void* buf, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t r = ::read(fd_, (char*)buf + done, count - done);
    // EINTR is retried. End of file or an error ends with a short count, which ReadBuffer turns
    // into an exception.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
}

size_t TFileStream::Write(const void* buf, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t r = platform::SysWrite(fd_, (const char*)buf + done, count - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : (origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END);
  off_t r = ::lseek(fd_, offset, whence);
  if (r < 0) throw EStreamError("Stream seek error");
  return int64_t(r);
}

void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(fd_, size) != 0) throw EStreamError("Stream write error: " + std::string(std::strerror(errno)));
}

void TFileStream::Flush() {
  if (platform::SysFsync(fd_) != 0) throw EStreamError("Stream write error: " + std::string(std::strerror(errno)));
}

std::string ReadFileBytes(const std::string& path) {
  TFileStream f(path, FileMode::OpenRead);
  int64_t n = f.GetSize();
  std::string s(size_t(n), '\0');
  f.ReadBuffer(s.data(), size_t(n));
  return s;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
  platform::TFileReplacement r(path);
  {
    // The inner scope closes the descriptor before Commit renames the file.
    TFileStream f(r.TempPath(), FileMode::Create);
    f.WriteBuffer(bytes.data(), bytes.size());
    // Syncs the content to disk before the rename makes it visible under the target's name.
    f.Flush();
  }
  r.Commit();
}

}  // namespace sharert
