#include "Share/storage/uKvnFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "Share/platform/Platform.h"
#include "interfaces/uDataSet.h"
#include "interfaces/uMatrix.h"
#include "Share/platform/TextCodec.h"
#include "Share/storage/uZipStream.h"

namespace sharert {
namespace {

const char* const kFormatError = "文件格式错误";
const char* const kIndexRefused = "index 必须>=0";

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

// Today, local time, as whole days since 1899-12-30.
int32_t TodayAsDays() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return int32_t(DaysFromCivil(tm.tm_year + 1900, unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday)) -
                 DaysFromCivil(1899, 12, 30));
}

std::string OpenFailed(const std::string& name) { return "打开文件 " + name + " 失败！"; }
std::string CreateFailed(const std::string& name) { return "无法创建文件 " + name + "！"; }
std::string InvalidFormat(const std::string& name) { return "文件:\"" + name + "\"格式无效！"; }

}  // namespace

// ---- head ----

uint16_t TKvnFHead::U16At(size_t offset) const {
  if (offset + 2 > kSize) throw Exception("head offset out of range");
  return uint16_t(bytes_[offset] | (bytes_[offset + 1] << 8));
}

void TKvnFHead::SetU16At(size_t offset, uint16_t v) {
  if (offset + 2 > kSize) throw Exception("head offset out of range");
  bytes_[offset] = uint8_t(v);
  bytes_[offset + 1] = uint8_t(v >> 8);
}

uint32_t TKvnFHead::U32At(size_t offset) const {
  if (offset + 4 > kSize) throw Exception("head offset out of range");
  return uint32_t(bytes_[offset]) | (uint32_t(bytes_[offset + 1]) << 8) | (uint32_t(bytes_[offset + 2]) << 16) |
         (uint32_t(bytes_[offset + 3]) << 24);
}

void TKvnFHead::SetU32At(size_t offset, uint32_t v) {
  if (offset + 4 > kSize) throw Exception("head offset out of range");
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = uint8_t(v >> (8 * i));
}

// ---- opening and closing ----

TKvnFile::TKvnFile() { InitHead(); }

TKvnFile::TKvnFile(const std::string& fileName, uint16_t mode) : TKvnFile() { Open(fileName, mode); }

TKvnFile::~TKvnFile() { CloseHandle(); }

void TKvnFile::InitHead() {
  head_.Clear();
  head_.SetFormatNo(TKvnFHead::kFormatNo);
  head_.SetCreateDate(TodayAsDays());
}

void TKvnFile::CloseHandle() {
  if (fd_ >= 0) ::close(fd_);  // also drops the lock
  fd_ = -1;
}

