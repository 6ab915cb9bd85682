// The child process speaks a small framed stream on a pipe (all integers little-endian, the
// machine's own order, since parent and child are the same program):
//   'L' u32 n, n names              the user tables
//   'H' name, u32 n, n x (name, u8 libmdb type)   a table begins
//   'R' n x (u8 0 = NULL | u8 1, text)            one row, values in libmdb's text form
//   'E' u64 rows                    the table ends
//   'X' text                        an error the child could name
//   'Z'                             all done
// where a name or text is u32 length + bytes. The parent trusts nothing of it: lengths are
// capped, tags and counts checked, and a stream that ends early is an error.
#include "interfaces/uAccessDB.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "interfaces/uDataSet.h"
#include "interfaces/uMatrix.h"

#ifdef SHARERT_HAVE_LIBMDB
#include <mdbtools.h>
#endif

// Present when the program is built with a sanitizer: lets the child leave quietly instead of
// running the host's (or a fuzzer's) crash handling.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace sharert {

namespace {

constexpr uint32_t kMaxText = 256u << 20;  // no cell or name of the stream is longer
constexpr int kBindSize = 256 << 10;       // libmdb's buffer per column: longer texts are refused
constexpr int kMaxColumns = 4096;

// libmdb's column types (mdbtools.h), repeated so that a build without libmdb still knows them.
enum : uint8_t {
  kBool = 0x01, kByte = 0x02, kInt = 0x03, kLongInt = 0x04, kMoney = 0x05, kFloat = 0x06,
  kDouble = 0x07, kDateTime = 0x08, kBinary = 0x09, kText = 0x0a, kOle = 0x0b, kMemo = 0x0c,
  kRepId = 0x0f, kNumeric = 0x10, kComplex = 0x12
};

TMColumnClass ClassOf(uint8_t t) {
  switch (t) {
    case kBool: return TMColumnClass::Boolean;
    case kByte: case kInt: case kLongInt: case kComplex: return TMColumnClass::Integer;
    case kMoney: case kFloat: case kDouble: case kNumeric: return TMColumnClass::Float;
    case kDateTime: return TMColumnClass::DateTime;
    case kBinary: case kOle: return TMColumnClass::Blob;
    default: return TMColumnClass::String;  // text, memo, replication id and anything newer
  }
}

int DefaultTimeoutMs() {
  if (const char* s = std::getenv("SHARERT_MDB_TIMEOUT"); s && *s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s, s + std::strlen(s), v, 10);
    if (ec == std::errc() && !*p && v > 0 && v < 86400) return v * 1000;
  }
  return 30000;
}

// ---- the child ----

#ifdef SHARERT_HAVE_LIBMDB
class TFrameOut {
public:
  explicit TFrameOut(int fd) : fd_(fd) { buf_.reserve(1 << 16); }
  void U8(uint8_t v) { buf_ += char(v); }
  void U32(uint32_t v) { buf_.append(reinterpret_cast<const char*>(&v), 4); }
  void U64(uint64_t v) { buf_.append(reinterpret_cast<const char*>(&v), 8); }
  void Text(const char* p, size_t n) {
    U32(uint32_t(n));
    buf_.append(p, n);
    if (buf_.size() >= (1 << 16)) Flush();
  }
  void Text(const std::string& s) { Text(s.data(), s.size()); }
  void Flush() {
    const char* p = buf_.data();
    size_t n = buf_.size();
    while (n) {
      ssize_t w = ::write(fd_, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ::_exit(3);  // the parent went away
      p += w;
      n -= size_t(w);
    }
    buf_.clear();
  }

private:
  int fd_;
  std::string buf_;
};

struct TChildFailure {
  std::string message;
};

std::vector<std::string> UserTables(MdbHandle* mdb) {
  if (!mdb_read_catalog(mdb, MDB_TABLE)) throw TChildFailure{"its catalogue cannot be read"};
  std::vector<std::string> names;
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (e->object_type == MDB_TABLE && mdb_is_user_table(e)) names.emplace_back(e->object_name);
  }
  return names;
}

