/*
 * Keeps an archive of named records in one file, reached through a POSIX descriptor: a fixed head
 * (TKvnFHead, little-endian fields) followed by a chain of compressed-stream records, each a
 * header, a GBK name and its data. Records are found by walking the chain from the end of the
 * head. A replaced record is appended first and the old one is then marked deleted by setting one
 * flag bit in place. Open and SetFileName take the descriptor under advisory locks that stand for
 * share modes. Creation and Repair write a complete temporary file and rename it over the target.
 * TXxjFile adds a file kind to the head and keeps an id and two dates in head fields.
 */
#include "Share/storage/uKvnFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "Share/platform/Platform.h"
#include "interfaces/uDataSet.h"
#include "interfaces/uMatrix.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"
#include "Share/storage/uZipStream.h"

namespace sharert {
namespace {

const char* const kFormatError = "文件格式错误";
const char* const kIndexRefused = "index 必须>=0";

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March so that the leap day falls at the end of the year. Example: 1970-01-01
  // gives y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2;
  // Subtracting 399 makes the division round down rather than toward zero for negative years, so
  // era stays a floor.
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
  // 1899-12-30 lies 25569 days before 1970-01-01, so 1970-01-01 yields 25569. The date is local
  // time, not UTC.
  return int32_t(DaysFromCivil(tm.tm_year + 1900, unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday)) -
                 DaysFromCivil(1899, 12, 30));
}

std::string OpenFailed(const std::string& name) { return "打开文件 " + name + " 失败！"; }
std::string CreateFailed(const std::string& name) { return "无法创建文件 " + name + "！"; }
std::string InvalidFormat(const std::string& name) { return "文件:\"" + name + "\"格式无效！"; }

}  // namespace

// ---- head ----

