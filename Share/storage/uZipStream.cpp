/*
 * Packs and unpacks data in three layouts: a whole-stream wrapper (4-byte magic, 4-byte length,
 * one zlib stream), a short-form record (marker byte, name-length byte, GBK name with a trailing
 * NUL, 4-byte length, zlib stream) and a long-form record (a header of fixed fields, the GBK name,
 * then stored or deflated data). Every multi-byte field is little-endian through Put16/Put32 and
 * Get16/Get32. DeflateWhole, InflateExact and CopyExact do the data work for all three layouts,
 * and each reports progress through a TCmpDecmp that turns byte counts into whole percents. The
 * record functions return failures as a ZipStatus through Guarded, while the wrapper and
 * NextStrmPos let exceptions through.
 */
#include "Share/storage/uZipStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "Share/platform/TextCodec.h"

namespace sharert {
namespace {

// Size of the input and output buffers that every deflate, inflate and copy loop works through.
constexpr size_t kChunk = 64 * 1024;
// Deflate cannot expand data by more than 1032:1; a stated length beyond that (plus room for
// tiny inputs) cannot be true, so it is refused before any work is done.
constexpr int64_t kMaxRatio = 1032;
// With the slack, 10 compressed bytes may claim at most 10 * 1032 + 1024 = 11344 expanded bytes.
constexpr int64_t kRatioSlack = 1024;

// Low byte first: 0x1234 is written as 0x34, then 0x12.
void Put16(unsigned char* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// Reads the layout Put16 and Put32 write, low byte first.
uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Thrown inside this file only; Guarded turns its what() text into a failed ZipStatus.
class ZError : public Exception {
public:
  using Exception::Exception;
};

// Compresses all of src (from its start) into dst at dst's position.
void DeflateWhole(TStream& src, TStream& dst, int level, TCmpDecmp* progress) {
  z_stream zs{};
  if (deflateInit(&zs, level) != Z_OK) throw ZError("zlib compression could not start");
  // Frees the deflate state on every exit, including a throw from src.Read or dst.WriteBuffer.
  struct Guard {
    z_stream* z;
    ~Guard() { deflateEnd(z); }
  } guard{&zs};
  std::vector<unsigned char> in(kChunk), out(kChunk);
  // Compression always starts from the source's beginning, whatever its position was.
  src.SetPosition(0);
  int64_t taken = 0;
  for (;;) {
    size_t n = src.Read(in.data(), in.size());
    // An empty read marks the end of input; that pass finishes the stream with avail_in 0.
    int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = in.data();
    zs.avail_in = uInt(n);
    int rc;
    do {
      zs.next_out = out.data();
      zs.avail_out = uInt(out.size());
      rc = deflate(&zs, flush);
      if (rc == Z_STREAM_ERROR) throw ZError("zlib compression failed");
      dst.WriteBuffer(out.data(), out.size() - zs.avail_out);
    } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    if (n == 0) break;
    // Progress counts input bytes taken, which matches the source size the reporter is built with.
    taken += int64_t(n);
    if (progress) progress->Progress(taken);
  }
}

// Expands one zlib stream from src's position into dst (or into nothing when dst is null),
// reading at most srcLimit bytes. The stream must end and give exactly `expected` bytes.
// On success src is left just past the zlib stream.
void InflateExact(TStream& src, int64_t srcLimit, TStream* dst, int64_t expected, TCmpDecmp* progress) {
  if (expected < 0) throw ZError("negative data length");
  if (srcLimit < 0) srcLimit = 0;
  // Refused before inflateInit, so an impossible length costs no reading or allocation.
  if (expected > srcLimit * kMaxRatio + kRatioSlack)
    throw ZError("stated data length is larger than the compressed data can hold");
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw ZError("zlib expansion could not start");
  struct Guard {
    z_stream* z;
    ~Guard() { inflateEnd(z); }
  } guard{&zs};
  std::vector<unsigned char> in(kChunk), out(kChunk);
  int64_t left = srcLimit, given = 0;
  for (;;) {
    if (zs.avail_in == 0) {
      size_t want = size_t(std::min<int64_t>(left, int64_t(in.size())));
      // Once srcLimit is used up, want is 0 and the throw below fires: the stream did not end
      // within its limit.
      size_t n = want ? src.Read(in.data(), want) : 0;
      left -= int64_t(n);
      if (n == 0) throw ZError("compressed data is cut short");
      zs.next_in = in.data();
      zs.avail_in = uInt(n);
    }
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    int rc = inflate(&zs, Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress this call; with avail_in 0 the loop reads more input.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw ZError("compressed data is damaged");
    size_t produced = out.size() - zs.avail_out;
    // Checked before writing, so dst never receives more than expected bytes.
    if (given + int64_t(produced) > expected) throw ZError("compressed data is longer than its stated length");
    if (produced && dst) dst->WriteBuffer(out.data(), produced);
    given += int64_t(produced);
    if (produced && progress) progress->Progress(given);
    if (rc == Z_STREAM_END) break;
    // Input is left but inflate neither consumed it nor produced output, so the stream cannot go
    // on.
    if (rc == Z_BUF_ERROR && zs.avail_in != 0 && produced == 0) throw ZError("compressed data is damaged");
  }
  if (given != expected) throw ZError("compressed data is shorter than its stated length");
  // The last chunk may hold bytes past the stream's end; seeking back by the unused count leaves
  // src just after the stream, where a following short-form record begins.
  if (zs.avail_in) src.Seek(-int64_t(zs.avail_in), SeekOrigin::Current);
}

// Copies exactly count bytes from src to dst (or nowhere), reporting progress.
void CopyExact(TStream& src, TStream* dst, int64_t count, TCmpDecmp* progress) {
  // At least 1 byte even for a count of 0, at most one chunk.
  std::vector<unsigned char> buf(size_t(std::min<int64_t>(std::max<int64_t>(count, 1), int64_t(kChunk))));
  int64_t done = 0;
  while (done < count) {
    size_t n = size_t(std::min<int64_t>(count - done, int64_t(buf.size())));
    // Any short read counts as truncation; the loop does not retry.
    if (src.Read(buf.data(), n) != n) throw ZError("stored data is cut short");
    if (dst) dst->WriteBuffer(buf.data(), n);
    done += int64_t(n);
    if (progress) progress->Progress(done);
  }
}

std::string NameToGbk(std::string_view name) {
  std::string gbk;
  if (!TryUtf8ToGbk(name, gbk)) throw ZError("record name cannot be written in GBK: " + std::string(name));
  return gbk;
}

// localtime_r fills the caller's tm rather than a shared one.
uint16_t TodayDosDate() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DosDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Reads the short-form head at the position: returns false (position restored) when the
// marker isn't there.
bool ReadShortHead(TStream& source, std::string& name, int32_t& length) {
  // Kept so that, with no marker, the stream is back where it was.
  int64_t start = source.Position();
  unsigned char m = 0;
  if (source.Read(&m, 1) != 1 || m != kCompStrmMarker) {
    source.SetPosition(start);
    return false;
  }
  unsigned char l = 0;
  if (source.Read(&l, 1) != 1) throw ZError("record head is cut short");
  std::string raw = source.ReadBytes(l);
  // The length byte counts the NUL that AddCompStrm appends, so it is dropped here.
  if (!raw.empty() && raw.back() == '\0') raw.pop_back();
  unsigned char len[4];
  source.ReadBuffer(len, 4);
  name = GbkToUtf8(raw);
  length = int32_t(Get32(len));
  return true;
}

// bad_alloc is caught first because it also derives from std::exception; a default ZipStatus is
// success.
template <class F> ZipStatus Guarded(F&& f) {
  try {
    f();
    return {};
  } catch (const std::bad_alloc&) {
    return ZipStatus::Fail("out of memory");
  } catch (const std::exception& e) {
    return ZipStatus::Fail(e.what());
  }
}

// Runs readHead, which fills name and length from the record head at the position, and puts
// the position back whatever happened; name and length stay empty when there is no record
// there or its head is damaged.
template <class F>
ZipStatus PeekHead(std::string& name, int32_t& length, TStream& source, F&& readHead) {
  // Cleared first, so a missing marker or signature gives an empty name and length 0 with success.
  name.clear();
  length = 0;
  int64_t start = 0;
  ZipStatus st = Guarded([&] {
    start = source.Position();
    readHead();
  });
  if (!st) {
    name.clear();
    length = 0;
  }
  // A failing restore is swallowed so that the status from reading the head stands.
  try {
    source.SetPosition(start);
  } catch (const std::exception&) {
  }
  return st;
}

}  // namespace

// Whole percent with ties rounded to even: 1 of 8 is 12.5 (q 12, r 4, 2r equals 8, q even) and
// gives 12; 3 of 8 is 37.5 (q 37, odd) and gives 38. The 128-bit product keeps position * 100 from
// overflowing.
int TCmpDecmp::Percent(int64_t position, int64_t total) {
  if (total <= 0) return 100;
  if (position < 0) position = 0;
  // Integer arithmetic so that ties (exact halves) really are ties: round them to even.
  __int128 num = __int128(position) * 100;
  int64_t q = int64_t(num / total), r = int64_t(num % total);
  if (2 * __int128(r) > total || (2 * __int128(r) == total && (q & 1))) ++q;
  return int(q);
}

void TCmpDecmp::Progress(int64_t position) {
  if (!onProgress_) return;
  int p = Percent(position, total_);
  // Only changes are passed on; the same percent twice is reported once.
  if (total_ <= 0 || p == last_) return;  // an empty source only ever hears 100, from Finish
  last_ = p;
  onProgress_(p);
}

// Ensures a final 100 exactly once, even when rounding or an empty source never reached it.
void TCmpDecmp::Finish() {
  if (!onProgress_ || last_ == 100) return;
  last_ = 100;
  onProgress_(100);
}

// Year offset in bits 9 to 15, month in bits 5 to 8, day in bits 0 to 4; the year is clamped to
// 1980..2107 so that its offset fits 7 bits, and year 2000 puts 20 << 9 = 10240 in the year bits.
uint16_t DosDate(int year, int month, int day) {
  return uint16_t(((std::clamp(year, 1980, 2107) - 1980) << 9) | (month << 5) | day);
}

// DecodeCompStrmExHead reads the same offsets; the two must change together.
void EncodeCompStrmExHead(const TCompStrmExHead& h, unsigned char out[kCompStrmExHeadSize]) {
  Put32(out + 0, h.signature);
  Put16(out + 4, h.flags);
  Put16(out + 6, h.deleteWord);
  Put16(out + 8, h.method);
  Put16(out + 10, h.time);
  Put16(out + 12, h.date);
  Put32(out + 14, h.reserved);
  Put32(out + 18, h.compressedSize);
  Put32(out + 22, h.uncompressedSize);
  Put16(out + 26, h.nameLength);
  Put16(out + 28, h.nameLengthHigh);
}

TCompStrmExHead DecodeCompStrmExHead(const unsigned char in[kCompStrmExHeadSize]) {
  TCompStrmExHead h;
  h.signature = Get32(in + 0);
  h.flags = Get16(in + 4);
  h.deleteWord = Get16(in + 6);
  h.method = Get16(in + 8);
  h.time = Get16(in + 10);
  h.date = Get16(in + 12);
  h.reserved = Get32(in + 14);
  h.compressedSize = Get32(in + 18);
  h.uncompressedSize = Get32(in + 22);
  h.nameLength = Get16(in + 26);
  h.nameLengthHigh = Get16(in + 28);
  return h;
}

// ---- whole-stream wrapper ----

void ZipStream(TStream& source, TStream& dest) {
  // dest is emptied first, so it ends up holding only the wrapper.
  dest.SetSize(0);
  dest.SetPosition(0);
  int64_t size = source.GetSize();
  // An empty source leaves dest empty, with no head at all.
  if (size <= 0) return;
  // The length goes in 4 bytes that UnzipStream reads back as signed, hence the INT32_MAX bound.
  if (size > INT32_MAX) throw Exception("data too large for the compression wrapper (at most 2 GiB)");
  unsigned char head[8];
  Put32(head, kZipStreamMagic);
  Put32(head + 4, uint32_t(size));
  dest.WriteBuffer(head, 8);
  DeflateWhole(source, dest, Z_BEST_SPEED, nullptr);
}

void UnzipStream(TStream& source, TStream& dest) {
  source.SetPosition(0);
  dest.SetSize(0);
  dest.SetPosition(0);
  unsigned char head[8];
  size_t n = source.Read(head, 8);
  // Data without the magic is handed on through dest.CopyFrom rather than expanded.
  if (n < 4 || Get32(head) != kZipStreamMagic) {
    dest.CopyFrom(source, 0);
    return;
  }
  // A magic with no length after it leaves dest empty.
  if (n < 8) return;
  int32_t length = int32_t(Get32(head + 4));
  if (length <= 0) return;
  try {
    // Any failure empties dest instead of leaving part of the data; nothing is raised.
    InflateExact(source, source.GetSize() - 8, &dest, length, nullptr);
  } catch (const std::exception&) {
    dest.SetSize(0);
    dest.SetPosition(0);
  }
}

// ---- short form ----

ZipStatus AddCompStrm(TStream& dest, TStream& source, std::string_view name, const TProgressEvent& progress) {
  return Guarded([&] {
    std::string gbk = NameToGbk(name);
    // The length byte holds the name bytes plus the NUL, so 254 + 1 = 255 is the most it can
    // carry.
    if (gbk.size() > 254) throw ZError("record name longer than 254 bytes: " + std::string(name));
    int64_t size = source.GetSize();
    if (size > INT32_MAX) throw ZError("data too large for a compressed record (at most 2 GiB)");
    std::string head;
    head += char(kCompStrmMarker);
    head += char(gbk.size() + 1);
    head += gbk;
    head += '\0';
    unsigned char len[4];
    Put32(len, uint32_t(size));
    head.append((const char*)len, 4);
    dest.WriteBuffer(head.data(), head.size());
    TCmpDecmp reporter(size, progress);
    // Records use zlib's default level, the wrapper its fastest.
    DeflateWhole(source, dest, Z_DEFAULT_COMPRESSION, progress ? &reporter : nullptr);
    reporter.Finish();
  });
}

ZipStatus GetDecompStrm(TStream& dest, TStream& source, const TProgressEvent& progress) {
  return Guarded([&] {
    std::string name;
    int32_t length = 0;
    // With no marker this succeeds, writes nothing and leaves the position unchanged.
    if (!ReadShortHead(source, name, length)) return;
    TCmpDecmp reporter(length, progress);
    InflateExact(source, source.Remaining(), &dest, length, progress ? &reporter : nullptr);
    reporter.Finish();
  });
}

ZipStatus NextCmpStrm(TStream& source) {
  return Guarded([&] {
    std::string name;
    int32_t length = 0;
    if (!ReadShortHead(source, name, length)) return;
    // Expands into nothing, which checks the record and leaves source just past it.
    InflateExact(source, source.Remaining(), nullptr, length, nullptr);
  });
}

ZipStatus GetCurStrmInfo(std::string& name, int32_t& length, TStream& source) {
  return PeekHead(name, length, source, [&] { ReadShortHead(source, name, length); });
}

// ---- long form ----

namespace {
TCompStrmExHead ReadExHead(TStream& source) {
  unsigned char raw[kCompStrmExHeadSize];
  if (source.Read(raw, sizeof raw) != sizeof raw) throw ZError("record head is cut short");
  return DecodeCompStrmExHead(raw);
}
}  // namespace

ZipStatus AddCompStrmEx(TStream& dest, TStream& source, std::string_view name, const TProgressEvent& progress,
                        bool compress) {
  return Guarded([&] {
    std::string gbk = NameToGbk(name);
    if (gbk.size() > 0xFFFF) throw ZError("record name longer than 65535 bytes");
    int64_t size = source.GetSize();
    // Both size fields are 32 bits unsigned.
    if (size > int64_t(UINT32_MAX)) throw ZError("data too large for a compressed record (at most 4 GiB)");
    int64_t start = dest.Position();
    TCompStrmExHead h;
    h.signature = kCompStrmExSignature;
    h.method = compress ? 8 : 0;
    h.date = TodayDosDate();
    // The deflated size is unknown until compression ends; 0 goes out first and the header is
    // rewritten at start afterwards.
    h.compressedSize = compress ? 0 : uint32_t(size);
    h.uncompressedSize = uint32_t(size);
    h.nameLength = uint16_t(gbk.size());
    unsigned char raw[kCompStrmExHeadSize];
    EncodeCompStrmExHead(h, raw);
    dest.WriteBuffer(raw, sizeof raw);
    dest.WriteBuffer(gbk.data(), gbk.size());
    TCmpDecmp reporter(size, progress);
    // Stored data keeps equal sizes, so the header written first is already final.
    if (!compress) {
      source.SetPosition(0);
      CopyExact(source, &dest, size, progress ? &reporter : nullptr);
      reporter.Finish();
      return;
    }
    DeflateWhole(source, dest, Z_DEFAULT_COMPRESSION, progress ? &reporter : nullptr);
    reporter.Finish();
    int64_t end = dest.Position();
    // With a 30-byte header, a record starting at 512 with a 4-byte name and ending at 1000 holds
    // 1000 - 512 - 30 - 4 = 454 bytes of data.
    int64_t csize = end - start - int64_t(kCompStrmExHeadSize) - int64_t(gbk.size());
    if (csize > int64_t(UINT32_MAX)) throw ZError("compressed record too large (at most 4 GiB)");
    h.compressedSize = uint32_t(csize);
    EncodeCompStrmExHead(h, raw);
    dest.SetPosition(start);
    dest.WriteBuffer(raw, sizeof raw);
    // Back at the record's end so that the next record is appended after it.
    dest.SetPosition(end);
  });
}

ZipStatus GetDecompStrmEx(TStream& dest, TStream& source, const TProgressEvent& progress) {
  return Guarded([&] {
    int64_t start = source.Position();
    TCompStrmExHead h = ReadExHead(source);
    // No signature: success with nothing extracted, and source left past the header bytes it read.
    if (h.signature != kCompStrmExSignature) return;
    int64_t dataStart = start + int64_t(kCompStrmExHeadSize) + h.nameLength;
    int64_t end = dataStart + int64_t(h.compressedSize);
    // Checked before any data is read, so a damaged size cannot run into the next record or past
    // the data.
    if (end > source.GetSize()) throw ZError("record extends past the end of the data");
    source.SetPosition(dataStart);
    TCmpDecmp reporter(h.uncompressedSize, progress);
    if (h.method == 0) {
      if (h.uncompressedSize != h.compressedSize) throw ZError("stored record whose two sizes disagree");
      CopyExact(source, &dest, h.uncompressedSize, progress ? &reporter : nullptr);
    } else {
      // The compressed size is the read limit, so inflate stays inside this record.
      InflateExact(source, h.compressedSize, &dest, h.uncompressedSize, progress ? &reporter : nullptr);
    }
    reporter.Finish();
    // Set from the header rather than from how far inflate read, so the next header is found
    // exactly.
    source.SetPosition(end);
  });
}

// Returns the next record's offset, or -1 when no signature is here; errors are raised, not
// returned as a ZipStatus.
int64_t NextStrmPos(TStream& source) {
  int64_t start = source.Position();
  unsigned char raw[kCompStrmExHeadSize];
  source.ReadBuffer(raw, sizeof raw);
  TCompStrmExHead h = DecodeCompStrmExHead(raw);
  if (h.signature != kCompStrmExSignature) return -1;
  int64_t end = start + int64_t(kCompStrmExHeadSize) + h.nameLength + int64_t(h.compressedSize);
  if (end > source.GetSize()) throw Exception("compressed record extends past the end of the data");
  return source.Seek(end, SeekOrigin::Begin);
}

// length is the uncompressed size cut to 32 bits signed.
ZipStatus GetCurStrmInfoEx(std::string& name, int32_t& length, TStream& source) {
  return PeekHead(name, length, source, [&] {
    TCompStrmExHead h = ReadExHead(source);
    if (h.signature != kCompStrmExSignature) return;
    name = GbkToUtf8(source.ReadBytes(h.nameLength));
    length = int32_t(h.uncompressedSize);
  });
}

}  // namespace sharert
