/*
 * Converts text among UTF-8, UTF-16 and GBK, and measures UTF-8 text by its size in GBK. Every
 * UTF-8 path rests on DecodeUtf8 and AppendUtf8. GBK goes through one pair of tables that Gbk()
 * builds from the system's iconv converter on first use, so pure ASCII text never loads them.
 * GbkLength and CutToGbkBytes size each character through TryUtf8ToGbk. The case, compare and trim
 * helpers at the end work on ASCII bytes alone.
 */
#include "Share/platform/TextCodec.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Share/platform/Exception.h"

namespace sharert {

namespace {

// Decodes one UTF-8 code point at s[i]; returns its length or 0 when the bytes are invalid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  // The caller must pass i < s.size(). The lead byte fixes the length and keeps its payload bits,
  // and each continuation byte adds six more.
  unsigned char c = s[i];
  size_t n;
  if (c < 0x80) { cp = c; return 1; }
  if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = s[i + k];
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // kMin rejects overlong forms: C0 80 builds cp 0, below the two-byte minimum 0x80, so it returns
  // 0 rather than decoding a NUL.
  static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Callers pass only values up to 0x10FFFF. For example, U+4E2D takes three bytes: 0xE0|0x4 = E4,
// 0x80|0x38 = B8, 0x80|0x2D = AD.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) out += char(cp);
  else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
  else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
  }
}

// GBK in both directions is one table: the decoder's table is read from the system's GBK
// converter once (the single byte 0x80, the euro sign, and every lead/trail byte pair), and
// the encoder is its inverse, so a text the writer accepts always reads back unchanged. GBK
// has no characters beyond the Basic Multilingual Plane.
struct GbkTables {
  std::vector<char16_t> decode = std::vector<char16_t>(0x10000);  // code (0x80 or lead<<8|trail) -> char, 0 none
  std::vector<uint16_t> encode = std::vector<uint16_t>(0x10000);  // char -> code, 0 none
  GbkTables() {
    iconv_t h = iconv_open("UTF-8", "GBK");
    if (h == (iconv_t)-1) throw Exception("iconv GBK converter unavailable");
    auto add = [&](uint16_t code, const char* bytes, size_t n) {
      // Resetting the converter's state before each sequence keeps one failed conversion from
      // affecting the next.
      iconv(h, nullptr, nullptr, nullptr, nullptr);
      char out[8];
      char* ip = const_cast<char*>(bytes);
      char* op = out;
      size_t il = n, ol = sizeof out;
      if (iconv(h, &ip, &il, &op, &ol) == (size_t)-1 || il != 0) return;
      char32_t cp;
      std::string_view u(out, size_t(op - out));
      // Only a result of exactly one non-ASCII BMP code point enters the tables. Codes the
      // converter rejects or maps otherwise stay 0, meaning none.
      if (u.empty() || DecodeUtf8(u, 0, cp) != u.size() || cp < 0x80 || cp > 0xFFFF) return;
      decode[code] = char16_t(cp);
      // The first code to reach a character keeps it. Codes are tried in ascending order with 0x80
      // first, so the encoder gives the lowest of several codes that decode to one character.
      if (!encode[cp]) encode[cp] = code;
    };
    const char euro = char(0x80);
    add(0x80, &euro, 1);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        // Pairs with trail 0x7F are not tried, so they stay 0 and decode to U+FFFD.
        if (trail == 0x7F) continue;
        const char pair[2] = {char(lead), char(trail)};
        add(uint16_t(lead << 8 | trail), pair, 2);
      }
    iconv_close(h);
  }
};

const GbkTables& Gbk() {
  // A function-local static is built once, on the first call, and the language guarantees a single
  // initialisation even across threads. If the constructor throws, the next call tries again.
  static const GbkTables t;
  return t;
}

}  // namespace

