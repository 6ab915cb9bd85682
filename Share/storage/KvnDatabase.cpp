#include "Share/storage/KvnDatabase.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "interfaces/uMatrix.h"

#ifdef SHARERT_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif
#ifdef SHARERT_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace sharert {
namespace {

constexpr int64_t kMaxContainer = INT32_MAX;
constexpr int32_t kHeadGrowth = int32_t(kFileDBHeadSizePM - kFileDBHeadSize);  // 6,032

void Put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char(uint8_t(v >> (8 * i)));
}
uint32_t Get32(const char* p) {
  auto b = [&](int i) { return uint32_t(uint8_t(p[i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

void PutShortString(char* p, size_t room, std::string_view s) {
  size_t n = std::min(s.size(), room);
  p[0] = char(uint8_t(n));
  std::memcpy(p + 1, s.data(), n);
}
std::string GetShortString(const char* p, size_t room) {
  size_t n = std::min<size_t>(uint8_t(p[0]), room);
  return std::string(p + 1, n);
}

// The self-inverse step that block names pass through on the way in and out; which step it
// is depends on the container's format version.
std::string NameStep(std::string_view bytes, uint32_t formatVersion) {
  return XorEncrypt(bytes, Xor_Key, formatVersion);
}

std::string& PasswordKeySetting() {
  static std::string key = kFileDBDefaultPasswordKey;
  return key;
}

[[noreturn]] void Invalid(const std::string& why) {
  MsgOut(std::string("TFileDB: ") + why);
  throw Exception(kFileDBInvalidFormat);
}

bool& FastCodecSetting() {
  static bool on = true;
  return on;
}

struct Compressed {
  std::unique_ptr<char[]> bytes;  // not zero-filled: only what the codec wrote is used
  size_t size = 0;
};

// zlib stream (RFC 1950) at level 1, the level the format names. With the fast codec on and
// ISA-L built in, igzip's level 1 writes it (several times faster, a slightly larger but
// standard stream that any zlib reads); otherwise zlib itself does, byte for byte as ever.
Compressed Compress(std::string_view data) {
  Compressed c;
#ifdef SHARERT_HAVE_ISAL
  if (FastCodecSetting() && data.size() <= 0x7FFF0000u) {
    thread_local std::vector<uint8_t> level(ISAL_DEF_LVL1_DEFAULT);
    size_t room = data.size() + data.size() / 16 + 4096;
    c.bytes.reset(new char[room]);
    isal_zstream zs;
    isal_deflate_stateless_init(&zs);
    zs.level = 1;
    zs.level_buf = level.data();
    zs.level_buf_size = uint32_t(level.size());
    zs.gzip_flag = IGZIP_ZLIB;
    zs.end_of_stream = 1;
    zs.flush = NO_FLUSH;
    zs.next_in = (uint8_t*)data.data();
    zs.avail_in = uint32_t(data.size());
    zs.next_out = (uint8_t*)c.bytes.get();
    zs.avail_out = uint32_t(room);
    if (isal_deflate_stateless(&zs) == COMP_OK) {
      c.size = zs.total_out;
      return c;
    }
    // No room (data that doesn't compress): zlib below knows its bound exactly.
  }
#endif
  z_stream zs{};
  if (deflateInit(&zs, Z_BEST_SPEED) != Z_OK) throw Exception("zlib compression could not start");
  size_t room = deflateBound(&zs, uLong(data.size()));
  c.bytes.reset(new char[room]);
  zs.next_in = (Bytef*)data.data();
  zs.avail_in = uInt(data.size());
  zs.next_out = (Bytef*)c.bytes.get();
  zs.avail_out = uInt(room);
  int rc = deflate(&zs, Z_FINISH);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw Exception("zlib compression failed");
  c.size = zs.total_out;
  return c;
}

// A write-only stream that compresses what it is given into one zlib stream at level 1, with
// the same codec choice as Compress, so that a table goes into its block without its whole
// table stream ever being in memory. Position is the count of bytes taken so far.
class TDeflateWriter : public TStream {
public:
  explicit TDeflateWriter(size_t expectedOut) {
    cap_ = expectedOut + 65536;
    buf_.reset(new char[cap_]);
    stage_.reserve(kStage);
#ifdef SHARERT_HAVE_ISAL
    if (FastCodecSetting()) {
      isal_ = std::make_unique<isal_zstream>();
      level_.reset(new uint8_t[ISAL_DEF_LVL1_DEFAULT]);
      isal_deflate_init(isal_.get());
      isal_->level = 1;
      isal_->level_buf = level_.get();
      isal_->level_buf_size = ISAL_DEF_LVL1_DEFAULT;
      isal_->gzip_flag = IGZIP_ZLIB;
      isal_->flush = NO_FLUSH;
      return;
    }
#endif
    if (deflateInit(&zs_, Z_BEST_SPEED) != Z_OK) throw Exception("zlib compression could not start");
    zlibOpen_ = true;
  }
  ~TDeflateWriter() override {
    if (zlibOpen_) deflateEnd(&zs_);
  }
  TDeflateWriter(const TDeflateWriter&) = delete;
  TDeflateWriter& operator=(const TDeflateWriter&) = delete;

  size_t Read(void*, size_t) override { throw EStreamError("Stream read error"); }
  void SetSize(int64_t) override { throw EStreamError("Stream write error"); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int64_t at = int64_t(taken_ + stage_.size());
    if (origin == SeekOrigin::Begin ? offset != at : offset != 0) throw EStreamError("Stream seek error");
    return at;
  }
  size_t Write(const void* buf, size_t count) override {
    const auto* p = static_cast<const uint8_t*>(buf);
    for (size_t left = count; left;) {
      if (stage_.empty() && left >= kStage) {  // large pieces go to the codec as they are
        Feed(p, left, false);
        break;
      }
      size_t n = std::min(left, kStage - stage_.size());
      stage_.insert(stage_.end(), p, p + n);
      p += n;
      left -= n;
      if (stage_.size() == kStage) FlushStage(false);
    }
    return count;
  }
  // Ends the zlib stream; the result holds it, RawSize the bytes taken.
  TFileDB::TPreparedTable Finish() {
    FlushStage(true);
    TFileDB::TPreparedTable t;
    t.RawSize = int64_t(taken_);
    t.Size = used_;
    t.Bytes = std::move(buf_);
    return t;
  }

private:
  static constexpr size_t kStage = size_t(256) << 10;

  void FlushStage(bool last) {
    Feed(stage_.data(), stage_.size(), last);
    stage_.clear();
  }
  // Room for at least n more output bytes after those written (not zero-filled: only what
  // the codec writes is kept).
  uint8_t* Room(size_t n, size_t& room) {
    if (cap_ - used_ < n) {
      size_t cap = std::max(cap_ * 2, used_ + n);
      std::unique_ptr<char[]> b(new char[cap]);
      std::memcpy(b.get(), buf_.get(), used_);
      buf_ = std::move(b);
      cap_ = cap;
    }
    room = cap_ - used_;
    return reinterpret_cast<uint8_t*>(buf_.get()) + used_;
  }
  void Feed(const uint8_t* p, size_t n, bool last) {
    taken_ += n;
    if (taken_ > uint64_t(kMaxContainer)) throw Exception(kFileDBTooLarge);
#ifdef SHARERT_HAVE_ISAL
    if (isal_) {
      isal_->next_in = const_cast<uint8_t*>(p);
      isal_->avail_in = uint32_t(n);
      isal_->end_of_stream = last ? 1 : 0;
      for (;;) {
        size_t room;
        uint8_t* o = Room(65536, room);
        isal_->next_out = o;
        isal_->avail_out = uint32_t(std::min<size_t>(room, UINT32_MAX));
        if (isal_deflate(isal_.get()) != COMP_OK) throw Exception("compression failed");
        used_ += size_t(isal_->next_out - o);
        if (last ? isal_->internal_state.state == ZSTATE_END : isal_->avail_in == 0) return;
      }
    }
#endif
    zs_.next_in = const_cast<Bytef*>(p);
    zs_.avail_in = uInt(n);
    for (;;) {
      size_t room;
      uint8_t* o = Room(65536, room);
      zs_.next_out = o;
      zs_.avail_out = uInt(std::min<size_t>(room, UINT32_MAX));
      int rc = deflate(&zs_, last ? Z_FINISH : Z_NO_FLUSH);
      used_ += size_t(zs_.next_out - o);
      if (rc == Z_STREAM_ERROR) throw Exception("zlib compression failed");
      if (last ? rc == Z_STREAM_END : zs_.avail_in == 0) return;
    }
  }

  std::unique_ptr<char[]> buf_;
  size_t cap_ = 0, used_ = 0;
  std::vector<uint8_t> stage_;
  uint64_t taken_ = 0;
  z_stream zs_{};
  bool zlibOpen_ = false;
#ifdef SHARERT_HAVE_ISAL
  std::unique_ptr<isal_zstream> isal_;
  std::unique_ptr<uint8_t[]> level_;
#endif
};

// A read-only stream of the expanded bytes of one zlib stream that claims `size` bytes: each
// read expands straight into the caller's buffer, so that a table is read from a block
// without the block's whole expansion in memory. Damage shows as a short read; Finish tells
// whether exactly `size` bytes came out and the zlib stream ended there, checksum and all.
class TInflateReader : public TStream {
public:
  TInflateReader(std::string_view z, int64_t size) : size_(size) {
#ifdef SHARERT_HAVE_ISAL
    if (FastCodecSetting()) {
      isal_ = std::make_unique<inflate_state>();
      isal_inflate_init(isal_.get());
      isal_->crc_flag = ISAL_ZLIB;
      isal_->next_in = (uint8_t*)z.data();
      isal_->avail_in = uint32_t(std::min<size_t>(z.size(), UINT32_MAX));
      return;
    }
#endif
    zs_.next_in = (Bytef*)z.data();
    zs_.avail_in = uInt(std::min<size_t>(z.size(), UINT32_MAX));
    if (inflateInit(&zs_) != Z_OK) throw Exception("zlib expansion could not start");
    zlibOpen_ = true;
  }
  // The zlib stream of zSize bytes read from Source (at its position) as it is needed, a
  // chunk at a time.
  TInflateReader(TStream& Source, int64_t zSize, int64_t size) : TInflateReader(std::string_view(), size) {
    src_ = &Source;
    srcLeft_ = zSize;
    chunk_.reset(new uint8_t[kChunk]);
  }
  ~TInflateReader() override {
    if (zlibOpen_) inflateEnd(&zs_);
  }
  TInflateReader(const TInflateReader&) = delete;
  TInflateReader& operator=(const TInflateReader&) = delete;

  size_t Write(const void*, size_t) override { throw EStreamError("Stream write error"); }
  void SetSize(int64_t) override { throw EStreamError("Stream write error"); }
  int64_t GetSize() override { return size_; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int64_t at = origin == SeekOrigin::Begin ? offset : (origin == SeekOrigin::Current ? got_ : size_) + offset;
    if (at != got_) throw EStreamError("Stream seek error");  // forward only, and only to here
    return got_;
  }
  size_t Read(void* buf, size_t count) override {
    count = size_t(std::min<int64_t>(int64_t(count), size_ - got_));
    size_t n = Expand(static_cast<uint8_t*>(buf), count);
    got_ += int64_t(n);
    return n;
  }
  bool Finish() {
    uint8_t rest[4096];
    while (!failed_ && got_ < size_)
      if (Read(rest, sizeof rest) == 0) return false;
    return !failed_ && got_ == size_ && EndsHere();
  }

private:
  static constexpr size_t kChunk = size_t(1) << 20;

  // With a source: the next chunk, once the codec has taken all it had. A source that ends
  // early leaves the stream short, which Finish reports.
  void Refill() {
    if (!src_ || srcLeft_ == 0) return;
#ifdef SHARERT_HAVE_ISAL
    if (isal_ ? isal_->avail_in > 0 : zs_.avail_in > 0) return;
#else
    if (zs_.avail_in > 0) return;
#endif
    const size_t got = src_->Read(chunk_.get(), size_t(std::min<int64_t>(srcLeft_, int64_t(kChunk))));
    srcLeft_ = got == 0 ? 0 : srcLeft_ - int64_t(got);
#ifdef SHARERT_HAVE_ISAL
    if (isal_) {
      isal_->next_in = chunk_.get();
      isal_->avail_in = uint32_t(got);
      return;
    }
#endif
    zs_.next_in = chunk_.get();
    zs_.avail_in = uInt(got);
  }

  // Up to count (> 0) bytes into out; fewer when the stream ends or is damaged.
  size_t Expand(uint8_t* out, size_t count) {
    if (failed_ || ended_ || count == 0) return 0;
#ifdef SHARERT_HAVE_ISAL
    if (isal_) {
      isal_->next_out = out;
      isal_->avail_out = uint32_t(count);
      while (isal_->avail_out > 0) {
        Refill();
        uint32_t out0 = isal_->avail_out, in0 = isal_->avail_in;
        if (isal_inflate(isal_.get()) != ISAL_DECOMP_OK) failed_ = true;
        else if (isal_->block_state == ISAL_BLOCK_FINISH) ended_ = true;
        if (failed_ || ended_ || (isal_->avail_out == out0 && isal_->avail_in == in0)) break;
      }
      return count - isal_->avail_out;
    }
#endif
    zs_.next_out = out;
    zs_.avail_out = uInt(count);
    while (zs_.avail_out > 0) {
      Refill();
      int rc = inflate(&zs_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) ended_ = true;
      else if (rc != Z_OK && rc != Z_BUF_ERROR) failed_ = true;
      if (rc != Z_OK) break;  // the end, damage, or no input left
    }
    return count - zs_.avail_out;
  }

  // After the claimed bytes: the stream must end there (its checksum checked on the way).
  bool EndsHere() {
    if (ended_) return true;
    uint8_t probe;
    return Expand(&probe, 1) == 0 && ended_ && !failed_;
  }

  int64_t size_, got_ = 0;
  bool failed_ = false, ended_ = false;
  TStream* src_ = nullptr;  // none: the whole stream was given at once
  int64_t srcLeft_ = 0;
  std::unique_ptr<uint8_t[]> chunk_;
  z_stream zs_{};
  bool zlibOpen_ = false;
#ifdef SHARERT_HAVE_ISAL
  std::unique_ptr<inflate_state> isal_;
#endif
};

// Scratch buffers reused by Put and Get on one thread. For a large table the fresh pages of a
// new buffer and its regrowth cost more than the codec; a buffer is kept for the next call
// only up to kScratchKeep bytes.
constexpr size_t kScratchKeep = size_t(64) << 20;

struct Scratch {
  std::unique_ptr<char[]> p;
  size_t cap = 0;
  char* Room(size_t n) {
    if (n > cap) {
      p.reset();
      cap = 0;
      p.reset(new char[n]);
      cap = n;
      if (n >= kHugePagesFrom) platform::AdviseHugePages(p.get(), n);
    }
    return p.get();
  }
  void Trim() {
    if (cap > kScratchKeep) {
      p.reset();
      cap = 0;
    }
  }
};

Scratch& ExpandScratch() {
  thread_local Scratch s;
  return s;
}

// Deflate cannot expand data by more than 1032:1 (plus the zlib frame): a size beyond that
// from zSize compressed bytes is damage.
bool BeyondDeflate(int64_t size, int64_t zSize) { return size > zSize * 1032 + 1024; }

// The table of an expanding stream; none when the stream does not end exactly where its size
// says, checksum included.
std::unique_ptr<TMatrix> WholeTable(TInflateReader& s) {
  auto m = std::make_unique<TMatrix>();
  m->LoadFromStream(s);
  if (!s.Finish()) return nullptr;
  return m;
}

// Expands one zlib stream that must give exactly `expected` bytes into out (holding
// `expected` bytes on success). Deflate cannot expand data by more than 1032:1, so a larger
// claim is refused at once; below that, the zlib path grows its buffer with what the data
// really yields, and the one-shot path (libdeflate) is taken only for claims within a
// ratio that real tables reach, so a damaged size word cannot make either allocate much.
bool Expand(std::string_view z, int64_t expected, Scratch& out) {
  if (expected < 0 || BeyondDeflate(expected, int64_t(z.size()))) return false;
#ifdef SHARERT_HAVE_LIBDEFLATE
  if (FastCodecSetting() && expected <= int64_t(z.size()) * 64 + (1 << 20)) {
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (d) {
      char* dst;
      try {
        dst = out.Room(size_t(expected) + 1);
      } catch (const std::bad_alloc&) {
        return false;
      }
      size_t in = 0, got = 0;
      libdeflate_result r =
          libdeflate_zlib_decompress_ex(d.get(), z.data(), z.size(), dst, size_t(expected), &in, &got);
      return r == LIBDEFLATE_SUCCESS && int64_t(got) == expected;
    }
  }
#endif
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = (Bytef*)z.data();
  zs.avail_in = uInt(z.size());
  std::string buf;
  int rc = Z_OK;
  size_t have = 0;
  try {
    buf.resize(size_t(std::min<int64_t>(expected, int64_t(z.size()) * 8 + 65536)));
    for (;;) {
      if (have == buf.size()) {
        if (int64_t(have) >= expected) {
          // Room is exactly the stated size; anything more than the end marker is damage.
          unsigned char probe;
          zs.next_out = &probe;
          zs.avail_out = 1;
          rc = inflate(&zs, Z_FINISH);
          if (!(rc == Z_STREAM_END && zs.avail_out == 1)) rc = Z_DATA_ERROR;
          break;
        }
        buf.resize(size_t(std::min<int64_t>(expected, int64_t(buf.size()) * 2)));
      }
      zs.next_out = (Bytef*)buf.data() + have;
      zs.avail_out = uInt(buf.size() - have);
      rc = inflate(&zs, Z_NO_FLUSH);
      have = buf.size() - zs.avail_out;
      if (rc != Z_OK) break;  // the end, damage, or Z_BUF_ERROR: input ran out before the end
    }
    if (rc == Z_STREAM_END && int64_t(have) != expected) rc = Z_DATA_ERROR;
    if (rc == Z_STREAM_END) std::memcpy(out.Room(have + 1), buf.data(), have);
  } catch (const std::bad_alloc&) {
    rc = Z_MEM_ERROR;
  }
  inflateEnd(&zs);
  return rc == Z_STREAM_END;
}

// The first two bytes of a zlib stream (RFC 1950): deflate, a window of at most 32 KiB, no
// preset dictionary, and the check bits.
bool ZlibHeader(std::string_view z) {
  if (z.size() < 2) return false;
  unsigned cmf = uint8_t(z[0]), flg = uint8_t(z[1]);
  return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && !(flg & 0x20) && (cmf * 256 + flg) % 31 == 0;
}

// What keeps a block (magic checked) from being a file block; empty when nothing does.
// b: the block, or its first bytes (at least the 264 of a file block's header, when it has
// them); blockSize: the whole block's.
std::string FileFormProblem(std::string_view b, int64_t blockSize) {
  if (blockSize < int64_t(kFileDBFileBlockHead) || b.size() < kFileDBFileBlockHead)
    return "shorter than a file block's 264-byte header";
  int64_t dataSize = int32_t(Get32(b.data() + 4));
  if (blockSize != int64_t(kFileDBFileBlockHead) + dataSize) return "its size is not 264 + DataSize";
  for (size_t i = kFileDBTableBlockHead + uint8_t(b[8]); i < kFileDBFileBlockHead; ++i)
    if (b[i]) return "bytes after the name are not zero";
  return {};
}

// What keeps a block (magic checked) from being a table block; empty when nothing does.
std::string TableFormProblem(std::string_view b, bool expand = true) {
  size_t len = uint8_t(b[8]);
  if (kFileDBTableBlockHead + len > b.size()) return "the name runs past the block";
  int64_t dataSize = int32_t(Get32(b.data() + 4));
  std::string_view z = b.substr(kFileDBTableBlockHead + len);
  if (dataSize == 0 && z.empty()) return {};
  if (dataSize < 1) return "DataSize " + std::to_string(dataSize);
  if (!ZlibHeader(z)) return "no zlib stream after the name";
  if (!expand) return {};
  Scratch& scratch = ExpandScratch();
  bool ok = Expand(z, dataSize, scratch);
  scratch.Trim();
  return ok ? std::string() : "the data does not expand to DataSize bytes";
}

}  // namespace

const std::string& FileDBPasswordKey() { return PasswordKeySetting(); }

bool FileDBFastCodec() { return FastCodecSetting(); }
void SetFileDBFastCodec(bool on) { FastCodecSetting() = on; }

void SetFileDBPasswordKey(std::string key) {
  PasswordKeySetting() = key.empty() ? std::string(kFileDBDefaultPasswordKey) : std::move(key);
}

std::string ScramblePassword(std::string_view bytes, std::string_view key) {
  std::string r(bytes);
  if (key.empty()) return r;
  for (size_t i = 0; i < r.size(); ++i) r[i] = char(uint8_t(r[i]) ^ uint8_t(key[i % key.size()]));
  return r;
}

// ---- head record ----

size_t TFileDBHead::Size() const { return 76 + Entries.size() * 8 + 4; }

std::string TFileDBHead::Encode() const {
  std::string b(Size(), '\0');
  PutShortString(&b[0], 31, Title);
  Put32(&b[32], Magic);
  Put32(&b[36], FormatVersion);
  Put32(&b[40], uint32_t(Version));
  PutShortString(&b[44], 11, Ident);
  PutShortString(&b[56], 15, Password);
  Put32(&b[72], uint32_t(TableCount));
  for (size_t i = 0; i < Entries.size(); ++i) {
    Put32(&b[76 + 8 * i], uint32_t(Entries[i].Offset));
    Put32(&b[80 + 8 * i], uint32_t(Entries[i].Size));
  }
  Put32(&b[b.size() - 4], uint32_t(RecordCount));
  return b;
}

TFileDBHead TFileDBHead::Decode(std::string_view bytes, size_t entryCount) {
  TFileDBHead h;
  h.Entries.resize(entryCount);
  if (bytes.size() < h.Size()) throw Exception(kFileDBInvalidFormat);
  const char* b = bytes.data();
  h.Title = GetShortString(b, 31);
  h.Magic = Get32(b + 32);
  h.FormatVersion = Get32(b + 36);
  h.Version = int32_t(Get32(b + 40));
  h.Ident = GetShortString(b + 44, 11);
  h.Password = GetShortString(b + 56, 15);
  h.TableCount = int32_t(Get32(b + 72));
  for (size_t i = 0; i < entryCount; ++i) {
    h.Entries[i].Offset = int32_t(Get32(b + 76 + 8 * i));
    h.Entries[i].Size = int32_t(Get32(b + 80 + 8 * i));
  }
  h.RecordCount = int32_t(Get32(b + h.Size() - 4));
  return h;
}

bool TFileDBHead::LooksValid() const {
  return Magic == kFileDBMagic && UpperCase(Title).find(UpperCase(kFileDBTitle)) != std::string::npos;
}

// ---- construction ----

TFileDB::TFileDB() : TFileDB(Kind::Small) {}
TFileDB::TFileDB(const std::string& fileName) : TFileDB(Kind::Small, fileName) {}
TFileDB::TFileDB(TMemoryStream& stream) : TFileDB(Kind::Small, stream) {}

TFileDB::TFileDB(Kind kind)
    : kind_(kind),
      headSize_(kind == Kind::PM ? kFileDBHeadSizePM : kFileDBHeadSize),
      maxTables_(kind == Kind::PM ? kFileDBMaxTablesPM : kFileDBMaxTables) {
  owned_ = std::make_unique<TMemoryStream>();
  stream_ = owned_.get();
  NewImage();
  OpenStream();
  ownsStream_ = true;
}

namespace {
// A container file is a regular file or none yet; anything else is refused.
platform::PathKind ContainerPathKind(const std::string& fileName) {
  platform::PathKind what = platform::GetPathKind(fileName);
  if (what != platform::PathKind::None && what != platform::PathKind::File)
    throw EStreamError("Cannot open file \"" + fileName + "\". not a regular file");
  return what;
}
}  // namespace

TFileDB::TFileDB(Kind kind, const std::string& fileName)
    : kind_(kind),
      headSize_(kind == Kind::PM ? kFileDBHeadSizePM : kFileDBHeadSize),
      maxTables_(kind == Kind::PM ? kFileDBMaxTablesPM : kFileDBMaxTables) {
  owned_ = std::make_unique<TMemoryStream>();
  stream_ = owned_.get();
  if (ContainerPathKind(fileName) == platform::PathKind::File) {
    std::error_code ec;
    auto size = std::filesystem::file_size(fileName, ec);
    if (!ec && size > uintmax_t(kMaxContainer)) throw Exception(kFileDBTooLarge);
    stream_->LoadFromFile(fileName);
  } else {
    NewImage();
  }
  OpenStream();
  ownsStream_ = true;
}

TFileDB::TFileDB(Kind kind, const std::string& fileName, THeadOnly)
    : kind_(kind),
      headSize_(kind == Kind::PM ? kFileDBHeadSizePM : kFileDBHeadSize),
      maxTables_(kind == Kind::PM ? kFileDBMaxTablesPM : kFileDBMaxTables) {
  owned_ = std::make_unique<TMemoryStream>();
  stream_ = owned_.get();
  ContainerPathKind(fileName);
  file_ = std::make_unique<TFileStream>(fileName, FileMode::OpenRead);
  fileSize_ = file_->GetSize();
  if (fileSize_ > kMaxContainer) throw Exception(kFileDBTooLarge);
  std::string head(size_t(std::min<int64_t>(fileSize_, int64_t(headSize_))), '\0');
  file_->ReadBuffer(head.data(), head.size());
  *stream_ = TMemoryStream(std::move(head));
  OpenStream();
}

TFileDB::TFileDB(Kind kind, TMemoryStream& stream)
    : kind_(kind),
      headSize_(kind == Kind::PM ? kFileDBHeadSizePM : kFileDBHeadSize),
      maxTables_(kind == Kind::PM ? kFileDBMaxTablesPM : kFileDBMaxTables),
      stream_(&stream) {
  OpenStream();
}

TFileDB::~TFileDB() = default;

void TFileDB::NewImage() {
  InitFileHead(head_);
  stream_->SetSize(0);
  stream_->SetPosition(0);
  std::string b = head_.Encode();
  stream_->WriteBuffer(b.data(), b.size());
}

void TFileDB::InitFileHead(TFileDBHead& head) const {
  head = TFileDBHead();
  head.Entries.assign(size_t(maxTables_), TFileDBEntry());
  head.FormatVersion = Use_Xor ? 2 : 1;
  char title[64];
  std::snprintf(title, sizeof title, "%s V%u.%u", kFileDBTitle, unsigned(head.FormatVersion & 0xFFFF),
                unsigned(head.FormatVersion >> 16));
  head.Title = std::string(title).substr(0, 31);
  head.Magic = kFileDBMagic;
  if (kind_ == Kind::PM) head.Version = kFileDBPMVersion;
}

int64_t TFileDB::ImageSize() const { return file_ ? fileSize_ + fileShift_ : stream_->GetSize(); }

void TFileDB::OpenStream() {
  ownsStream_ = false;
  if (ImageSize() > kMaxContainer) throw Exception(kFileDBTooLarge);
  if (kind_ == Kind::PM && UpgradeSmallHead() && file_) fileShift_ = kHeadGrowth;
  const std::string& data = stream_->Data();
  if (data.size() < headSize_) Invalid("shorter than its head");
  head_ = TFileDBHead::Decode(data, size_t(maxTables_));
  if (kind_ == Kind::PM) head_.Version = kFileDBPMVersion;
  if (!head_.LooksValid()) Invalid("title or magic wrong");
  CheckDirectory();
  LoadTables();
}

bool TFileDB::UpgradeSmallHead() {
  const std::string& data = stream_->Data();
  std::string big(kFileDBHeadSizePM, '\0');
  std::memcpy(big.data(), data.data(), std::min(data.size(), big.size()));
  if (int32_t(Get32(big.data() + 40)) >= kFileDBPMVersion) return false;
  // Only a real small-head container is rewritten; anything else is left as it is and
  // refused by the validation that follows.
  if (data.size() < kFileDBHeadSize) return false;
  TFileDBHead small = TFileDBHead::Decode(data, size_t(kFileDBMaxTables));
  if (!small.LooksValid()) return false;
  if (small.TableCount < 0 || small.TableCount > kFileDBMaxTables) Invalid("table count out of range");
  if (ImageSize() + kHeadGrowth > kMaxContainer) throw Exception(kFileDBTooLarge);
  TFileDBHead pm;
  InitFileHead(pm);
  pm.Title = small.Title;
  pm.Magic = small.Magic;
  pm.FormatVersion = small.FormatVersion;
  pm.Ident = small.Ident;
  pm.Password = small.Password;
  pm.TableCount = small.TableCount;
  for (int i = 0; i < kFileDBMaxTables; ++i) {
    pm.Entries[size_t(i)].Offset = int32_t(uint32_t(small.Entries[size_t(i)].Offset) + uint32_t(kHeadGrowth));
    pm.Entries[size_t(i)].Size = small.Entries[size_t(i)].Size;
  }
  pm.RecordCount = small.RecordCount;
  pm.Version = kFileDBPMVersion;
  std::string image = pm.Encode();
  image.append(data, kFileDBHeadSize, std::string::npos);
  *stream_ = TMemoryStream(std::move(image));
  return true;
}

void TFileDB::CheckDirectory() const {
  if (head_.TableCount < 0 || head_.TableCount > maxTables_) Invalid("table count out of range");
  int64_t size = ImageSize();
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (int i = 0; i < head_.TableCount; ++i) {
    int64_t o = head_.Entries[size_t(i)].Offset, l = head_.Entries[size_t(i)].Size;
    if (o < int64_t(headSize_) || l < int64_t(kFileDBTableBlockHead) || o + l > size)
      Invalid("block " + std::to_string(i) + " lies outside the file");
    spans.emplace_back(o, l);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i - 1].first + spans[i - 1].second > spans[i].first) Invalid("blocks overlap");
}

void TFileDB::LoadTables() {
  names_.clear();
  for (int i = 0; i < head_.TableCount; ++i) {
    std::string_view b = BlockHead(i);
    if (b.size() < kFileDBTableBlockHead) Invalid("block " + std::to_string(i) + " lies outside the file");
    size_t len = uint8_t(b[8]);
    if (int64_t(kFileDBTableBlockHead + len) > head_.Entries[size_t(i)].Size)
      Invalid("name of block " + std::to_string(i) + " runs past it");
    names_.push_back(Trim(GbkToUtf8(NameStep(b.substr(9, len), head_.FormatVersion))));
  }
}

// ---- names and lookups ----

std::string TFileDB::PrepareName(const std::string& name) const {
  std::string n = Trim(CutToGbkBytes(name, 255));
  Utf8ToGbk(n);  // refuses a name that has no GBK form before anything changes
  return n;
}

int TFileDB::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], name)) return int(i);
  return -1;
}

