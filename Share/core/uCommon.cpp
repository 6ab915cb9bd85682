#include "Share/core/uCommon.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "Share/core/uZELKError.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"

namespace sharert {

// ---- Logs --------------------------------------------------------------------------------

namespace {

// The background save may log from its own thread; one lock keeps two writers from losing
// each other's entries in the read-cut-write cycle.
std::mutex g_logMutex;

void SplitLines(std::string_view text, std::vector<std::string>& out, size_t maxLines) {
  size_t i = 0;
  while (i < text.size() && out.size() < maxLines) {
    size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    out.emplace_back(text.substr(i, j - i));
    if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
    i = j + 1;
  }
}

// The first maxLines lines of a file; reads no further than it needs.
std::vector<std::string> ReadHeadLines(const std::string& path, size_t maxLines) {
  std::vector<std::string> lines;
  if (!platform::FileExists(path)) return lines;
  TFileStream f(path, FileMode::OpenRead);
  std::string text;
  char buf[65536];
  size_t breaks = 0;
  for (;;) {
    size_t n = f.Read(buf, sizeof buf);
    if (n == 0) break;
    for (size_t k = 0; k < n; ++k)
      if (buf[k] == '\n') ++breaks;
    text.append(buf, n);
    if (breaks > maxLines) break;
  }
  SplitLines(text, lines, maxLines);
  return lines;
}

void AddLogEntry(const std::string& path, std::initializer_list<std::string_view> entry) {
  std::lock_guard<std::mutex> g(g_logMutex);
  std::vector<std::string> old = ReadHeadLines(path, LogMaxLines);
  std::string out;
  for (std::string_view part : entry) {
    // A part may hold several lines (a location, a multi-line statement).
    std::vector<std::string> lines;
    if (part.empty()) lines.emplace_back();
    else SplitLines(part, lines, SIZE_MAX);
    for (const auto& l : lines) out.append(l).push_back('\n');
  }
  for (const auto& l : old) out.append(l).push_back('\n');
  WriteFileAtomic(path, out);
}

}  // namespace

std::string ErrorLogFileName() { return platform::ProgramFolder() + "ErrorLog.txt"; }
std::string SQLLogFileName() { return platform::ProgramFolder() + "SQLLog.txt"; }

std::string NowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

void ErrorLog(const std::string& msg) {
  AddLogEntry(ErrorLogFileName(), {"[Error]", msg, "[Time]", NowText(), ""});
}

void ErrorLog(const std::exception& e) {
  AddLogEntry(ErrorLogFileName(),
              {"[ExceptionClassName]", ClassNameOf(typeid(e)), "[Message]", e.what(), "[Time]", NowText(), ""});
}

void ErrorLogFmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
  va_end(ap2);
  ErrorLog(s);
}

void SQLLog(const std::string& sql) { AddLogEntry(SQLLogFileName(), {"[SQL]", sql, "[Time]", NowText(), ""}); }

}  // namespace sharert