void SendTable(MdbHandle* mdb, const std::string& name, TFrameOut& out) {
  MdbTableDef* t = mdb_read_table_by_name(mdb, const_cast<gchar*>(name.c_str()), MDB_TABLE);
  if (!t) throw TChildFailure{"table \"" + name + "\" cannot be read"};
  std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> guard(t, mdb_free_tabledef);
  if (!mdb_read_columns(t)) throw TChildFailure{"the columns of table \"" + name + "\" cannot be read"};
  mdb_rewind_table(t);
  unsigned n = t->num_cols;
  if (n > unsigned(kMaxColumns)) throw TChildFailure{"table \"" + name + "\" has too many columns"};
  std::vector<std::vector<char>> bufs(n, std::vector<char>(size_t(kBindSize) + 1));
  std::vector<int> lens(n, 0);
  std::vector<MdbColumn*> cols(n);
  out.U8('H');
  out.Text(name);
  out.U32(n);
  for (unsigned i = 0; i < n; ++i) {
    cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    mdb_bind_column(t, int(i) + 1, bufs[i].data(), &lens[i]);
    out.Text(cols[i]->name, std::strlen(cols[i]->name));
    out.U8(uint8_t(cols[i]->col_type));
  }
  uint64_t rows = 0;
  // A damaged page chain can make the row loop go round for ever: far more rows than the
  // table's head counts end the read.
  const uint64_t limit = std::max<uint64_t>(2ull * t->num_rows, uint64_t(t->num_rows) + 100000);
  while (mdb_fetch_row(t)) {
    if (rows >= limit)
      throw TChildFailure{"the file is damaged: table \"" + name + "\" yields more rows than the " +
                          std::to_string(t->num_rows) + " its head counts"};
    out.U8('R');
    for (unsigned i = 0; i < n; ++i) {
      MdbColumn* c = cols[i];
      if (c->col_type == MDB_BOOL) {  // never NULL in Access; libmdb gives "1" or "0"
        out.U8(1);
        out.Text(bufs[i].data(), std::strlen(bufs[i].data()));
      } else if (lens[i] <= 0) {
        out.U8(0);  // what mdb-export prints as an empty field
      } else if (c->col_type == MDB_OLE) {
        size_t size = 0;
        void* p = mdb_ole_read_full(mdb, c, &size);
        if (!p) throw TChildFailure{"an OLE value of table \"" + name + "\" cannot be read"};
        if (size > kMaxText) throw TChildFailure{"an OLE value of table \"" + name + "\" is too large"};
        out.U8(1);
        out.Text(static_cast<const char*>(p), size);
        std::free(p);
      } else {
        if (lens[i] >= kBindSize - 1)  // libmdb cuts a value at its buffer: refused, never cut
          throw TChildFailure{"a value in column \"" + std::string(c->name) + "\" of table \"" + name +
                              "\" is longer than " + std::to_string(kBindSize / 1024) + " KiB"};
        out.U8(1);
        out.Text(bufs[i].data(), size_t(lens[i]));
      }
    }
    ++rows;
  }
  out.U8('E');
  out.U64(rows);
}

[[noreturn]] void ChildMain(int fd, const std::string& file, const std::vector<std::string>* names) {
  TFrameOut out(fd);
  try {
    MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb) throw TChildFailure{"not an Access database, or its head is damaged"};
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    mdb_set_bind_size(mdb, kBindSize);
    std::vector<std::string> tables = UserTables(mdb);
    if (!names) {
      out.U8('L');
      out.U32(uint32_t(tables.size()));
      for (const auto& t : tables) out.Text(t);
    } else {
      for (const auto& want : *names) {
        // Access names are case-blind: the catalogue's spelling is the one libmdb finds.
        const std::string* found = nullptr;
        for (const auto& t : tables)
          if (t.size() == want.size() && strncasecmp(t.c_str(), want.c_str(), t.size()) == 0) found = &t;
        if (!found) throw TChildFailure{"no table \"" + want + "\""};
        SendTable(mdb, *found, out);
      }
    }
    out.U8('Z');
    out.Flush();
    // No clean-up: the process ends here, and libmdb's frees could only fail on a damaged file.
    ::_exit(0);
  } catch (const TChildFailure& f) {
    out.U8('X');
    out.Text(f.message);
  } catch (const std::exception& e) {
    out.U8('X');
    out.Text(std::string(e.what()));
  }
  out.Flush();
  ::_exit(0);
}
#endif