std::string TFileDB::GetTableName(int index) const {
  if (index < 0 || index >= int(names_.size())) return {};
  return names_[size_t(index)];
}

std::string_view TFileDB::BlockHead(int index) {
  if (index < 0 || index >= head_.TableCount) return {};
  int64_t o = head_.Entries[size_t(index)].Offset, l = head_.Entries[size_t(index)].Size;
  if (o < 0 || l < 0 || o + l > ImageSize()) return {};
  const size_t n = size_t(std::min<int64_t>(l, int64_t(kFileDBFileBlockHead)));
  if (!file_) return std::string_view(stream_->Data()).substr(size_t(o), n);
  blockHead_.resize(n);
  file_->SetPosition(o - fileShift_);
  file_->ReadBuffer(blockHead_.data(), n);
  return blockHead_;
}

std::string_view TFileDB::Block(int index) {
  if (file_) return {};  // a head-only image has no blocks in memory
  if (index < 0 || index >= head_.TableCount) return {};
  const std::string& data = stream_->Data();
  int64_t o = head_.Entries[size_t(index)].Offset, l = head_.Entries[size_t(index)].Size;
  if (o < 0 || l < 0 || o + l > int64_t(data.size())) return {};
  return std::string_view(data).substr(size_t(o), size_t(l));
}

