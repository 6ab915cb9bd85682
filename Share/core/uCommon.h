// Shared free routines of the library: text and number helpers, library identifiers,
// resource kinds, paths, the error and SQL logs, progress reporting, user messages routed to
// the host's notifier, and arithmetic expressions. Only the log files keep state.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace sharert {

// ---- Logs --------------------------------------------------------------------------------
// "ErrorLog.txt" and "SQLLog.txt" in the program folder, UTF-8 text, newest entry first. Before
// an entry is added the file is cut to its first 500 lines, so the newest entry is always
// kept whole. A file that cannot be written raises EStreamError.
inline constexpr int LogMaxLines = 500;
std::string ErrorLogFileName();
std::string SQLLogFileName();
void ErrorLog(const std::string& msg);
void ErrorLog(const std::exception& e);
void ErrorLogFmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void SQLLog(const std::string& sql);

// The current local date and time as the logs write it: "yyyy-mm-dd hh:nn:ss".
std::string NowText();

}  // namespace sharert
