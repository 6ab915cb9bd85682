// The stream archive: a file of a 512-byte head followed by named long-form compressed
// records, worked on in place through the file descriptor. Streams and files are added by
// name, found by name without regard to case, extracted, and deleted by marking.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Share/platform/Exception.h"
#include "Share/platform/Streams.h"

namespace sharert {

class TDataSet;

// A file could not be opened, or is not an archive of the expected kind.
class EFOpenError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
// A file could not be created.
class EFCreateError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

// The 512-byte head at offset 0. Fixed fields have accessors; kinds that keep fields of their
// own in the reserved part reach them by offset.
class TKvnFHead {
public:
  static constexpr size_t kSize = 512;
  static constexpr uint16_t kFormatNo = 1798;  // a head is valid from this number on

  uint16_t FormatNo() const { return U16At(0); }
  void SetFormatNo(uint16_t v) { SetU16At(0, v); }
  uint16_t FileKind() const { return U16At(2); }  // 0 plain archive, 600 information prices
  void SetFileKind(uint16_t v) { SetU16At(2, v); }
  uint32_t KindData() const { return U32At(4); }
  void SetKindData(uint32_t v) { SetU32At(4, v); }
  int32_t CreateDate() const { return int32_t(U32At(8)); }  // whole days since 1899-12-30
  void SetCreateDate(int32_t v) { SetU32At(8, uint32_t(v)); }

  uint16_t U16At(size_t offset) const;
  void SetU16At(size_t offset, uint16_t v);
  uint32_t U32At(size_t offset) const;
  void SetU32At(size_t offset, uint32_t v);

  void Clear() { bytes_.fill(0); }
  unsigned char* Data() { return bytes_.data(); }
  const unsigned char* Data() const { return bytes_.data(); }

private:
  std::array<unsigned char, kSize> bytes_{};
};

// One record as its header describes it.
struct TKvnRecordInfo {
  int Index = 0;          // position in the file, deleted records counted
  int64_t Offset = 0;     // file offset of the record's header
  std::string Name;       // UTF-8 (GBK on disk)
  uint16_t NameLength = 0;  // bytes of the name on disk
  uint16_t Method = 0;    // 8 zlib stream, 0 stored
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  bool Deleted = false;
  int64_t End() const { return Offset + 30 + NameLength + int64_t(CompressedSize); }
};

// What TKvnFile::Check found.
struct TKvnCheckResult {
  std::vector<TKvnRecordInfo> Records;  // every record the chain reaches, in file order
  int WholeCount = 0;     // the leading records that are whole: frame and data sound
  int64_t WholeEnd = 0;   // where they end: what Repair keeps
  int64_t FileSize = 0;
  std::vector<std::string> Problems;  // one line each; empty when the archive is sound
  bool Sound() const { return Problems.empty(); }
};

class TKvnFile : public TStream {
public:
  // Open modes in the platform's numbering: an access mode or'ed with a share mode, or the
  // create mode. Share modes become advisory locks (flock) on the file.
  static constexpr uint16_t fmCreate = 0xFFFF;
  static constexpr uint16_t fmOpenRead = 0x0000;
  static constexpr uint16_t fmOpenWrite = 0x0001;
  static constexpr uint16_t fmOpenReadWrite = 0x0002;
  static constexpr uint16_t fmShareExclusive = 0x0010;
  static constexpr uint16_t fmShareDenyWrite = 0x0020;
  static constexpr uint16_t fmShareDenyNone = 0x0040;

  static constexpr int64_t kHeadSize = int64_t(TKvnFHead::kSize);
  // Names are read through a fixed buffer in the files' other readers; longer ones are refused.
  static constexpr size_t kMaxNameBytes = 260;

  // No file yet: a zeroed head with format number 1798 and today's date. SetFileName opens one.
  TKvnFile();
  // The create mode makes a new archive, written whole beside an existing file before it
  // replaces it; any other mode opens an existing file, which must be a valid archive.
  TKvnFile(const std::string& fileName, uint16_t mode);
  ~TKvnFile() override;
  TKvnFile(const TKvnFile&) = delete;
  TKvnFile& operator=(const TKvnFile&) = delete;