// ---- the parent ----

// Reads the child's stream with a time limit, keeps the tail of its stderr (libmdb's own
// complaints) for the message, and reaps it.
class TChild {
public:
  TChild(pid_t pid, int out, int err, int timeoutMs, const std::string& file)
      : pid_(pid), out_(out), err_(err), timeoutMs_(timeoutMs), file_(file) {}
  ~TChild() {
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int st;
      while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {}
    }
  }

  uint8_t U8() { return uint8_t(*Need(1)); }
  uint32_t U32() {
    uint32_t v;
    std::memcpy(&v, Need(4), 4);
    return v;
  }
  uint64_t U64() {
    uint64_t v;
    std::memcpy(&v, Need(8), 8);
    return v;
  }
  std::string_view Text() {
    uint32_t n = U32();
    if (n > kMaxText) Broken("a value longer than the limit");
    return std::string_view(Need(n), n);
  }

  // After 'Z' or 'X': the child must end by itself, normally.
  void Finish() {
    pid_t pid = pid_;
    pid_ = -1;
    int st = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
      pid_t r = ::waitpid(pid, &st, WNOHANG);
      if (r == pid) break;
      if (r < 0 && errno != EINTR) return;
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
        break;
      }
      ::usleep(1000);
    }
    if (WIFSIGNALED(st)) Fail("the Access reader was stopped by signal " + std::to_string(WTERMSIG(st)) + " after its last row");
  }

  [[noreturn]] void Fail(const std::string& what) {
    std::string msg = "\"" + file_ + "\": " + what;
    std::string tail = LastLine();
    if (!tail.empty()) msg += " (libmdb: " + tail + ")";
    throw EAccessError(msg);
  }

private:
  [[noreturn]] void Broken(const std::string& what) {
    // The stream is wrong or cut short: the child's fate tells why.
    pid_t pid = pid_;
    pid_ = -1;
    ::close(out_);
    out_ = -1;
    int st = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(timeoutMs_, 2000));
    for (;;) {
      pid_t r = ::waitpid(pid, &st, WNOHANG);
      if (r == pid) break;
      if (r < 0 && errno != EINTR) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
        break;
      }
      ::usleep(1000);
    }
    DrainErr();
    if (WIFSIGNALED(st) && WTERMSIG(st) != SIGKILL)
      Fail("the file is damaged: the Access reader crashed (signal " + std::to_string(WTERMSIG(st)) + ", " +
           strsignal(WTERMSIG(st)) + ")");
    if (WIFEXITED(st) && WEXITSTATUS(st) != 0)
      Fail("the file is damaged: the Access reader failed (exit code " + std::to_string(WEXITSTATUS(st)) + ")");
    Fail("the file is damaged: " + what);
  }

  void DrainErr() {
    if (err_ < 0) return;
    int fl = ::fcntl(err_, F_GETFL);
    ::fcntl(err_, F_SETFL, fl | O_NONBLOCK);
    char b[4096];
    ssize_t r;
    while ((r = ::read(err_, b, sizeof b)) > 0) KeepErr(b, size_t(r));
  }

  void KeepErr(const char* p, size_t n) {
    errText_.append(p, n);
    if (errText_.size() > 8192) errText_.erase(0, errText_.size() - 4096);
  }

  std::string LastLine() const {
    std::string s = errText_;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    size_t p = s.find_last_of('\n');
    if (p != std::string::npos) s.erase(0, p + 1);
    if (s.size() > 200) s.resize(200);
    for (char& c : s)
      if (uint8_t(c) < 0x20) c = ' ';
    return s;
  }

  // n bytes of the stream, valid until the next call.
  const char* Need(size_t n) {
    if (buf_.size() - pos_ < n) {
      buf_.erase(0, pos_);
      pos_ = 0;
      while (buf_.size() < n) Fill();
    }
    const char* p = buf_.data() + pos_;
    pos_ += n;
    return p;
  }

  void Fill() {
    for (;;) {
      pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
      int nfds = err_ >= 0 ? 2 : 1;
      int r = ::poll(fds, nfds, timeoutMs_);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) Broken(std::string("poll: ") + std::strerror(errno));
      if (r == 0) {
        ::kill(pid_, SIGKILL);
        DrainErr();
        Fail("the Access reader sent nothing for " + std::to_string(timeoutMs_ / 1000.0).substr(0, 4) +
             " s and was stopped; the file is damaged or the time limit (SHARERT_MDB_TIMEOUT) too short");
      }
      if (nfds == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        char b[4096];
        ssize_t k = ::read(err_, b, sizeof b);
        if (k > 0) KeepErr(b, size_t(k));
        else if (k == 0 || errno != EINTR) {
          ::close(err_);
          err_ = -1;
        }
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        size_t old = buf_.size();
        buf_.resize(old + (1 << 16));
        ssize_t k = ::read(out_, buf_.data() + old, 1 << 16);
        buf_.resize(old + size_t(std::max<ssize_t>(k, 0)));
        if (k > 0) return;
        if (k < 0 && errno == EINTR) continue;
        Broken("the Access reader's stream ended early");
      }
    }
  }

  pid_t pid_;
  int out_, err_;
  int timeoutMs_;
  std::string file_;
  std::string buf_;
  size_t pos_ = 0;
  std::string errText_;
};