int64_t TFileDB::BlockDataSize(int index) {
  std::string_view b = Block(index);
  if (b.size() < 8) return -1;
  return int32_t(Get32(b.data() + 4));
}

// ---- head fields ----

void TFileDB::WriteFileHead() {
  std::string b = head_.Encode();
  if (stream_->GetSize() < int64_t(b.size())) stream_->SetSize(int64_t(b.size()));
  std::memcpy(stream_->Memory(), b.data(), b.size());
}

void TFileDB::SetIdent(const std::string& ident) {
  head_.Ident = Utf8ToGbk(CutToGbkBytes(ident, 11));
  WriteFileHead();
}

std::string TFileDB::GetIdent() const { return GbkToUtf8(head_.Ident); }

void TFileDB::SetPassword(const std::string& password) {
  head_.Password = ScramblePassword(Utf8ToGbk(CutToGbkBytes(password, 15)), FileDBPasswordKey());
  WriteFileHead();
}

std::string TFileDB::GetPassword() const { return GbkToUtf8(ScramblePassword(head_.Password, FileDBPasswordKey())); }

void TFileDB::SetVersion(int32_t version) {
  head_.Version = version;
  WriteFileHead();
}

void TFileDB::SaveToFile(const std::string& fileName) { WriteFileAtomic(fileName, stream_->Data()); }

