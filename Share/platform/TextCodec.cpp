#include "Share/platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "Share/platform/Exception.h"

namespace sharert {

namespace {

// Decodes one UTF-8 code point at s[i]; returns its length or 0 when the bytes are invalid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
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
  static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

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

// iconv handles are not thread-safe; one pair guarded by a mutex serves the whole process.
struct Converter {
  std::mutex m;
  iconv_t h;
  Converter(const char* to, const char* from) : h(iconv_open(to, from)) {}
  ~Converter() { if (h != (iconv_t)-1) iconv_close(h); }
  // Converts one whole input; false when some input has no form in the target set.
  bool Run(std::string_view in, std::string& out) {
    std::lock_guard<std::mutex> g(m);
    if (h == (iconv_t)-1) throw Exception("iconv GBK converter unavailable");
    iconv(h, nullptr, nullptr, nullptr, nullptr);
    out.assign(in.size() * 2 + 8, '\0');
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    while (il > 0) {
      if (iconv(h, &ip, &il, &op, &ol) == (size_t)-1) {
        if (errno == E2BIG) {
          size_t used = op - out.data();
          out.resize(out.size() * 2);
          op = out.data() + used;
          ol = out.size() - used;
          continue;
        }
        return false;
      }
    }
    out.resize(op - out.data());
    return true;
  }
};

Converter& ToGbk() { static Converter c("GBK", "UTF-8"); return c; }
Converter& FromGbk() { static Converter c("UTF-8", "GBK"); return c; }

}  // namespace

bool IsValidUtf8(std::string_view s) {
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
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
    if (!n) { cp = 0xFFFD; n = 1; }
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
  if (ascii) { out.assign(s); return true; }
  return ToGbk().Run(s, out);
}

std::string Utf8ToGbk(std::string_view s) {
  std::string out;
  if (!TryUtf8ToGbk(s, out)) throw Exception("文本无法用GBK编码: " + std::string(s));
  return out;
}

std::string GbkToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3 / 2);
  // Walk character by character so that a damaged byte costs one U+FFFD, not the whole text.
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c < 0x80) { out += char(c); ++i; continue; }
    std::string piece;
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size() && FromGbk().Run(s.substr(i, 2), piece)) {
      out += piece;
      i += 2;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// Bytes one UTF-8 character (or one invalid byte) takes in GBK; unmappable ones count two.
static size_t GbkCharLength(std::string_view ch) {
  if (ch.size() == 1) return 1;
  std::string g;
  return TryUtf8ToGbk(ch, g) ? g.size() : 2;
}

size_t GbkLength(std::string_view utf8) {
  size_t n = 0;
  char32_t cp;
  for (size_t i = 0; i < utf8.size();) {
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
    if (n + w > maxBytes) break;
    n += w;
    i += k;
  }
  return std::string(utf8.substr(0, i));
}

std::string SettingsTextToUtf8(std::string_view raw) {
  if (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
  return IsValidUtf8(raw) ? std::string(raw) : GbkToUtf8(raw);
}

static inline unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = int(Fold(a[i])) - int(Fold(b[i]));
    if (d) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareWideText(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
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

std::string TrimLeft(std::string_view s) {
  while (!s.empty() && (unsigned char)s.front() <= ' ') s.remove_prefix(1);
  return std::string(s);
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && (unsigned char)s.back() <= ' ') s.remove_suffix(1);
  return std::string(s);
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

bool IsBlankText(std::string_view s) {
  for (char c : s)
    if ((unsigned char)c > ' ') return false;
  return true;
}

}  // namespace sharert
