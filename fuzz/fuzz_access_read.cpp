// Reads arbitrary bytes as an Access file through the child-process reader: whatever libmdb
// does with them in the child (crash, hang, garbage), the caller gets tables or an
// EAccessError, never a crash of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "interfaces/uAccessDB.h"
#include "interfaces/uMatrix.h"
#include "fuzz/FuzzSupport.h"

using namespace sharert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = platform::NewTempFileName(".mdb");
  const fuzz::TInputFile in(name, data, size);
  if (!in.Ok()) return 0;
  TAccessDB db(in.Path());
  db.SetTimeoutMs(5000);
  try {
    std::vector<std::string> names = db.GetTableNames();
    if (names.size() > 50) names.resize(50);
    db.ReadTables(names, [](const std::string&, TMatrix& m) {
      for (m.First(); !m.Eof(); m.Next())
        for (int c = 0; c < m.GetColumnCount(); ++c) m.GetColumns(c)->GetAsString();
    });
  } catch (const EAccessError&) {
  } catch (const EMatrixError&) {
  }
  return 0;
}