std::string GbkUserCharToUtf8(unsigned Code) {
  unsigned lead = Code >> 8, trail = Code & 0xFF;
  // Both areas use trails A1..FE, 94 per lead, and are numbered row by row. AF FE is U+E000 + 5*94
  // + 93 = U+E233, and the F8 area starts right after, at U+E234.
  if (trail < 0xA1 || trail > 0xFE) return {};
  char32_t cp;
  if (lead >= 0xAA && lead <= 0xAF) cp = 0xE000 + (lead - 0xAA) * 94 + (trail - 0xA1);
  else if (lead >= 0xF8 && lead <= 0xFE) cp = 0xE234 + (lead - 0xF8) * 94 + (trail - 0xA1);
  else return {};
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

bool IsValidUtf8(std::string_view s) {
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    // Plain ASCII eight bytes at a time: most text of a table is.
    uint64_t w;
    while (i + 8 <= s.size() && (std::memcpy(&w, s.data() + i, 8), (w & 0x8080808080808080ULL) == 0)) i += 8;
    // Reaching the end here means the rest was all ASCII. Otherwise s[i] starts an eight-byte
    // block holding some high byte, and s[i] itself may still be ASCII.
    if (i == s.size()) break;
    const unsigned char c = uint8_t(s[i]);
    if (c < 0x80) {  // ASCII among other text
      ++i;
      continue;
    }
    // Three-byte sequences (Chinese text) checked in place: a valid continuation pair, and
    // neither an overlong form nor a surrogate, as DecodeUtf8 checks them.
    if ((c & 0xF0) == 0xE0) {
      if (i + 3 > s.size()) return false;
      const unsigned char d1 = uint8_t(s[i + 1]), d2 = uint8_t(s[i + 2]);
      if ((d1 & 0xC0) != 0x80 || (d2 & 0xC0) != 0x80) return false;
      const char32_t v = char32_t(c & 0x0F) << 12 | char32_t(d1 & 0x3F) << 6 | char32_t(d2 & 0x3F);
      // Three bytes cannot exceed 0x10FFFF, so only the overlong and surrogate checks are needed;
      // E0 80 80 gives 0 and is refused.
      if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) return false;
      i += 3;
      continue;
    }
    // Two- and four-byte sequences and bad lead bytes fall to the full decoder. An empty string
    // never enters the loop and is valid.
    size_t n = DecodeUtf8(s, i, cp);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    size_t n = DecodeUtf8(s, i, cp);
    // Each invalid byte becomes one U+FFFD and decoding resumes at the next byte, so two stray
    // bytes give two replacement characters.
    if (!n) { cp = 0xFFFD; n = 1; }
    // Code points beyond the BMP split into a surrogate pair. U+1F600 leaves 0xF600 after the
    // subtraction, giving D800+0x3D = D83D and DC00+0x200 = DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
    i += n;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  // Three bytes per unit is enough: a BMP unit takes at most three bytes, and a surrogate pair
  // takes two units for four bytes.
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool TryUtf8ToGbk(std::string_view s, std::string& out) {
  bool ascii = true;
  for (unsigned char c : s) if (c >= 0x80) { ascii = false; break; }
  // All-ASCII text is the same in GBK, so it returns without building the tables.
  if (ascii) { out.assign(s); return true; }
  const GbkTables& t = Gbk();
  std::string r;
  r.reserve(s.size());
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    size_t n = DecodeUtf8(s, i, cp);
    // Invalid UTF-8, or a character with no table entry, fails the whole text. out is left as it
    // was, since it is assigned only at the end.
    if (!n) return false;
    i += n;
    if (cp < 0x80) { r += char(cp); continue; }
    uint16_t code = cp <= 0xFFFF ? t.encode[cp] : 0;
    if (!code) return false;
    // Pair codes are written lead byte first; the single-byte code 0x80 fits in one byte.
    if (code > 0xFF) r += char(code >> 8);
    r += char(code & 0xFF);
  }
  out = std::move(r);
  return true;
}

std::string Utf8ToGbk(std::string_view s) {
  std::string out;
  if (!TryUtf8ToGbk(s, out)) throw Exception("文本无法用GBK编码: " + std::string(s));
  return out;
}