uint16_t TKvnFHead::U16At(size_t offset) const {
  // Bounds are checked against the head's fixed size before reading; the low byte comes first.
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

// Delegates to the default constructor, so the head is initialised even when Open throws.
TKvnFile::TKvnFile(const std::string& fileName, uint16_t mode) : TKvnFile() { Open(fileName, mode); }

TKvnFile::~TKvnFile() { CloseHandle(); }

void TKvnFile::InitHead() {
  head_.Clear();
  head_.SetFormatNo(TKvnFHead::kFormatNo);
  head_.SetCreateDate(TodayAsDays());
}

void TKvnFile::CloseHandle() {
  // The flock lock belongs to the descriptor and goes with it, so no separate unlock is needed.
  if (fd_ >= 0) ::close(fd_);  // also drops the lock
  fd_ = -1;
}

int TKvnFile::OpenHandle(const std::string& fileName, uint16_t mode, bool create) {
  int access = O_RDWR;
  // When not creating, the low two bits of mode choose the access; creation always opens
  // read-write.
  if (!create) access = (mode & 3) == fmOpenRead ? O_RDONLY : (mode & 3) == fmOpenWrite ? O_WRONLY : O_RDWR;
  // Non-blocking so that a FIFO or device name cannot stall the open; cleared right after.
  int fd = ::open(fileName.c_str(), access | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0666);
  if (fd < 0) return -1;
  struct stat st;
  // Rejects directories, FIFOs and devices even when open succeeded.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Share modes as advisory locks: whoever may write, or denies others writing, needs the
  // file alone unless it shares writing; a reader that only denies writing shares with readers.
  int share = create ? fmShareExclusive : (mode & 0xF0);
  int lock = 0;
  // The share bits sit in mode's high nibble. No lock is taken for deny-none, a shared lock for a
  // read-only opener that denies writing, and an exclusive lock otherwise. Example: two
  // fmOpenRead|fmShareDenyWrite openers coexist, but fmOpenReadWrite|fmShareDenyWrite needs the
  // file alone.
  if (share != fmShareDenyNone) lock = (share == fmShareDenyWrite && access == O_RDONLY) ? LOCK_SH : LOCK_EX;
  // LOCK_NB makes a held lock fail the open at once instead of waiting.
  if (lock && ::flock(fd, lock | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  // Truncation comes after the lock, so a file that someone else holds is never emptied.
  if (create && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Any open handle is closed first, and fileName_ is set only after success, so a failed Open
// leaves the object closed and nameless.
void TKvnFile::Open(const std::string& fileName, uint16_t mode) {
  CloseHandle();
  fileName_.clear();
  if (mode == fmCreate) {
    // The new archive is written whole beside the old one and only then takes its place, so
    // a full disk leaves the old archive as it was.
    platform::TFileReplacement replacement(fileName);
    struct Fd {
      int fd = -1;
      ~Fd() {
        if (fd >= 0) ::close(fd);
      }
    } old;
    // An archive that someone holds open is not replaced under them.
    if (platform::GetPathKind(replacement.Target()) == platform::PathKind::File &&
        (old.fd = OpenHandle(replacement.Target(), fmOpenRead | fmShareExclusive, false)) < 0)
      throw EFCreateError(CreateFailed(fileName));
    // fmCreate takes an exclusive lock on the temporary file and truncates it.
    fd_ = OpenHandle(replacement.TempPath(), mode, true);
    if (fd_ < 0) throw EFCreateError(CreateFailed(fileName));
    try {
      CreateFileHead();
      // Flushing to disk before Commit means the rename never exposes a head that has not reached
      // the disk.
      if (platform::SysFsync(fd_) != 0) throw EStreamError("Stream write error: " + std::string(std::strerror(errno)));
      replacement.Commit();
    } catch (...) {
      // Commit is not reached on this path, and the descriptor of the temporary file is closed
      // before rethrowing.
      CloseHandle();
      throw;
    }
    fileName_ = fileName;
    return;
  }
  fd_ = OpenHandle(fileName, mode, false);
  if (fd_ < 0) throw EFOpenError(OpenFailed(fileName));
  fileName_ = fileName;
  // ValidFile loads head_ from the file; on failure the object is left closed and nameless.
  if (!ValidFile()) {
    CloseHandle();
    fileName_.clear();
    throw EFOpenError(InvalidFormat(fileName));
  }
}

// Opening the same name again does nothing. An existing file is opened read-write, denying writes
// by others. A missing file is created and given a fresh head.
void TKvnFile::SetFileName(const std::string& fileName) {
  if (fileName == fileName_) return;
  CloseHandle();
  fileName_.clear();
  struct stat st;
  if (::stat(fileName.c_str(), &st) == 0) {
    fd_ = OpenHandle(fileName, fmOpenReadWrite | fmShareDenyWrite, false);
    if (fd_ < 0) throw EFOpenError(OpenFailed(fileName));
    if (!ValidFile()) {
      // Only an empty file is given a head; any other invalid file is refused, since
      // CreateFileHead would cut it to the head's size.
      if (GetSize() != 0) {
        // Someone else's file: giving it a head would cut it to 512 bytes.
        CloseHandle();
        throw EFOpenError(InvalidFormat(fileName));
      }
      NewHeadOrUndo(fileName, false);
    }
  } else {
    fd_ = OpenHandle(fileName, fmCreate, true);
    if (fd_ < 0) throw EFCreateError(CreateFailed(fileName));
    NewHeadOrUndo(fileName, true);
  }
  fileName_ = fileName;
}

// On failure it undoes the head: a file created here is deleted, and an existing empty file is cut
// back to zero bytes.
void TKvnFile::NewHeadOrUndo(const std::string& fileName, bool created) {
  try {
    InitHead();
    CreateFileHead();
  } catch (...) {
    // A head cut short would make the file unreadable as an archive and as what it was.
    if (created) {
      CloseHandle();
      ::unlink(fileName.c_str());
    } else {
      if (::ftruncate(fd_, 0) != 0) MsgOut("TKvnFile: cannot empty " + fileName + " again: " + std::strerror(errno));
      CloseHandle();
    }
    throw;
  }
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
    // Same loop as Read, through platform::SysWrite; a short count means the write failed.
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
  // lseek's -1 on failure passes through, which callers compare against the expected position.
  return int64_t(::lseek(fd_, off_t(offset), whence));
}

int64_t TKvnFile::GetSize() {
  struct stat st;
  // A closed file or a failed fstat reports size 0, which every caller treats as an empty file.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return int64_t(st.st_size);
}

void TKvnFile::SetSize(int64_t newSize) {
  if (fd_ < 0) throw EStreamError("archive file is not open");
  // Besides resizing, it moves the file position to the new end, which AddStream's rollback relies
  // on.
  if (newSize < 0 || ::ftruncate(fd_, off_t(newSize)) != 0 || ::lseek(fd_, off_t(newSize), SEEK_SET) < 0)
    throw EStreamError(std::string("Cannot set the size of \"") + fileName_ + "\": " + std::strerror(errno));
}

// ---- head ----

void TKvnFile::CreateFileHead() {
  // Cuts the file to exactly the head's size, dropping every record, then writes head_ at offset
  // 0.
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
  // The head is read into a local copy and assigned to head_ only after a full read; any format
  // number at or above kFormatNo is accepted.
  if (Seek(0, SeekOrigin::Begin) != 0 || Read(read.Data(), TKvnFHead::kSize) != TKvnFHead::kSize) return false;
  head_ = read;
  return head_.FormatNo() >= TKvnFHead::kFormatNo;
}

// ---- records ----

TKvnRecordInfo TKvnFile::ReadRecordAt(int64_t offset, int index, int64_t fileSize) {
  TKvnRecordInfo info;
  // A negative fileSize asks for the current size. Any reason ReadFrame gives becomes the generic
  // format exception.
  if (!ReadFrame(offset, index, fileSize < 0 ? GetSize() : fileSize, info).empty()) throw Exception(kFormatError);
  return info;
}

std::string TKvnFile::ReadFrame(int64_t offset, int index, int64_t size, TKvnRecordInfo& info) {
  // Returns an empty string on success and a reason otherwise. On success the position is left
  // just past the name, at the record's data.
  if (offset < kHeadSize) return "record before the end of the head";
  if (offset + int64_t(kCompStrmExHeadSize) > size)
    return "header cut short (" + std::to_string(size - offset) + " of 30 bytes)";
  unsigned char raw[kCompStrmExHeadSize];
  if (Seek(offset, SeekOrigin::Begin) != offset || Read(raw, sizeof raw) != sizeof raw)
    return "header cannot be read";
  TCompStrmExHead h = DecodeCompStrmExHead(raw);
  if (h.signature != kCompStrmExSignature) return "no record signature";
  // Computed in 64 bits, so a stated size near the 32-bit limit cannot wrap and pass the end
  // check.
  int64_t end = offset + int64_t(kCompStrmExHeadSize) + h.nameLength + int64_t(h.compressedSize);
  if (end > size)
    return "record runs past the end of the file (to " + std::to_string(end) + " of " + std::to_string(size) + ")";
  info = TKvnRecordInfo{};
  info.Index = index;
  info.Offset = offset;
  info.NameLength = h.nameLength;
  info.Method = h.method;
  info.CompressedSize = h.compressedSize;
  info.UncompressedSize = h.uncompressedSize;
  info.Deleted = h.Deleted();
  // Names are stored as GBK and returned as UTF-8.
  std::string name(h.nameLength, '\0');
  if (Read(name.data(), name.size()) != name.size()) return "name cannot be read";
  info.Name = GbkToUtf8(name);
  return {};
}

// Walking every record throws on the first broken frame, so writers stop before touching a damaged
// chain.
void TKvnFile::RequireWholeChain() { GetRecords(); }

// Indexes count every record in the chain, deleted ones included, but a deleted record never
// matches. On a match the position is left at the record's start; otherwise it is left at the end
// of the file.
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
    // Stops an endless or huge chain before the int index overflows.
    if (index == INT_MAX) throw Exception(kFormatError);
  }
  Seek(size, SeekOrigin::Begin);
  return -1;
}

// Returns -1 when the chain ends before the index. Example: index 0 gives kHeadSize whenever any
// record follows the head.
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
  // The name must convert to GBK and fit within kMaxNameBytes before anything is written.
  if (!TryUtf8ToGbk(name, gbk)) throw Exception("record name cannot be written in GBK: " + name);
  if (gbk.size() > kMaxNameBytes)
    throw Exception("record name longer than " + std::to_string(kMaxNameBytes) + " bytes: " + name);
  // A file shorter than the head, such as an empty one, is given a head first.
  if (GetSize() < kHeadSize) CreateFileHead();
  RequireWholeChain();
  int old = GetIndexByName(name);
  int64_t end = GetSize();
  if (Seek(end, SeekOrigin::Begin) != end) throw EStreamError("Stream write error");
  // Writes the new record at end, the position just set.
  ZipStatus st = AddCompStrmEx(*this, stream, name, {}, compress);
  if (!st) {
    // Leave the archive as it was: a half-written record would hide every later one.
    try {
      // Cuts the file back to its size before the append; any error from that cut is swallowed so
      // the append's own error is reported.
      SetSize(end);
    } catch (const std::exception&) {
    }
    throw Exception(st.message);
  }
  // The old record goes only once the new one is complete, so a failure never loses both.
  if (old >= 0) DelStream(old);
  // Leaves the position at the end of the file.
  Seek(0, SeekOrigin::End);
}

void TKvnFile::AddFile(const std::string& fileName, bool compress) {
  TFileStream source(fileName, FileMode::OpenRead);
  // The record is named after the file's last path component only.
  AddStream(source, std::filesystem::path(fileName).filename().string(), compress);
}

namespace {
// A temporary file of a unique name, removed however the work ends.
struct TempFile {
  // The temporary file is removed by the destructor on every exit path, including exceptions.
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
    // A TMemDataSet hands its rows over through SaveToMatrix; any other data set is read through
    // LoadFromDataSet.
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
  // A negative index raises, while an index past the chain's end returns false.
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
  // An absent name returns false here. The name overloads of ExtractToStream and ExtractToFile
  // instead pass -1 on, which raises.
  return index >= 0 && ExtractToDataSet(index, dataSet);
}

bool TKvnFile::ExtractToStream(int index, TStream& dest) {
  if (index < 0) throw Exception(kIndexRefused);
  int64_t offset = OffsetOfIndex(index);
  if (offset < 0) return false;
  TKvnRecordInfo r = ReadRecordAt(offset, index);
  // Only method 0 (stored, so both sizes must agree) and method 8 are accepted.
  if ((r.Method != 0 && r.Method != 8) || (r.Method == 0 && r.CompressedSize != r.UncompressedSize))
    throw Exception(kFormatError);
  // Rewinds to the record's start, since ReadRecordAt left the position after the name.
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
  // An absent index returns false before the destination is touched; once the record exists, any
  // failure raises.
  if (OffsetOfIndex(index) < 0) return false;
  platform::TFileReplacement replacement(fileName);
  {
    TFileStream out(replacement.TempPath(), FileMode::Create);
    if (!ExtractToStream(index, out)) throw Exception(kFormatError);
    out.Flush();
  }
  replacement.Commit();
  return true;
}

bool TKvnFile::ExtractToFile(const std::string& name, const std::string& fileName) {
  return ExtractToFile(GetIndexByName(name), fileName);
}

// Deleting leaves the bytes in the chain, so later indexes do not shift. The whole chain is
// checked first.
void TKvnFile::DelStream(int index) {
  if (index < 0) throw Exception(kIndexRefused);
  RequireWholeChain();
  int64_t offset = OffsetOfIndex(index);
  if (offset < 0) throw Exception(kFormatError);
  ReadRecordAt(offset, index);
  // Bit 31 of the word at offset 4 is the top bit of byte 7: writing that byte alone either
  // marks the record or, when the write fails, leaves the file as it was.
  unsigned char flag;
  // The record's 32-bit word at offset 4 is little-endian, so byte 7 holds bits 24 to 31, and 0x80
  // in that byte is bit 31.
  Seek(offset + 7, SeekOrigin::Begin);
  ReadBuffer(&flag, 1);
  flag |= 0x80;
  Seek(offset + 7, SeekOrigin::Begin);
  WriteBuffer(&flag, 1);
}

void TKvnFile::DeleteItem(const std::string& name) {
  int index = GetIndexByName(name);
  if (index >= 0) DelStream(index);
}

// Steps past the record at the current position. On any frame error it restores the position and
// returns false.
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
    // -1 stands for "index unknown" in the returned info; the position is restored either way.
    info = ReadRecordAt(pos, -1);
  } catch (const Exception&) {
    info = TKvnRecordInfo{};
    ok = false;
  }
  Seek(pos, SeekOrigin::Begin);
  return ok;
}

bool TKvnFile::GetEOF() { return Position() >= GetSize(); }

// Lists deleted records too, with their chain index, and raises at the first broken frame.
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

namespace {
// Takes the expanded data of a record and keeps none of it.
class TDiscardStream : public TStream {
public:
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t count) override {
    size_ += int64_t(count);
    return count;
  }
  int64_t Seek(int64_t, SeekOrigin) override { return size_; }
  void SetSize(int64_t) override {}

private:
  int64_t size_ = 0;
};
}  // namespace