int TKvnFile::OpenHandle(const std::string& fileName, uint16_t mode, bool create) {
  int access = O_RDWR;
  if (!create) access = (mode & 3) == fmOpenRead ? O_RDONLY : (mode & 3) == fmOpenWrite ? O_WRONLY : O_RDWR;
  // Non-blocking so that a FIFO or device name cannot stall the open; cleared right after.
  int fd = ::open(fileName.c_str(), access | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Share modes as advisory locks: whoever may write, or denies others writing, needs the
  // file alone unless it shares writing; a reader that only denies writing shares with readers.
  int share = create ? fmShareExclusive : (mode & 0xF0);
  int lock = 0;
  if (share != fmShareDenyNone) lock = (share == fmShareDenyWrite && access == O_RDONLY) ? LOCK_SH : LOCK_EX;
  if (lock && ::flock(fd, lock | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  if (create && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void TKvnFile::Open(const std::string& fileName, uint16_t mode) {
  CloseHandle();
  fileName_.clear();
  if (mode == fmCreate) {
    fd_ = OpenHandle(fileName, mode, true);
    if (fd_ < 0) throw EFCreateError(CreateFailed(fileName));
    fileName_ = fileName;
    CreateFileHead();
    return;
  }
  fd_ = OpenHandle(fileName, mode, false);
  if (fd_ < 0) throw EFOpenError(OpenFailed(fileName));
  fileName_ = fileName;
  if (!ValidFile()) {
    CloseHandle();
    fileName_.clear();
    throw EFOpenError(InvalidFormat(fileName));
  }
}

void TKvnFile::SetFileName(const std::string& fileName) {
  if (fileName == fileName_) return;
  CloseHandle();
  fileName_.clear();
  struct stat st;
  if (::stat(fileName.c_str(), &st) == 0) {
    fd_ = OpenHandle(fileName, fmOpenReadWrite | fmShareDenyWrite, false);
    if (fd_ < 0) throw EFOpenError(OpenFailed(fileName));
    if (!ValidFile()) {
      if (GetSize() != 0) {
        // Someone else's file: giving it a head would cut it to 512 bytes.
        CloseHandle();
        throw EFOpenError(InvalidFormat(fileName));
      }
      InitHead();
      CreateFileHead();
    }
  } else {
    fd_ = OpenHandle(fileName, fmCreate, true);
    if (fd_ < 0) throw EFCreateError(CreateFailed(fileName));
    InitHead();
    CreateFileHead();
  }
  fileName_ = fileName;
}

// ---- the byte stream ----

size_t TKvnFile::Read(void* buf, size_t count) {
  if (fd_ < 0) return 0;
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, static_cast<char*>(buf) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

size_t TKvnFile::Write(const void* buf, size_t count) {
  if (fd_ < 0) return 0;
  size_t done = 0;
  while (done < count) {
    ssize_t n = platform::SysWrite(fd_, static_cast<const char*>(buf) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

int64_t TKvnFile::Seek(int64_t offset, SeekOrigin origin) {
  if (fd_ < 0) return -1;
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  return int64_t(::lseek(fd_, off_t(offset), whence));
}

int64_t TKvnFile::GetSize() {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return int64_t(st.st_size);
}

void TKvnFile::SetSize(int64_t newSize) {
  if (fd_ < 0) throw EStreamError("archive file is not open");
  if (newSize < 0 || ::ftruncate(fd_, off_t(newSize)) != 0 || ::lseek(fd_, off_t(newSize), SEEK_SET) < 0)
    throw EStreamError(std::string("Cannot set the size of \"") + fileName_ + "\": " + std::strerror(errno));
}

// ---- head ----

void TKvnFile::CreateFileHead() {
  SetSize(kHeadSize);
  WriteFileHead();
}

void TKvnFile::WriteFileHead() {
  if (Seek(0, SeekOrigin::Begin) != 0) throw EStreamError("Stream write error");
  WriteBuffer(head_.Data(), TKvnFHead::kSize);
}

void TKvnFile::SetFileHead(const TKvnFHead* head) {
  if (head)
    head_ = *head;
  else
    head_.Clear();
  WriteFileHead();
}

bool TKvnFile::ValidFile() {
  TKvnFHead read;
  if (Seek(0, SeekOrigin::Begin) != 0 || Read(read.Data(), TKvnFHead::kSize) != TKvnFHead::kSize) return false;
  head_ = read;
  return head_.FormatNo() >= TKvnFHead::kFormatNo;
}

// ---- records ----

TKvnRecordInfo TKvnFile::ReadRecordAt(int64_t offset, int index, int64_t fileSize) {
  int64_t size = fileSize < 0 ? GetSize() : fileSize;
  if (offset < kHeadSize || offset + int64_t(kCompStrmExHeadSize) > size) throw Exception(kFormatError);
  unsigned char raw[kCompStrmExHeadSize];
  if (Seek(offset, SeekOrigin::Begin) != offset || Read(raw, sizeof raw) != sizeof raw) throw Exception(kFormatError);
  TCompStrmExHead h = DecodeCompStrmExHead(raw);
  if (h.signature != kCompStrmExSignature) throw Exception(kFormatError);
  int64_t end = offset + int64_t(kCompStrmExHeadSize) + h.nameLength + int64_t(h.compressedSize);
  if (end > size) throw Exception(kFormatError);
  TKvnRecordInfo info;
  info.Index = index;
  info.Offset = offset;
  info.NameLength = h.nameLength;
  info.Method = h.method;
  info.CompressedSize = h.compressedSize;
  info.UncompressedSize = h.uncompressedSize;
  info.Deleted = h.Deleted();
  std::string name(h.nameLength, '\0');
  if (Read(name.data(), name.size()) != name.size()) throw Exception(kFormatError);
  info.Name = GbkToUtf8(name);
  return info;
}

int TKvnFile::GetIndexByName(const std::string& name) {
  int64_t size = GetSize();
  int64_t pos = kHeadSize;
  for (int index = 0; pos < size; ++index) {
    TKvnRecordInfo r = ReadRecordAt(pos, index, size);
    if (!r.Deleted && SameText(r.Name, name)) {
      Seek(pos, SeekOrigin::Begin);
      return index;
    }
    pos = r.End();
    if (index == INT_MAX) throw Exception(kFormatError);
  }
  Seek(size, SeekOrigin::Begin);
  return -1;
}

int64_t TKvnFile::OffsetOfIndex(int index) {
  int64_t size = GetSize();
  int64_t pos = kHeadSize;
  for (int i = 0; i < index; ++i) {
    if (pos >= size) return -1;
    pos = ReadRecordAt(pos, i, size).End();
  }
  return pos < size ? pos : -1;
}

void TKvnFile::AddStream(TStream& stream, const std::string& name, bool compress) {
  if (fd_ < 0) throw EStreamError("archive file is not open");
  std::string gbk;
  if (!TryUtf8ToGbk(name, gbk)) throw Exception("record name cannot be written in GBK: " + name);
  if (gbk.size() > kMaxNameBytes)
    throw Exception("record name longer than " + std::to_string(kMaxNameBytes) + " bytes: " + name);
  if (GetSize() < kHeadSize) CreateFileHead();
  int old = GetIndexByName(name);
  int64_t end = GetSize();
  if (Seek(end, SeekOrigin::Begin) != end) throw EStreamError("Stream write error");
  ZipStatus st = AddCompStrmEx(*this, stream, name, {}, compress);
  if (!st) {
    // Leave the archive as it was: a half-written record would hide every later one.
    try {
      SetSize(end);
    } catch (const std::exception&) {
    }
    throw Exception(st.message);
  }
  // The old record goes only once the new one is complete, so a failure never loses both.
  if (old >= 0) DelStream(old);
  Seek(0, SeekOrigin::End);
}

void TKvnFile::AddFile(const std::string& fileName, bool compress) {
  TFileStream source(fileName, FileMode::OpenRead);
  AddStream(source, std::filesystem::path(fileName).filename().string(), compress);
}

namespace {
// A temporary file of a unique name, removed however the work ends.
struct TempFile {
  std::string path = platform::NewTempFileName(".tmp");
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};
}  // namespace

void TKvnFile::AddDataSet(TDataSet& dataSet, const std::string& name) {
  TempFile temp;
  {
    TMatrix m;
    if (auto* mem = dynamic_cast<TMemDataSet*>(&dataSet))
      mem->SaveToMatrix(m);
    else
      m.LoadFromDataSet(dataSet);
    TFileStream out(temp.path, FileMode::Create);
    m.SaveToStream(out);
  }
  TMemoryStream data;
  data.LoadFromFile(temp.path);
  AddStream(data, name, true);
}

bool TKvnFile::ExtractToDataSet(int index, TDataSet& dataSet) {
  if (index < 0) throw Exception(kIndexRefused);
  TempFile temp;
  {
    TFileStream out(temp.path, FileMode::Create);
    if (!ExtractToStream(index, out)) return false;
  }
  TMatrix m;
  {
    TFileStream in(temp.path, FileMode::OpenRead);
    m.LoadFromStream(in);
  }
  if (auto* mem = dynamic_cast<TMemDataSet*>(&dataSet))
    mem->LoadFromMatrix(m);
  else
    m.SaveToDataSet(dataSet);
  return true;
}

bool TKvnFile::ExtractToDataSet(const std::string& name, TDataSet& dataSet) {
  int index = GetIndexByName(name);
  return index >= 0 && ExtractToDataSet(index, dataSet);
}

bool TKvnFile::ExtractToStream(int index, TStream& dest) {
  if (index < 0) throw Exception(kIndexRefused);
  int64_t offset = OffsetOfIndex(index);
  if (offset < 0) return false;
  ReadRecordAt(offset, index);
  Seek(offset, SeekOrigin::Begin);
  ZipStatus st = GetDecompStrmEx(dest, *this);
  if (!st) throw Exception(st.message);
  return true;
}

bool TKvnFile::ExtractToStream(const std::string& name, TStream& dest) {
  return ExtractToStream(GetIndexByName(name), dest);
}

bool TKvnFile::ExtractToFile(int index, const std::string& fileName) {
  if (index < 0) throw Exception(kIndexRefused);
  if (OffsetOfIndex(index) < 0) return false;
  std::string temp = platform::SiblingTempName(fileName);
  try {
    {
      TFileStream out(temp, FileMode::Create);
      if (!ExtractToStream(index, out)) throw Exception(kFormatError);
      out.Flush();
    }
    platform::ReplaceFile(temp, fileName);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
  return true;
}

bool TKvnFile::ExtractToFile(const std::string& name, const std::string& fileName) {
  return ExtractToFile(GetIndexByName(name), fileName);
}

void TKvnFile::DelStream(int index) {
  if (index < 0) throw Exception(kIndexRefused);
  int64_t offset = OffsetOfIndex(index);
  if (offset < 0) throw Exception(kFormatError);
  ReadRecordAt(offset, index);
  unsigned char raw[kCompStrmExHeadSize];
  Seek(offset, SeekOrigin::Begin);
  ReadBuffer(raw, sizeof raw);
  raw[7] |= 0x80;  // bit 31 of the word at offset 4
  Seek(offset, SeekOrigin::Begin);
  WriteBuffer(raw, sizeof raw);
}

void TKvnFile::DeleteItem(const std::string& name) {
  int index = GetIndexByName(name);
  if (index >= 0) DelStream(index);
}

bool TKvnFile::NextStream() {
  int64_t pos = Position();
  try {
    Seek(ReadRecordAt(pos, -1).End(), SeekOrigin::Begin);
    return true;
  } catch (const Exception&) {
    Seek(pos, SeekOrigin::Begin);
    return false;
  }
}

bool TKvnFile::GetCurStreamInfo(TKvnRecordInfo& info) {
  int64_t pos = Position();
  bool ok = true;
  try {
    info = ReadRecordAt(pos, -1);
  } catch (const Exception&) {
    info = TKvnRecordInfo{};
    ok = false;
  }
  Seek(pos, SeekOrigin::Begin);
  return ok;
}

bool TKvnFile::GetEOF() { return Position() >= GetSize(); }

std::vector<TKvnRecordInfo> TKvnFile::GetRecords() {
  std::vector<TKvnRecordInfo> out;
  int64_t size = GetSize();
  int64_t pos = kHeadSize;
  for (int index = 0; pos < size; ++index) {
    out.push_back(ReadRecordAt(pos, index, size));
    pos = out.back().End();
    if (index == INT_MAX) throw Exception(kFormatError);
  }
  return out;
}

std::string GetWinPath() {
  std::string docs = platform::DocumentsFolder();
  if (platform::DirectoryExists(docs)) return docs;
  std::string dir = platform::TempFolder() + "$OrvanTmp$/";
  platform::ForceDirectories(dir);
  return dir;
}

}  // namespace sharert