// ---- blocks ----

int64_t TFileDB::AppendPosition() {
  int64_t p = stream_->GetSize();
  if (p < int64_t(headSize_)) {
    stream_->SetSize(int64_t(headSize_));
    p = int64_t(headSize_);
  }
  return p;
}

void TFileDB::CheckRoom(const std::string& name, int64_t blockSize) {
  int64_t size = std::max<int64_t>(stream_->GetSize(), int64_t(headSize_));
  int i = IndexOf(name);
  if (i >= 0) size -= head_.Entries[size_t(i)].Size;
  if (size + blockSize > kMaxContainer) throw Exception(kFileDBTooLarge);
}

void TFileDB::AppendEntry(int64_t offset, int64_t size, const std::string& name) {
  head_.Entries[size_t(head_.TableCount)] = {int32_t(offset), int32_t(size)};
  head_.TableCount += 1;
  names_.push_back(name);
}

TFileDB::TPreparedTable TFileDB::PrepareTable(std::string_view tableStream) {
  if (int64_t(tableStream.size()) > kMaxContainer) throw Exception(kFileDBTooLarge);
  TPreparedTable t;
  t.RawSize = int64_t(tableStream.size());
  if (!tableStream.empty()) {
    Compressed z = Compress(tableStream);
    t.Bytes = std::move(z.bytes);
    t.Size = z.size;
  }
  return t;
}