// One cell of libmdb's text form into the column.
bool SetCell(TMColumn* c, TMColumnClass cls, std::string_view v) {
  switch (cls) {
    case TMColumnClass::Integer: {
      int64_t x;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x, 10);
      if (ec != std::errc() || p != v.data() + v.size()) return false;
      static_cast<TMIntColumn*>(c)->SetCurrentValue(x);
      return true;
    }
    case TMColumnClass::Float: {
      double x;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
      if (ec != std::errc() || p != v.data() + v.size()) return false;
      static_cast<TMFloatColumn*>(c)->SetCurrentValue(x);
      return true;
    }
    case TMColumnClass::Boolean: {
      bool t = v == "1" || v == "TRUE" || v == "True" || v == "true";
      if (!t && v != "0" && v != "FALSE" && v != "False" && v != "false") return false;
      static_cast<TMBoolColumn*>(c)->SetCurrentValue(t);
      return true;
    }
    case TMColumnClass::DateTime: {
      double d;
      if (!TryTextToDateTime(v, d)) return false;
      static_cast<TMFloatColumn*>(c)->SetCurrentValue(d);
      return true;
    }
    default:
      c->SetAsString(v);
      return true;
  }
}

}  // namespace

bool AccessReaderAvailable() {
#ifdef SHARERT_HAVE_LIBMDB
  return true;
#else
  return false;
#endif
}

TAccessDB::TAccessDB(std::string fileName, std::string password)
    : file_(std::move(fileName)), password_(std::move(password)), timeoutMs_(DefaultTimeoutMs()) {}

std::vector<std::string> TAccessDB::GetTableNames() {
  std::vector<std::string> list;
  Run(nullptr, &list, nullptr);
  return list;
}

void TAccessDB::ReadTables(const std::vector<std::string>& names, const TTableSink& each) {
  Run(&names, nullptr, &each);
}

void TAccessDB::ReadTable(const std::string& name, TMatrix& out) {
  std::vector<std::string> names{name};
  bool got = false;
  TTableSink sink = [&](const std::string&, TMatrix& m) {
    // Hand the columns and rows over: the reader's table is dropped after this call.
    TMemoryStream s;
    m.SaveToStreamAndClear(s);
    s.SetPosition(0);
    out.LoadFromStream(s);
    got = true;
  };
  Run(&names, nullptr, &sink);
  if (!got) throw EAccessError("\"" + file_ + "\": no table \"" + name + "\"");
}