// An unreadable frame ends the scan, since the next record's place is then unknown. A readable
// frame with bad data is reported, and the scan goes on past it. Only the leading run of good
// records counts toward WholeCount and WholeEnd. Example: records 0 and 1 good, 2 damaged and 3
// good give WholeCount 2, with WholeEnd at the end of record 1, yet record 3 is still listed.
TKvnCheckResult TKvnFile::Check() {
  TKvnCheckResult r;
  r.FileSize = GetSize();
  r.WholeEnd = kHeadSize;
  bool leading = true;
  int64_t pos = kHeadSize;
  for (int index = 0; pos < r.FileSize && index < INT_MAX; ++index) {
    std::string where = "record " + std::to_string(index) + " at offset " + std::to_string(pos);
    TKvnRecordInfo info;
    std::string why = ReadFrame(pos, index, r.FileSize, info);
    if (!why.empty()) {
      r.Problems.push_back(where + ": " + why + "; the " + std::to_string(r.FileSize - pos) +
                           " bytes from there on hold no whole record");
      break;
    }
    r.Records.push_back(info);
    std::string bad;
    if (info.Method != 0 && info.Method != 8) {
      bad = "unknown method " + std::to_string(info.Method);
    } else if (info.Method == 0 && info.CompressedSize != info.UncompressedSize) {
      bad = "stored, but its sizes disagree (" + std::to_string(info.CompressedSize) + " bytes in the file, " +
            std::to_string(info.UncompressedSize) + " stated)";
    } else {
      // Expands the record into the sink to test its data, starting from the record's start.
      Seek(pos, SeekOrigin::Begin);
      TDiscardStream sink;
      if (ZipStatus st = GetDecompStrmEx(sink, *this); !st) bad = "data damaged: " + st.message;
    }
    if (!bad.empty()) {
      r.Problems.push_back(where + " \"" + info.Name + "\": " + bad);
      leading = false;
    }
    if (leading) {
      r.WholeCount += 1;
      r.WholeEnd = info.End();
    }
    pos = info.End();
  }
  return r;
}