namespace {
// Level 1 leaves about 3 bytes of a cell: room that is reserved but never written costs no
// memory.
size_t CompressedRoom(const TMatrix& table) { return size_t(table.GetCount()) * size_t(table.GetColumnCount()) * 3; }
}  // namespace

TFileDB::TPreparedTable TFileDB::PrepareTable(const TMatrix& table) {
  TDeflateWriter z(CompressedRoom(table));
  table.SaveToStream(z);
  return z.Finish();
}

TFileDB::TPreparedTable TFileDB::PrepareTableAndClear(TMatrix& table) {
  TDeflateWriter z(CompressedRoom(table));
  table.SaveToStreamAndClear(z);
  return z.Finish();
}

void TFileDB::PutTableStream(const std::string& rawName, std::string_view tableStream, int64_t rowCount) {
  PutPreparedTable(rawName, PrepareTable(tableStream), rowCount);
}

void TFileDB::PutPreparedTable(const std::string& rawName, const TPreparedTable& z, int64_t rowCount) {
  std::string name = PrepareName(rawName);
  std::string stored = NameStep(Utf8ToGbk(name), head_.FormatVersion);
  int64_t blockSize = int64_t(kFileDBTableBlockHead + stored.size() + z.Size);
  // With a 255-byte name a file block has no zero bytes after it to tell the two apart.
  if (stored.size() == 255 && blockSize == int64_t(kFileDBFileBlockHead) + z.RawSize)
    throw Exception("table \"" + name + "\" cannot be stored under a 255-byte name: its block would read as a stored file too");
  CheckRoom(name, blockSize);
  Delete(name);
  if (head_.TableCount >= maxTables_) throw Exception(kFileDBTooManyTables);
  int64_t p = AppendPosition();
  stream_->SetSize(p + blockSize);
  char* b = stream_->Memory() + p;
  Put32(b, kFileDBBlockMagic);
  Put32(b + 4, uint32_t(z.RawSize));
  b[8] = char(uint8_t(stored.size()));
  std::memcpy(b + 9, stored.data(), stored.size());
  if (z.Size) std::memcpy(b + 9 + stored.size(), z.Bytes.get(), z.Size);
  AppendEntry(p, blockSize, name);
  head_.RecordCount = int32_t(uint32_t(head_.RecordCount) + uint32_t(rowCount));
  WriteFileHead();
}