  // Byte-stream access straight to the file; a failing read or write counts 0 bytes.
  size_t Read(void* buf, size_t count) override;
  size_t Write(const void* buf, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;  // -1 when the seek fails
  int64_t GetSize() override;
  void SetSize(int64_t newSize) override;  // raises EStreamError with the system's reason

  virtual void CreateFileHead();  // file size 512, head written at 0
  virtual bool ValidFile();       // reads the head; true when its format number is >= 1798
  void WriteFileHead();
  void SetFileHead(const TKvnFHead* head);  // nullptr zeroes the head
  TKvnFHead& Head() { return head_; }
  const TKvnFHead& Head() const { return head_; }

  // Opens another file: an existing archive for reading and writing (writes by others
  // denied); a missing or empty file becomes a new archive. A file that is not an archive is
  // refused (EFOpenError) and left as it was.
  void SetFileName(const std::string& fileName);
  const std::string& FileName() const { return fileName_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Index of the live record of that name (ASCII case folded), -1 when there is none.
  virtual int GetIndexByName(const std::string& name);
  // Appends a record; a live record of the same name is marked deleted once the new one is in.
  // An archive whose chain is broken is refused ("文件格式错误") and left as it was.
  virtual void AddStream(TStream& stream, const std::string& name, bool compress);
  void AddFile(const std::string& fileName, bool compress);
  // A data set travels as the in-memory table stream of its fields and rows, compressed.
  void AddDataSet(TDataSet& dataSet, const std::string& name);

  // Write a record's data at dest's position. False when there is no such record;
  // raises "index 必须>=0" for a negative index and the decompressor's failure for damage.
  bool ExtractToStream(int index, TStream& dest);
  bool ExtractToStream(const std::string& name, TStream& dest);
  // The file is replaced only when the whole record came out.
  bool ExtractToFile(int index, const std::string& fileName);
  bool ExtractToFile(const std::string& name, const std::string& fileName);
  // An in-memory data set takes the stored fields and rows in place of its own; any other
  // (open) data set gets the stored rows appended, field by field of the same name.
  // The by-name form answers false when the name is absent.
  bool ExtractToDataSet(int index, TDataSet& dataSet);
  bool ExtractToDataSet(const std::string& name, TDataSet& dataSet);

  // Marks the record deleted by setting one byte, so a failing write changes nothing; no
  // bytes move. An archive whose chain is broken is refused.
  virtual void DelStream(int index);
  void DeleteItem(const std::string& name);

  // Walking the records by hand: the position is a record's header.
  bool NextStream();                             // false (unmoved) when no record is here
  bool GetCurStreamInfo(TKvnRecordInfo& info);   // reads the header without moving
  bool GetEOF();
  // Every record in file order, deleted ones included.
  std::vector<TKvnRecordInfo> GetRecords();

  // Walks every record and expands its data: a chain that breaks (a header cut short or
  // without the signature, a record running past the end of the file), a method other than
  // zlib or stored, a stored record whose two sizes disagree, and data that does not expand
  // to its stated size are each reported. Nothing is changed.
  TKvnCheckResult Check();
  // Keeps the head and every whole record before the first one that is not, and cuts the
  // rest (the torn tail an interrupted add leaves), writing the kept bytes to a temporary
  // file that then replaces the archive; the archive is open on the new file afterwards.
  // Returns what Check found before; a sound archive is left untouched.
  TKvnCheckResult Repair();

protected:
  // The work of the opening constructor; a derived class calls it from its own constructor
  // so that its CreateFileHead and ValidFile take part.
  void Open(const std::string& fileName, uint16_t mode);

private:
  void InitHead();
  // A new head on a freshly opened file; on failure the file is removed (created) or emptied.
  void NewHeadOrUndo(const std::string& fileName, bool created);
  void CloseHandle();
  int OpenHandle(const std::string& fileName, uint16_t mode, bool create);
  // Reads and checks the record header at offset; raises "文件格式错误" when there is no
  // whole record there.
  // fileSize saves the size query when a walk already knows it.
  TKvnRecordInfo ReadRecordAt(int64_t offset, int index, int64_t fileSize = -1);
  // The same without raising: what is wrong with the frame there, empty when nothing is.
  std::string ReadFrame(int64_t offset, int index, int64_t fileSize, TKvnRecordInfo& info);
  // Raises "文件格式错误" unless the records follow each other unbroken to the end of the
  // file; writers call it first so that nothing is written behind a break.
  void RequireWholeChain();
  // Offset of the record with that index; -1 when the file has fewer records.
  int64_t OffsetOfIndex(int index);

  int fd_ = -1;
  TKvnFHead head_;
  std::string fileName_;
};

// An information-price file: an archive of kind 600 whose head also keeps the library or
// region it prices for (offset 4: bit 30 clear = a quota-library id, bit 30 set = a region id
// in the low 30 bits) and the first and last day of its periods (offsets 462 and 466, whole
// days since 1899-12-30). Its record "TXXJ" holds the price table.
class TXxjFile : public TKvnFile {
public:
  static constexpr uint16_t kFileKind = 600;
  static constexpr uint32_t kRegionBit = 1u << 30;
  static constexpr size_t kStartDateOffset = 462;
  static constexpr size_t kEndDateOffset = 466;

  TXxjFile() = default;
  TXxjFile(const std::string& fileName, uint16_t mode) { Open(fileName, mode); }

  void CreateFileHead() override;  // kind 600, then the archive's head
  bool ValidFile() override;       // an archive head of kind 600

  // The setters change the head and, on an open file, write it.
  int32_t GetDekId() const;  // -1 for a region-keyed file
  void SetDekId(int32_t id);
  int32_t GetDQId() const;   // -1 for a library-keyed file
  void SetDQId(int32_t id);
  double GetStartDate() const;
  void SetStartDate(double date);  // keeps the whole day; a date beyond 32 bits of days raises
  double GetEndDate() const;
  void SetEndDate(double date);

  // 0 when the file prices for library DekId, 1 when for another library or a region, -1 when
  // it cannot be opened or is not an information-price file.
  static int ValidXxjFile(const std::string& fileName, int32_t dekId);

private:
  void StoreHead();
};

// The folder for the archive's temporary files: the user's documents folder when it exists,
// else "$OrvanTmp$" in the system temporary folder (created). Ends with '/'.
std::string GetWinPath();

}  // namespace sharert