std::string GbkToUtf8(std::string_view s) {
  const GbkTables* t = nullptr;
  std::string out;
  out.reserve(s.size() * 3 / 2);
  // A damaged byte costs one U+FFFD, not the whole text.
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c < 0x80) { out += char(c); ++i; continue; }
    // The tables are fetched only once a non-ASCII byte appears.
    if (!t) t = &Gbk();
    char16_t ch = 0;
    size_t n = 1;
    if (c == 0x80) ch = t->decode[0x80];
    else if (c <= 0xFE && i + 1 < s.size() && (ch = t->decode[uint16_t(c << 8 | uint8_t(s[i + 1]))])) n = 2;
    AppendUtf8(out, ch ? char32_t(ch) : char32_t(0xFFFD));
    i += n;
  }
  return out;
}

// Bytes one UTF-8 character (or one invalid byte) takes in GBK; unmappable ones count two.
static size_t GbkCharLength(std::string_view ch) {
  // A lone byte, ASCII or invalid, counts one. A four-byte character fails TryUtf8ToGbk, since
  // encode covers the BMP only, and so counts two.
  if (ch.size() == 1) return 1;
  std::string g;
  return TryUtf8ToGbk(ch, g) ? g.size() : 2;
}

size_t GbkLength(std::string_view utf8) {
  size_t n = 0;
  char32_t cp;
  for (size_t i = 0; i < utf8.size();) {
    // Example: "a" followed by U+1F600 counts 1 + 2 = 3.
    size_t k = DecodeUtf8(utf8, i, cp);
    if (!k) k = 1;
    n += GbkCharLength(utf8.substr(i, k));
    i += k;
  }
  return n;
}

std::string CutToGbkBytes(std::string_view utf8, size_t maxBytes) {
  size_t n = 0, i = 0;
  char32_t cp;
  while (i < utf8.size()) {
    size_t k = DecodeUtf8(utf8, i, cp);
    if (!k) k = 1;
    size_t w = GbkCharLength(utf8.substr(i, k));
    // Stops at the first character that would overflow, even if later ones are shorter. With "ab"
    // then U+1F600 and maxBytes 3 the result is "ab", and maxBytes 0 gives an empty result. The
    // prefix returned is the UTF-8 input, not GBK bytes.
    if (n + w > maxBytes) break;
    n += w;
    i += k;
  }
  return std::string(utf8.substr(0, i));
}

std::string SettingsTextToUtf8(std::string_view raw) {
  // The UTF-8 byte-order mark is dropped before the check, so text saved with it still counts as
  // UTF-8.
  if (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
  return IsValidUtf8(raw) ? std::string(raw) : GbkToUtf8(raw);
}

// Folds to upper case, so in CompareText '_' (95) sorts after 'a', which folds to 'A' (65).
static inline unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The result is the difference of the folded bytes, not just -1, 0 or 1, so callers should use
    // only its sign. Bytes compare as unsigned, so non-ASCII bytes sort after ASCII.
    int d = int(Fold(a[i])) - int(Fold(b[i]));
    if (d) return d;
  }
  // On a common prefix the shorter text is smaller.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  // Equal length is checked first, which rules out most differing texts without a scan.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareWideText(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  // Characters beyond the BMP compare by their surrogate units.
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x -= 32;
    if (y >= u'a' && y <= u'z') y -= 32;
    if (x != y) return int(x) - int(y);
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r) if (c >= 'a' && c <= 'z') c -= 32;
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r) if (c >= 'A' && c <= 'Z') c += 32;
  return r;
}

// Every byte up to a blank is trimmed, control characters included; bytes from 0x80 up are kept.
std::string TrimLeft(std::string_view s) {
  while (!s.empty() && (unsigned char)s.front() <= ' ') s.remove_prefix(1);
  return std::string(s);
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && (unsigned char)s.back() <= ' ') s.remove_suffix(1);
  return std::string(s);
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

// An empty text counts as blank.
bool IsBlankText(std::string_view s) {
  for (char c : s)
    if ((unsigned char)c > ' ') return false;
  return true;
}

}  // namespace sharert