bool TFileDB::TableBlockFrame(std::string_view head, int64_t blockSize, size_t& zAt, int32_t& dataSize) const {
  if (head.size() < kFileDBTableBlockHead) return false;
  if (Get32(head.data()) != kFileDBBlockMagic) return false;
  dataSize = int32_t(Get32(head.data() + 4));
  if (dataSize < 1) return false;
  size_t len = uint8_t(head[8]);
  if (int64_t(kFileDBTableBlockHead + len) > blockSize) return false;
  // A block that fits the file form as well is damage, not a table (only a 255-byte name
  // leaves no zero bytes between the two forms).
  if (len == 255 && FileFormProblem(head, blockSize).empty()) return false;
  zAt = kFileDBTableBlockHead + len;
  return true;
}

bool TFileDB::TableBlockData(int index, std::string_view& z, int32_t& dataSize) {
  std::string_view b = Block(index);
  size_t at;
  if (!TableBlockFrame(b, int64_t(b.size()), at, dataSize)) return false;
  z = b.substr(at);
  return true;
}

bool TFileDB::ExpandBlock(int index, std::string_view& out) {
  out = {};
  std::string_view z;
  int32_t dataSize;
  if (!TableBlockData(index, z, dataSize)) return false;
  Scratch& scratch = ExpandScratch();
  if (!Expand(z, dataSize, scratch)) {
    scratch.Trim();
    return false;
  }
  out = std::string_view(scratch.p.get(), size_t(dataSize));
  return true;
}

