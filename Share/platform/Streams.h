// Byte streams in the manner of the original platform: a position, a size, reads that may
// come up short and ReadBuffer/WriteBuffer that raise when they do. Memory streams back
// in-memory tables and containers; file streams sit on a POSIX file descriptor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Share/platform/Exception.h"

namespace sharert {

enum class SeekOrigin { Begin, Current, End };

// Buffers from this size on are asked for in huge pages (platform::AdviseHugePages).
inline constexpr size_t kHugePagesFrom = size_t(4) << 20;

class TStream {
public:
  virtual ~TStream() = default;
  virtual size_t Read(void* buf, size_t count) = 0;         // bytes actually read
  virtual size_t Write(const void* buf, size_t count) = 0;  // bytes actually written
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual int64_t GetSize();
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t pos) { Seek(pos, SeekOrigin::Begin); }
  int64_t Remaining() { return GetSize() - Position(); }
  // Raise EStreamError "Stream read error" / "Stream write error" when short.
  void ReadBuffer(void* buf, size_t count);
  void WriteBuffer(const void* buf, size_t count);
  // Copies count bytes from source's position; count 0 copies the whole source from its start.
  int64_t CopyFrom(TStream& source, int64_t count);

  template <class T> T ReadValue() { T v; ReadBuffer(&v, sizeof v); return v; }
  template <class T> void WriteValue(const T& v) { WriteBuffer(&v, sizeof v); }
  std::string ReadBytes(size_t count);  // checks count against what is left before allocating
  void WriteBytes(std::string_view s) { WriteBuffer(s.data(), s.size()); }
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string data) : data_(std::move(data)) {}
  size_t Read(void* buf, size_t count) override;
  size_t Write(const void* buf, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t GetSize() override { return int64_t(data_.size()); }
  void SetSize(int64_t size) override;
  void Clear() { data_.clear(); pos_ = 0; }
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) { s.WriteBuffer(data_.data(), data_.size()); }
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);  // complete new file, then rename over the old one
  char* Memory() { return data_.data(); }
  const std::string& Data() const { return data_; }
  std::string TakeData() { pos_ = 0; return std::move(data_); }
  // Room for n bytes in all, so that writes up to there copy without regrowing. Large room
  // is asked for in huge pages where the system offers them: first-touch faults of fresh
  // memory otherwise cost several times the copy itself.
  void Reserve(size_t n);

private:
  std::string data_;
  size_t pos_ = 0;
};

// Read-only view over bytes owned elsewhere; the bytes must outlive the stream.
class TReadOnlyMemoryStream : public TStream {
public:
  TReadOnlyMemoryStream(const void* data, size_t size) : p_((const char*)data), n_(size) {}
  explicit TReadOnlyMemoryStream(std::string_view s) : p_(s.data()), n_(s.size()) {}
  size_t Read(void* buf, size_t count) override;
  size_t Write(const void*, size_t) override { throw EStreamError("Stream write error"); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t GetSize() override { return int64_t(n_); }
  void SetSize(int64_t) override { throw EStreamError("Stream write error"); }

private:
  const char* p_;
  size_t n_;
  size_t pos_ = 0;
};

enum class FileMode { Create, OpenRead, OpenReadWrite };

class TFileStream : public TStream {
public:
  // Raises EStreamError "Cannot open file \"...\". <reason>" when the file cannot be opened.
  TFileStream(const std::string& path, FileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  size_t Read(void* buf, size_t count) override;
  size_t Write(const void* buf, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  void Flush();  // fsync
  int Handle() const { return fd_; }
  const std::string& FileName() const { return path_; }

private:
  int fd_ = -1;
  std::string path_;
};

// Whole-file helpers; both raise EStreamError with the path and the system's reason.
std::string ReadFileBytes(const std::string& path);
// Writes a complete temporary file beside path, flushes it and renames it over path
// (platform::TFileReplacement: links followed, only regular files replaced, mode kept).
void WriteFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace sharert
