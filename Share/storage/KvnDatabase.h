// The single-file container in which projects, libraries and exchange files are stored: a
// fixed-size head with a directory, then named blocks that hold either a compressed
// in-memory table or a byte stream stored unchanged. The whole file lives in one memory
// stream while open; callers save that stream when they choose.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/platform/Exception.h"
#include "Share/platform/Streams.h"

namespace sharert {

class TMatrix;

inline constexpr uint32_t kFileDBMagic = 0x07FCE7A4;
inline constexpr uint32_t kFileDBBlockMagic = 0x77FCE7AD;
inline constexpr size_t kFileDBHeadSize = 2048;
inline constexpr size_t kFileDBHeadSizePM = 8080;
inline constexpr int kFileDBMaxTables = 246;
inline constexpr int kFileDBMaxTablesPM = 1000;
inline constexpr int32_t kFileDBPMVersion = 2014;   // layout marker in the Version field of the large head
inline constexpr size_t kFileDBTableBlockHead = 9;  // magic, data size, name length
inline constexpr size_t kFileDBFileBlockHead = 264; // magic, data size, short string [255]
inline constexpr const char* kFileDBTitle = "Korvane Database";

// Messages of the container.
inline constexpr const char* kFileDBInvalidFormat = "无效的Korvane数据库文件格式";
inline constexpr const char* kFileDBTooManyTables = "存储表已经达到最大个数！";
inline constexpr const char* kFileDBTooLarge =
    "Korvane数据库超过2GB：容器的32位偏移无法寻址 (container larger than 2 GiB)";

// The key that scrambles stored passwords. It is a setting: hosts that share files with
// another key set it once at start-up; the default is the suite's own key.
inline constexpr const char* kFileDBDefaultPasswordKey = "#k&72^~@!wqd%*$!^m$@&#pt";
const std::string& FileDBPasswordKey();
void SetFileDBPasswordKey(std::string key);  // an empty key restores the default
// Exclusive-or of every byte with the key byte at the same position modulo the key length.
std::string ScramblePassword(std::string_view bytes, std::string_view key);

// Table blocks are standard zlib streams at level 1 either way. With the fast codec on (the
// default) and the library built with ISA-L and libdeflate, those write and read them;
// off, zlib does both, and the blocks are byte for byte what zlib's level 1 writes.
bool FileDBFastCodec();
void SetFileDBFastCodec(bool on);

struct TFileDBEntry {
  int32_t Offset = 0;  // file offset of the block
  int32_t Size = 0;    // whole block length
};

// The head record as stored; text fields hold their stored bytes (GBK, password scrambled).
struct TFileDBHead {
  std::string Title;
  uint32_t Magic = 0;
  uint32_t FormatVersion = 0;
  int32_t Version = 0;
  std::string Ident;
  std::string Password;
  int32_t TableCount = 0;
  std::vector<TFileDBEntry> Entries;  // 246 or 1,000 slots, by head kind
  int32_t RecordCount = 0;

  size_t Size() const;  // 2,048 or 8,080
  std::string Encode() const;
  // bytes must hold at least the head's size for entryCount slots.
  static TFileDBHead Decode(std::string_view bytes, size_t entryCount);
  // Title contains "Korvane Database" without regard to case, and Magic matches.
  bool LooksValid() const;
};

// Table and file blocks begin alike; a block's kind is decided by every check both forms
// allow (see TFileDB::BlockKind).
enum class TFileDBBlockKind { Table, File, Damaged };

struct TFileDBDamage {
  int Index = 0;
  std::string Name;
  std::string Reason;
};

// A run of bytes of the file that no block of the directory covers.
struct TFileDBSpan {
  int64_t Offset = 0;
  int64_t Size = 0;
};

class TFileDB {
public:
  TFileDB();                                      // a new, empty container in memory
  explicit TFileDB(const std::string& fileName);  // the file's content, or a new container
  explicit TFileDB(TMemoryStream& stream);        // the caller's stream, not owned
  virtual ~TFileDB();
  TFileDB(const TFileDB&) = delete;
  TFileDB& operator=(const TFileDB&) = delete;