bool TFileDB::GetTableStream(int index, std::string& out) {
  std::string_view v;
  bool ok = ExpandBlock(index, v);
  out.assign(v);
  ExpandScratch().Trim();
  return ok;
}

bool TFileDB::GetTableStream(const std::string& name, std::string& out) {
  int i = IndexOf(name);
  if (i < 0) {
    out.clear();
    return false;
  }
  return GetTableStream(i, out);
}

TMatrix& TFileDB::Put(const std::string& name, TMatrix& table) {
  PutPreparedTable(name, PrepareTable(table), table.GetCount());
  return table;
}

std::unique_ptr<TMatrix> TFileDB::Get(const std::string& name) {
  try {
    std::string_view bytes;
    int i = IndexOf(name);
    if (i < 0 || !ExpandBlock(i, bytes)) return nullptr;
    struct Trim {
      ~Trim() { ExpandScratch().Trim(); }
    } trim;
    auto m = std::make_unique<TMatrix>();
    TReadOnlyMemoryStream s(bytes);
    m->LoadFromStream(s);
    return m;
  } catch (const std::exception& e) {
    MsgOut(std::string("TFileDB.Get ") + name + ": " + e.what());
    return nullptr;
  }
}

std::unique_ptr<TMatrix> TFileDB::GetStreamed(const std::string& name) {
  try {
    std::string_view z;
    int32_t dataSize;
    int i = IndexOf(name);
    if (i < 0 || !TableBlockData(i, z, dataSize)) return nullptr;
    if (BeyondDeflate(dataSize, int64_t(z.size()))) return nullptr;
    TInflateReader s(z, dataSize);
    return WholeTable(s);
  } catch (const std::exception& e) {
    MsgOut(std::string("TFileDB.GetStreamed ") + name + ": " + e.what());
    return nullptr;
  }
}

std::unique_ptr<TMatrix> TFileDB::GetStreamedFromFile(const std::string& fileName, const std::string& name, bool pm) {
  TFileDB db(pm ? Kind::PM : Kind::Small, fileName, THeadOnly{});
  try {
    const int i = db.IndexOf(name);
    if (i < 0) return nullptr;
    const TFileDBEntry& e = db.head_.Entries[size_t(i)];
    size_t zAt;
    int32_t dataSize;
    if (!db.TableBlockFrame(db.BlockHead(i), e.Size, zAt, dataSize)) return nullptr;
    const int64_t zSize = int64_t(e.Size) - int64_t(zAt);
    if (BeyondDeflate(dataSize, zSize)) return nullptr;
    db.file_->SetPosition(int64_t(e.Offset) - db.fileShift_ + int64_t(zAt));
    TInflateReader s(*db.file_, zSize, dataSize);
    return WholeTable(s);
  } catch (const std::exception& e) {
    MsgOut(std::string("TFileDB.GetStreamedFromFile ") + name + ": " + e.what());
    return nullptr;
  }
}

bool TFileDB::PutFile(const std::string& rawName, TStream& data) {
  std::string name = PrepareName(rawName);
  std::string stored = NameStep(Utf8ToGbk(name), head_.FormatVersion);
  int64_t dataSize = data.GetSize();
  if (dataSize > kMaxContainer) throw Exception(kFileDBTooLarge);
  char head[kFileDBFileBlockHead] = {};
  Put32(head, kFileDBBlockMagic);
  Put32(head + 4, uint32_t(dataSize));
  PutShortString(head + 8, 255, stored);
  if (stored.size() == 255 && dataSize >= 2) {
    // No zero bytes follow a 255-byte name; data that is itself a table's zlib stream of
    // exactly its own length would make the block read as a table too.
    std::string block(head, sizeof head);
    data.SetPosition(0);
    block += data.ReadBytes(size_t(dataSize));
    if (TableFormProblem(block).empty())
      throw Exception("file \"" + name + "\" cannot be stored under a 255-byte name: its block would read as a table too");
  }
  CheckRoom(name, int64_t(kFileDBFileBlockHead) + dataSize);
  Delete(name);
  if (head_.TableCount >= maxTables_) throw Exception(kFileDBTooManyTables);
  data.SetPosition(0);
  int64_t p = AppendPosition();
  stream_->SetSize(p + int64_t(kFileDBFileBlockHead) + dataSize);
  char* b = stream_->Memory() + p;
  std::memcpy(b, head, sizeof head);
  try {
    data.ReadBuffer(b + kFileDBFileBlockHead, size_t(dataSize));
  } catch (...) {
    stream_->SetSize(p);
    throw;
  }
  AppendEntry(p, int64_t(kFileDBFileBlockHead) + dataSize, name);
  WriteFileHead();
  return true;
}

std::unique_ptr<TMemoryStream> TFileDB::GetFile(const std::string& name) {
  auto r = std::make_unique<TMemoryStream>();
  int i = IndexOf(name);
  if (i < 0) return r;
  std::string why;
  switch (BlockKind(i, &why)) {
    case TFileDBBlockKind::Table: throw Exception("block \"" + names_[size_t(i)] + "\" is a table, not a stored file");
    case TFileDBBlockKind::Damaged: throw Exception("block \"" + names_[size_t(i)] + "\" is damaged: " + why);
    case TFileDBBlockKind::File: break;
  }
  r->WriteBytes(Block(i).substr(kFileDBFileBlockHead));
  r->SetPosition(0);
  return r;
}

TFileDBBlockKind TFileDB::BlockKind(int index, std::string* reason, bool expand) {
  auto damaged = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return TFileDBBlockKind::Damaged;
  };
  std::string_view b = Block(index);
  if (b.size() < kFileDBTableBlockHead) return damaged("the block lies outside the file");
  if (Get32(b.data()) != kFileDBBlockMagic) return damaged("no block magic");
  std::string notFile = FileFormProblem(b, int64_t(b.size()));
  std::string notTable = TableFormProblem(b, expand);
  if (notFile.empty() && notTable.empty()) {
    // Only a 255-byte name allows both; without expanding, the table form is not proven.
    if (!expand) return TFileDBBlockKind::File;
    return damaged("it fits both the table and the file form");
  }
  if (!notFile.empty() && !notTable.empty())
    return damaged("neither a table (" + notTable + ") nor a file (" + notFile + ")");
  if (reason) reason->clear();
  return notTable.empty() ? TFileDBBlockKind::Table : TFileDBBlockKind::File;
}

