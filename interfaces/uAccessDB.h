// Access databases (Jet 3, Jet 4 ".mdb" and ACE ".accdb"), read through mdbtools' libmdb. The
// library reads every file in a child process that streams the rows back over a pipe: libmdb
// is not hardened against damaged files, and a crash or a hang there must not take the caller
// down. A crash, a time-out or a broken stream of the child becomes an EAccessError naming the
// file. Access files are only read; writing one is refused (the SQLite form stands in for it).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Share/platform/Exception.h"

namespace sharert {

class TMatrix;

class EAccessError : public Exception {
public:
  using Exception::Exception;
};

// True when the build has libmdb; without it every read raises EAccessError.
bool AccessReaderAvailable();

// One Access file. Each call runs one child process; nothing of the file stays open between calls.
class TAccessDB {
public:
  // password: the database password. libmdb reads Jet files without checking it, so it is
  // kept only to be handed on; it is never written to a log or a message.
  explicit TAccessDB(std::string fileName, std::string password = std::string());

  const std::string& FileName() const { return file_; }
  const std::string& Password() const { return password_; }
  // Longest wait, in milliseconds, for the child to send anything; then it is killed and the
  // read fails. SHARERT_MDB_TIMEOUT (seconds) sets the default (30 s).
  int TimeoutMs() const { return timeoutMs_; }
  void SetTimeoutMs(int ms) { timeoutMs_ = ms; }

  // The user tables, in the file's catalogue order.
  std::vector<std::string> GetTableNames();
  // The named tables, one after the other, each handed to `each` as a whole table (columns
  // typed from the Access column types) and reused for the next: memory stays in line with
  // the largest table. An unknown name raises EAccessError before any table is read.
  using TTableSink = std::function<void(const std::string& name, TMatrix& table)>;
  void ReadTables(const std::vector<std::string>& names, const TTableSink& each);
  void ReadTable(const std::string& name, TMatrix& out);

private:
  void Run(const std::vector<std::string>* names, std::vector<std::string>* list, const TTableSink* each);
  std::string file_, password_;
  int timeoutMs_;
};

}  // namespace sharert