  // Tables travel as the in-memory table's stream, compressed. Put replaces a block of the
  // same name and returns the given table; Get returns none when absent or unreadable.
  TMatrix& Put(const std::string& name, TMatrix& table);
  std::unique_ptr<TMatrix> Get(const std::string& name);
  // Get without the block's whole expanded stream in memory: the table is read straight
  // from the expanding codec (ISA-L or zlib; a little faster than Get for one large table,
  // a little slower over a project's tables), for callers that keep little else, such as a
  // one-table export. Same results as Get.
  std::unique_ptr<TMatrix> GetStreamed(const std::string& name);
  // GetStreamed of a container file without the file's image in memory: the head and the
  // directory are read and checked as on opening (damage there raises as it does then), and
  // the block's compressed bytes go to the expander from the file a megabyte at a time. pm:
  // the construction-project container. Same results as opening the file and GetStreamed.
  static std::unique_ptr<TMatrix> GetStreamedFromFile(const std::string& fileName, const std::string& name,
                                                      bool pm = false);
  // Byte streams stored unchanged. GetFile gives an empty stream when the name is absent and
  // raises Exception when the block is a table or damaged.
  bool PutFile(const std::string& name, TStream& data);
  std::unique_ptr<TMemoryStream> GetFile(const std::string& name);

  // A file block has the size 264 + DataSize and nothing but zero bytes after its name; a
  // table block holds, after its name, a zlib stream that expands to exactly DataSize bytes
  // (or nothing at all when DataSize is 0). A block that fits neither form, or both (possible
  // only with a 255-byte name), is damaged; reason, when given, then says why. Put and
  // PutFile refuse to write a block that would fit both. Without expand, a table block's
  // stream is checked up to its zlib header only (a quick look at the frame).
  TFileDBBlockKind BlockKind(int index, std::string* reason = nullptr, bool expand = true);
  // Every damaged block, in directory order. Expands every table block.
  std::vector<TFileDBDamage> DamagedBlocks();
  // The row count a table block's stream states, read from its head without expanding the
  // rest: -1 (and why in reason) for a block that is no table, lies outside the file, or
  // whose first bytes are no table stream. A check of the frame only: damage further into
  // the stream shows when the table is read (BlockKind expands it whole).
  int64_t StoredRowCount(int index, std::string* reason = nullptr);
  // The bytes after the head that belong to no block, in file order. Blocks follow the head
  // and each other without a gap, so any such bytes are a block lost from the directory (a
  // damaged block count) or something appended to the file.
  std::vector<TFileDBSpan> StrayBytes() const;
  bool Delete(const std::string& name);

  int IndexOf(const std::string& name) const;
  int GetCount() const { return head_.TableCount; }
  std::string GetTableName(int index) const;
  void LoadTables();

  void SetIdent(const std::string& ident);
  std::string GetIdent() const;
  void SetPassword(const std::string& password);
  std::string GetPassword() const;
  virtual void SetVersion(int32_t version);
  int32_t GetVersion() const { return head_.Version; }
  int32_t GetRecordCount() const { return head_.RecordCount; }
  void WriteFileHead();
  virtual void InitFileHead(TFileDBHead& head) const;

  static bool IsFileDBValid(const std::string& fileName);
  static bool IsFileDBValid(const std::string& fileName, const std::string& ident);

  TMemoryStream& Stream() { return *stream_; }
  const TFileDBHead& Head() const { return head_; }
  size_t HeadSize() const { return headSize_; }
  int MaxTables() const { return maxTables_; }
  // Writes the container image to a complete temporary file and renames it over fileName.
  void SaveToFile(const std::string& fileName);