std::vector<TFileDBDamage> TFileDB::DamagedBlocks() {
  std::vector<TFileDBDamage> out;
  for (int i = 0; i < GetCount(); ++i) {
    std::string why;
    if (BlockKind(i, &why) == TFileDBBlockKind::Damaged) out.push_back({i, GetTableName(i), why});
  }
  return out;
}

int64_t TFileDB::StoredRowCount(int index, std::string* reason) {
  auto damaged = [&](std::string why) -> int64_t {
    if (reason) *reason = std::move(why);
    return -1;
  };
  std::string_view b = Block(index);
  if (b.size() < kFileDBTableBlockHead) return damaged("the block lies outside the file");
  if (Get32(b.data()) != kFileDBBlockMagic) return damaged("no block magic");
  const size_t len = uint8_t(b[8]);
  if (kFileDBTableBlockHead + len > b.size()) return damaged("the name runs past the block");
  if (FileFormProblem(b, int64_t(b.size())).empty()) return damaged("a stored file, not a table");
  const int64_t dataSize = int32_t(Get32(b.data() + 4));
  std::string_view z = b.substr(kFileDBTableBlockHead + len);
  constexpr size_t kHead = 16;  // magic, version, flags, column count, row count
  if (dataSize < int64_t(kHead)) return damaged("DataSize " + std::to_string(dataSize));
  if (!ZlibHeader(z)) return damaged("no zlib stream after the name");
  unsigned char head[kHead];
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return damaged("out of memory");
  zs.next_in = (Bytef*)z.data();
  zs.avail_in = uInt(std::min<size_t>(z.size(), UINT_MAX));
  zs.next_out = head;
  zs.avail_out = kHead;
  int rc = Z_OK;
  while (zs.avail_out > 0 && rc == Z_OK) rc = inflate(&zs, Z_SYNC_FLUSH);
  const bool full = zs.avail_out == 0;
  inflateEnd(&zs);
  if (!full) return damaged("the data does not expand to a table head");
  uint16_t version, flags;
  uint32_t magic, columns, rows;
  std::memcpy(&magic, head, 4);
  std::memcpy(&version, head + 4, 2);
  std::memcpy(&flags, head + 6, 2);
  std::memcpy(&columns, head + 8, 4);
  std::memcpy(&rows, head + 12, 4);
  if (magic != TMatrix::kStreamMagic || version != 1 || flags != 0) return damaged("the data is no table stream");
  if (rows > uint32_t(INT32_MAX) || (columns == 0 && rows != 0)) return damaged("the table head states " + std::to_string(rows) + " rows");
  // Every column takes at least 13 bytes (directory entry and block size) and a bit a row (a
  // column of booleans): a count that the expanded size cannot hold is damage, not a table.
  if (rows > 0 && uint64_t(columns) * (13 + (uint64_t(rows) + 7) / 8) > uint64_t(dataSize) - kHead)
    return damaged("the table head states " + std::to_string(rows) + " rows, more than its " +
                   std::to_string(dataSize) + " bytes can hold");
  if (reason) reason->clear();
  return rows;
}

std::vector<TFileDBSpan> TFileDB::StrayBytes() const {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (int i = 0; i < head_.TableCount; ++i) spans.emplace_back(head_.Entries[size_t(i)].Offset, head_.Entries[size_t(i)].Size);
  std::sort(spans.begin(), spans.end());
  std::vector<TFileDBSpan> out;
  int64_t at = int64_t(headSize_);
  for (auto [o, l] : spans) {
    if (o > at) out.push_back({at, o - at});
    at = std::max(at, o + l);
  }
  int64_t size = stream_->GetSize();
  if (size > at) out.push_back({at, size - at});
  return out;
}

bool TFileDB::Delete(const std::string& name) {
  int i = IndexOf(name);
  if (i < 0) return false;
  int64_t o = head_.Entries[size_t(i)].Offset, l = head_.Entries[size_t(i)].Size;
  int64_t size = stream_->GetSize();
  if (o < int64_t(headSize_) || l < 0 || o + l > size) Invalid("block " + std::to_string(i) + " lies outside the file");
  int64_t tail = size - (o + l);
  if (tail > 0) std::memmove(stream_->Memory() + o, stream_->Memory() + o + l, size_t(tail));
  stream_->SetSize(size - l);
  names_.erase(names_.begin() + i);
  for (int k = i; k + 1 < head_.TableCount; ++k) head_.Entries[size_t(k)] = head_.Entries[size_t(k) + 1];
  head_.TableCount -= 1;
  head_.Entries[size_t(head_.TableCount)] = {};
  for (int k = 0; k < head_.TableCount; ++k)
    if (head_.Entries[size_t(k)].Offset > o) head_.Entries[size_t(k)].Offset -= int32_t(l);
  WriteFileHead();
  return true;
}

// ---- quick check of a file on disk ----

namespace {
// Reads the small head of a file on disk; false when it is missing, unreadable or too short.
bool ReadSmallHead(const std::string& fileName, TFileDBHead& head) {
  if (platform::GetPathKind(fileName) != platform::PathKind::File) return false;
  try {
    TFileStream f(fileName, FileMode::OpenRead);
    std::string b(kFileDBHeadSize, '\0');
    if (f.Read(b.data(), b.size()) != b.size()) return false;
    head = TFileDBHead::Decode(b, size_t(kFileDBMaxTables));
    return head.LooksValid();
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

bool TFileDB::IsFileDBValid(const std::string& fileName) {
  TFileDBHead h;
  return ReadSmallHead(fileName, h);
}

bool TFileDB::IsFileDBValid(const std::string& fileName, const std::string& ident) {
  TFileDBHead h;
  return ReadSmallHead(fileName, h) && SameText(Trim(GbkToUtf8(h.Ident)), Trim(ident));
}

// ---- the construction-project container ----

TFileDB_PM::TFileDB_PM() : TFileDB(Kind::PM) {}
TFileDB_PM::TFileDB_PM(const std::string& fileName) : TFileDB(Kind::PM, fileName) {}
TFileDB_PM::TFileDB_PM(TMemoryStream& stream) : TFileDB(Kind::PM, stream) {}

void TFileDB_PM::SetVersion(int32_t version) {
  if (version < kFileDBPMVersion)
    throw Exception("TFileDB_PM: the version field holds the layout marker 2014 and cannot go below it");
  TFileDB::SetVersion(version);
}

}  // namespace sharert