// Keeps the head and the leading good records, the first WholeEnd bytes, dropping everything after
// them, including good records that follow a bad one. The result is written whole to a temporary
// file and renamed over the archive.
TKvnCheckResult TKvnFile::Repair() {
  if (fd_ < 0) throw EStreamError("archive file is not open");
  TKvnCheckResult r = Check();
  if (r.Sound()) return r;
  std::string name = fileName_;
  {
    platform::TFileReplacement replacement(name);
    {
      TFileStream out(replacement.TempPath(), FileMode::Create);
      if (Seek(0, SeekOrigin::Begin) != 0) throw EStreamError("Stream read error");
      out.CopyFrom(*this, r.WholeEnd);
      out.Flush();
    }
    replacement.Commit();
  }
  // Reopens read-write, denying writes by others, whatever mode the archive had before.
  Open(name, fmOpenReadWrite | fmShareDenyWrite);
  return r;
}

// ---- information-price files ----

void TXxjFile::CreateFileHead() {
  // The kind goes into head_ before the base class writes the head, so the new file carries it.
  Head().SetFileKind(kFileKind);
  TKvnFile::CreateFileHead();
}

// A well-formed archive of another kind is refused.
bool TXxjFile::ValidFile() { return TKvnFile::ValidFile() && Head().FileKind() == kFileKind; }

