// CSV records for the tool's commands that read tables from text (RFC 4180 quoting; records
// end in LF, CRLF or CR): `db import`, `price file new`.
#pragma once
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Share/platform/Exception.h"

namespace sharert::cli {

// One field of a record: a view into the reader's buffer, valid until the next record.
struct CsvField {
  std::string_view text;
  bool quoted = false;
};

// Reads CSV records from a file descriptor piece by piece, so that a file of any size passes
// through a buffer of about one megabyte (more only for a record longer than that). Fields
// are views into the buffer; a quoted field's doubled quotes are undone in place.
class CsvReader {
public:
  explicit CsvReader(int fd) : fd_(fd), buf_((size_t(1) << 20) + kBlock) {}

  // The next record's fields; false at the end of the input. Raises Exception for an
  // unterminated quoted field or text after a closing quote.
  bool Next(std::vector<CsvField>& fields) {
    if (!started_) {  // a UTF-8 byte-order mark (as spreadsheets write it) is no part of the text
      started_ = true;
      while (len_ < 3 && !eof_) Fill();
      if (len_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    }
    size_t next;
    while (!Parse(fields, next)) {
      if (eof_) throw Exception("CSV line " + std::to_string(line_) + ": quoted field is not closed");
      Fill();
    }
    if (fields.empty()) return false;
    // Doubled quotes are undone only now: a record cut by the buffer's end is parsed again
    // from its start after the next read.
    for (size_t k : doubled_) {
      CsvField& f = fields[k];
      char* p = const_cast<char*>(f.text.data());
      size_t to = 0;
      for (size_t i = 0; i < f.text.size(); ++i, ++to) {
        p[to] = p[i];
        if (p[i] == '"') ++i;
      }
      f.text = std::string_view(p, to);
    }
    pos_ = next;
    return true;
  }

  size_t Line() const { return line_; }
  uint64_t Consumed() const { return read_ - (len_ - pos_); }  // bytes of the records read so far

private:
  // The buffer is scanned in blocks of 64 bytes: one bit per byte marks the bytes a field
  // can end at (comma, quote, CR, LF), so that the parser goes from one such byte to the
  // next without looking at the bytes between. The buffer keeps a block's room after its
  // data, so that the last block can be loaded whole (its bits past the data are dropped).
  static constexpr size_t kBlock = 64;

  static uint64_t StopBits(const char* p) {
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'),
                  lf = _mm_set1_epi8('\n');
    uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, quote)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
      bits |= uint64_t(uint32_t(_mm_movemask_epi8(hit))) << (16 * k);
    }
    return bits;
#else
    uint64_t bits = 0;
    for (size_t k = 0; k < kBlock; ++k)
      bits |= uint64_t(p[k] == ',' || p[k] == '"' || p[k] == '\r' || p[k] == '\n') << k;
    return bits;
#endif
  }

  // The first comma, quote, CR or LF at or after i; len_ when there is none.
  size_t NextStop(size_t i) {
    size_t at = i & ~(kBlock - 1);
    if (at != bitsAt_) LoadBits(at);
    uint64_t b = bits_ & (~uint64_t(0) << (i - at));
    while (!b) {
      at += kBlock;
      if (at >= len_) return len_;
      LoadBits(at);
      b = bits_;
    }
    return at + size_t(std::countr_zero(b));
  }

  void LoadBits(size_t at) {
    bitsAt_ = at;
    bits_ = StopBits(buf_.data() + at);
    if (len_ - at < kBlock) bits_ &= (uint64_t(1) << (len_ - at)) - 1;
  }

  // The record at pos_ into fields (none at the end of the input) and where the next one
  // starts; false when the buffer ends inside the record and more input may follow.
  bool Parse(std::vector<CsvField>& fields, size_t& next) {
    fields.clear();
    doubled_.clear();
    const char* b = buf_.data();
    const size_t n = len_;
    size_t i = pos_, lines = 0;
    if (i == n) {
      if (!eof_) return false;
      next = i;
      return true;
    }
    for (;;) {
      CsvField f;
      if (i < n && b[i] == '"') {
        f.quoted = true;
        size_t from = ++i;
        bool twice = false;
        for (;;) {
          while ((i = NextStop(i)) < n && b[i] != '"') lines += b[i++] == '\n';
          if (i == n) return false;  // not closed within the buffer
          if (i + 1 == n && !eof_) return false;  // a doubled quote may be cut by the buffer
          if (i + 1 < n && b[i + 1] == '"') {
            twice = true;
            i += 2;
            continue;
          }
          break;
        }
        f.text = std::string_view(b + from, i - from);
        ++i;
        if (twice) doubled_.push_back(fields.size());
        if (i < n && b[i] != ',' && b[i] != '\n' && b[i] != '\r')
          throw Exception("CSV line " + std::to_string(line_ + lines) + ": text after a closing quote");
      } else {
        size_t from = i;
        i = NextStop(i);
        // A quote inside an unquoted field is text.
        while (i < n && b[i] == '"') i = NextStop(i + 1);
        f.text = std::string_view(b + from, i - from);
      }
      fields.push_back(f);
      if (i == n) {
        if (!eof_) return false;
        next = n;  // the last record has no line end
        break;
      }
      if (b[i] == ',') {
        ++i;
        continue;
      }
      if (b[i] == '\r' && i + 1 == n && !eof_) return false;  // CRLF cut by the buffer
      next = b[i] == '\r' && i + 1 < n && b[i + 1] == '\n' ? i + 2 : i + 1;
      break;
    }
    line_ += lines + 1;
    return true;
  }

  void Fill() {
    if (pos_ > 0) {
      std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
      len_ -= pos_;
      pos_ = 0;
    }
    bitsAt_ = SIZE_MAX;  // the bytes have moved or grown
    if (len_ + kBlock == buf_.size())  // one record longer than the buffer
      buf_.resize((buf_.size() - kBlock) * 2 + kBlock);
    ssize_t n;
    do {
      n = ::read(fd_, buf_.data() + len_, buf_.size() - kBlock - len_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw Exception(std::string("cannot read the CSV input: ") + std::strerror(errno));
    if (n == 0) eof_ = true;
    len_ += size_t(n);
    read_ += uint64_t(n);
  }

  int fd_;
  std::vector<char> buf_;
  size_t pos_ = 0, len_ = 0, line_ = 1;
  size_t bitsAt_ = SIZE_MAX;  // the block bits_ describes
  uint64_t bits_ = 0;
  uint64_t read_ = 0;
  bool eof_ = false, started_ = false;
  std::vector<size_t> doubled_;  // fields of the record that hold doubled quotes
};

}  // namespace sharert::cli