  // The byte level under Put and Get: a table block of an already serialised table stream
  // (rowCount goes to RecordCount), and the expanded stream of a table block. The reader
  // returns false for an absent name or a missing, damaged or empty block.
  void PutTableStream(const std::string& name, std::string_view tableStream, int64_t rowCount);
  bool GetTableStream(const std::string& name, std::string& out);
  bool GetTableStream(int index, std::string& out);
  // A table block in two steps, so that the costly compression can run on another thread
  // (it touches no container) while the blocks still go in in the caller's order.
  struct TPreparedTable {
    std::unique_ptr<char[]> Bytes;  // the compressed stream
    size_t Size = 0;
    int64_t RawSize = 0;  // bytes of the table stream
  };
  static TPreparedTable PrepareTable(std::string_view tableStream);
  // The same for a table, serialised straight into the compressor: its table stream is
  // never whole in memory.
  static TPreparedTable PrepareTable(const TMatrix& table);
  // The same, dropping the table's rows column by column as they go in (TMatrix::
  // SaveToStreamAndClear), for a writer that has no further use for them.
  static TPreparedTable PrepareTableAndClear(TMatrix& table);
  void PutPreparedTable(const std::string& name, const TPreparedTable& table, int64_t rowCount);
  // The DataSize word of block index (-1 when the block is too short to hold one).
  int64_t BlockDataSize(int index);

protected:
  enum class Kind { Small, PM };
  TFileDB(Kind kind);
  TFileDB(Kind kind, const std::string& fileName);
  TFileDB(Kind kind, TMemoryStream& stream);

private:
  // Opened from a file for GetStreamedFromFile: the image holds the head only, and blocks
  // are read from the file.
  struct THeadOnly {};
  TFileDB(Kind kind, const std::string& fileName, THeadOnly);
  int64_t ImageSize() const;  // of the whole image, read or not
  // The first bytes of a block (up to a file block's 264-byte header; fewer when the block
  // is shorter); empty when the directory puts it outside the image.
  std::string_view BlockHead(int index);
  // Where a table block's zlib stream starts within the block, and its claimed size; false
  // when the block is no table block. Head: BlockHead's bytes.
  bool TableBlockFrame(std::string_view head, int64_t blockSize, size_t& zAt, int32_t& dataSize) const;
  // The zlib stream and claimed size of a table block; false when it is none.
  bool TableBlockData(int index, std::string_view& z, int32_t& dataSize);
  bool ExpandBlock(int index, std::string_view& out);  // valid until the next expansion on this thread
  void NewImage();
  void OpenStream();  // the stream constructor: upgrade (large head), validate, load names
  bool UpgradeSmallHead();  // true when it rewrote the head
  void CheckDirectory() const;
  std::string_view Block(int index);  // bounds-checked view of a block; empty when damaged
  std::string PrepareName(const std::string& name) const;  // cut, trimmed, UTF-8
  void CheckRoom(const std::string& name, int64_t blockSize);
  void AppendEntry(int64_t offset, int64_t size, const std::string& name);
  int64_t AppendPosition();

  Kind kind_;
  size_t headSize_;
  int maxTables_;
  bool ownsStream_ = false;
  std::vector<std::string> names_;
  std::unique_ptr<TMemoryStream> owned_;
  TMemoryStream* stream_ = nullptr;
  TFileDBHead head_;
  std::unique_ptr<TFileStream> file_;  // a head-only image's file
  int64_t fileSize_ = 0;
  int64_t fileShift_ = 0;  // image offset - file offset (a small head grown on opening)
  std::string blockHead_;  // BlockHead's bytes of a head-only image
};

// The construction-project container: an 8,080-byte head with room for 1,000 blocks. It
// upgrades a file written with the small head when it opens it.
class TFileDB_PM : public TFileDB {
public:
  TFileDB_PM();
  explicit TFileDB_PM(const std::string& fileName);
  explicit TFileDB_PM(TMemoryStream& stream);
  // The Version field of this head is the layout marker; a value below it would make the
  // next open take the file for a small-head one, so it is refused.
  void SetVersion(int32_t version) override;
};

}  // namespace sharert