void TXxjFile::StoreHead() {
  // On a closed file the change stays in head_ until a head is next written.
  if (IsOpen()) WriteFileHead();
}

int32_t TXxjFile::GetDekId() const {
  uint32_t v = Head().KindData();
  // KindData holds either a plain id, or a DQ id marked with kRegionBit; each getter gives -1 for
  // the other form.
  return (v & kRegionBit) ? -1 : int32_t(v);
}

void TXxjFile::SetDekId(int32_t id) {
  Head().SetKindData(uint32_t(id));
  StoreHead();
}

int32_t TXxjFile::GetDQId() const {
  uint32_t v = Head().KindData();
  // Returns the value masked with kRegionBit - 1 when the bit is set.
  return (v & kRegionBit) ? int32_t(v & (kRegionBit - 1)) : -1;
}

void TXxjFile::SetDQId(int32_t id) {
  Head().SetKindData(uint32_t(id) | kRegionBit);
  StoreHead();
}

namespace {
uint32_t WholeDays(double date) {
  // Truncates toward zero, and out-of-range or NaN dates raise, since NaN fails both comparisons.
  // Example: 45000.75 stores 45000, and -1.5 stores -1 as 0xFFFFFFFF.
  double days = std::trunc(date);
  if (!(days >= double(INT32_MIN) && days <= double(INT32_MAX)))
    throw Exception("日期超出范围: " + FloatToStr(date));
  return uint32_t(int32_t(days));
}
}  // namespace