void TAccessDB::Run(const std::vector<std::string>* names, std::vector<std::string>* list, const TTableSink* each) {
#ifndef SHARERT_HAVE_LIBMDB
  throw EAccessError("\"" + file_ + "\": this build reads no Access files (it was made without libmdb)");
#else
  {
    // The child would only fail later and less clearly.
    int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EAccessError("\"" + file_ + "\": " + std::strerror(errno));
    ::close(fd);
  }
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw EAccessError(std::string("pipe: ") + std::strerror(errno));
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw EAccessError(std::string("pipe: ") + std::strerror(errno));
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    throw EAccessError(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    ::close(out[0]);
    ::close(err[0]);
    ::dup2(err[1], 2);
    // A fault in libmdb ends the child by its signal, for the parent to report; the
    // host's own handlers (crash reporters, a fuzzer's) are not the child's business.
    for (int sig : {SIGPIPE, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM, SIGTERM, SIGINT}) ::signal(sig, SIG_DFL);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback([] { ::_exit(70); });
    ChildMain(out[1], file_, names);
  }
  ::close(out[1]);
  ::close(err[1]);
  TChild child(pid, out[0], err[0], timeoutMs_, file_);
  TMatrix m;
  std::vector<TMColumn*> cols;
  std::vector<TMColumnClass> classes;
  size_t tablesRead = 0;
  for (;;) {
    uint8_t tag = child.U8();
    if (tag == 'Z') break;
    if (tag == 'X') {
      std::string msg(child.Text());
      child.Finish();
      child.Fail(msg);
    }
    if (tag == 'L' && list) {
      uint32_t n = child.U32();
      if (n > 1u << 20) child.Fail("the file is damaged: an impossible table count");
      for (uint32_t i = 0; i < n; ++i) list->emplace_back(child.Text());
      continue;
    }
    if (tag != 'H' || !names || tablesRead >= names->size()) child.Fail("the Access reader's stream is out of order");
    std::string name(child.Text());
    uint32_t n = child.U32();
    if (n == 0 || n > uint32_t(kMaxColumns)) child.Fail("the file is damaged: table \"" + name + "\" has " + std::to_string(n) + " columns");
    m.ClearColumns();
    cols.clear();
    classes.clear();
    for (uint32_t i = 0; i < n; ++i) {
      std::string cname(child.Text());
      uint8_t type = child.U8();
      TMColumnClass cls = ClassOf(type);
      try {
        cols.push_back(m.AddColumn(cls, cname));
      } catch (const EMatrixError&) {
        child.Fail("the file is damaged: table \"" + name + "\" has column \"" + cname + "\" twice");
      }
      classes.push_back(cls);
    }
    uint64_t rows = 0;
    for (;;) {
      tag = child.U8();
      if (tag == 'E') break;
      if (tag == 'X') {
        std::string msg(child.Text());
        child.Finish();
        child.Fail(msg);
      }
      if (tag != 'R') child.Fail("the Access reader's stream is out of order");
      m.Append();
      for (uint32_t i = 0; i < n; ++i) {
        uint8_t flag = child.U8();
        if (flag == 0) continue;
        if (flag != 1) child.Fail("the Access reader's stream is out of order");
        std::string_view v = child.Text();
        if (!SetCell(cols[i], classes[i], v))
          child.Fail("the file is damaged: table \"" + name + "\", column \"" + cols[i]->Name() + "\", row " +
                     std::to_string(rows + 1) + " holds \"" + std::string(v.substr(0, 40)) + "\"");
      }
      ++rows;
    }
    if (child.U64() != rows) child.Fail("the Access reader's stream is out of order");
    ++tablesRead;
    m.First();
    (*each)(name, m);
  }
  child.Finish();
#endif
}

}  // namespace sharert
