// zlib compression of byte streams in three framings: a whole-stream wrapper for large
// blobs inside records, and a short and a long named-record form for writing several
// named streams one after another into one stream (the long form is the stream archive's).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"

namespace sharert {

// Magic of the whole-stream wrapper: 50 4B 04 04.
inline constexpr uint32_t kZipStreamMagic = 0x04044B50;
// Marker byte of a short-form record.
inline constexpr uint8_t kCompStrmMarker = 0xFF;
// Signature of a long-form record: 4B 56 03 04.
inline constexpr uint32_t kCompStrmExSignature = 0x0403564B;
inline constexpr size_t kCompStrmExHeadSize = 30;

// Turns byte counts into whole percentages for a progress callback. The percentage is
// rounded to the nearest integer with ties to even, and the callback only hears changes.
class TCmpDecmp {
public:
  TCmpDecmp(int64_t total, TProgressEvent onProgress) : total_(total), onProgress_(std::move(onProgress)) {}
  void Progress(int64_t position);  // one progress event of the zlib stream
  void Finish();                    // reports 100 unless that was the last value heard
  static int Percent(int64_t position, int64_t total);

private:
  int64_t total_;
  TProgressEvent onProgress_;
  int last_ = -1;
};

// Outcome of a record operation: these never raise; their callers turn a failure into an
// exception with the message when they need one.
struct ZipStatus {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
  static ZipStatus Fail(std::string msg) { return {false, std::move(msg)}; }
};

// Whole-stream wrapper. ZipStream empties dest and, when source holds at least one byte,
// writes magic, the length and a level-1 zlib stream of all of source. Raises Exception
// when the source is too long for the 32-bit length field.
void ZipStream(TStream& source, TStream& dest);
// Empties dest, then expands a wrapper or copies a source without the magic unchanged.
// Damaged data leaves dest empty and is not reported.
void UnzipStream(TStream& source, TStream& dest);

// Record names are UTF-8 in memory and GBK on disk; a name GBK cannot represent is refused.

// Short form at dest's position: FF, name length + 1, the name and a zero byte, the length,
// a zlib stream at the default level. Names longer than 254 GBK bytes are refused.
ZipStatus AddCompStrm(TStream& dest, TStream& source, std::string_view name, const TProgressEvent& progress = {});
// Expands the short-form record at source's position into dest (at dest's position) and
// leaves source just past the record. No marker there: nothing happens, source unmoved.
ZipStatus GetDecompStrm(TStream& dest, TStream& source, const TProgressEvent& progress = {});
// Moves source past the short-form record at its position (expanding into nothing).
ZipStatus NextCmpStrm(TStream& source);
// Name and uncompressed length of the short-form record at the position, which is kept.
// No record there: empty name and length 0.
ZipStatus GetCurStrmInfo(std::string& name, int32_t& length, TStream& source);

// Long form at dest's position: 30-byte header, name, data (zlib stream when compress is
// set, the raw bytes otherwise).
ZipStatus AddCompStrmEx(TStream& dest, TStream& source, std::string_view name, const TProgressEvent& progress,
                        bool compress);
// Writes the data of the long-form record at source's position into dest and leaves source
// just past the record. A header without the signature is skipped over silently.
ZipStatus GetDecompStrmEx(TStream& dest, TStream& source, const TProgressEvent& progress = {});
// Moves past the long-form record at the position and returns the new position; -1 when the
// signature doesn't match (the header has then been read). Raises on short reads and on a
// record that would end beyond the data.
int64_t NextStrmPos(TStream& source);
// Name and uncompressed size of the long-form record at the position, which is kept.
// Empty name and 0 when the signature doesn't match.
ZipStatus GetCurStrmInfoEx(std::string& name, int32_t& length, TStream& source);

// The fixed part of a long-form record, as stored.
struct TCompStrmExHead {
  uint32_t signature = 0;
  uint16_t flags = 0;       // offset 4
  uint16_t deleteWord = 0;  // offset 6; bit 15 marks a deleted record in the stream archive
  uint16_t method = 0;      // 8 = zlib stream, 0 = stored
  uint16_t time = 0;        // DOS time of day
  uint16_t date = 0;        // DOS date
  uint32_t reserved = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint16_t nameLength = 0;
  uint16_t nameLengthHigh = 0;
  bool Deleted() const { return deleteWord & 0x8000; }
};
void EncodeCompStrmExHead(const TCompStrmExHead& h, unsigned char out[kCompStrmExHeadSize]);
TCompStrmExHead DecodeCompStrmExHead(const unsigned char in[kCompStrmExHeadSize]);
// DOS date word of a calendar day (time of day is always 0 in these records).
uint16_t DosDate(int year, int month, int day);

}  // namespace sharert