// Read back as a signed 32-bit number, so negative day counts survive the round trip.
double TXxjFile::GetStartDate() const { return double(int32_t(Head().U32At(kStartDateOffset))); }

void TXxjFile::SetStartDate(double date) {
  Head().SetU32At(kStartDateOffset, WholeDays(date));
  StoreHead();
}

double TXxjFile::GetEndDate() const { return double(int32_t(Head().U32At(kEndDateOffset))); }

void TXxjFile::SetEndDate(double date) {
  Head().SetU32At(kEndDateOffset, WholeDays(date));
  StoreHead();
}

int TXxjFile::ValidXxjFile(const std::string& fileName, int32_t dekId) {
  try {
    TXxjFile f(fileName, fmOpenRead | fmShareDenyWrite);
    // Returns 0 when KindData equals dekId, 1 when it differs, and -1 when the file cannot be
    // opened as this kind. The raw word is compared, so a head holding a DQ id matches only if
    // dekId has kRegionBit set.
    return f.Head().KindData() == uint32_t(dekId) ? 0 : 1;
  } catch (const Exception&) {
    return -1;
  }
}

// Returns the documents folder when it exists as a directory. Otherwise it creates a fixed
// subfolder of the temporary folder and returns that.
std::string GetWinPath() {
  std::string docs = platform::DocumentsFolder();
  if (platform::GetPathKind(docs) == platform::PathKind::Directory) return docs;
  std::string dir = platform::TempFolder() + "$OrvanTmp$/";
  platform::ForceDirectories(dir);
  return dir;
}

}  // namespace sharert
