// Opens a container from arbitrary bytes (both head kinds) and reads every block as a table
// and as a file (which only a block of the file kind may give); then changes it so that Delete and Put run over whatever survived the checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"

using namespace sharert;

template <class DB> static void Exercise(const uint8_t* data, size_t size) {
  TMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
  try {
    DB db(s);
    for (int i = 0; i < db.GetCount(); ++i) {
      std::string name = db.GetTableName(i);
      std::string bytes;
      db.GetTableStream(i, bytes);
      db.Get(name);
      // A table or a damaged block is refused with an exception, a file block read.
      // (Names may repeat; a name finds its first block.)
      const bool isFile = db.BlockKind(db.IndexOf(name)) == TFileDBBlockKind::File;
      try {
        db.GetFile(name);
        if (!isFile) __builtin_trap();
      } catch (const Exception&) {
        if (isFile) __builtin_trap();
      }
      db.BlockDataSize(i);
    }
    db.DamagedBlocks();
    if (db.GetCount() > 0) db.Delete(db.GetTableName(0));
    db.PutTableStream("fuzz", "abc", 1);
    TMemoryStream copy(db.Stream().Data());
    DB again(copy);
    std::string bytes;
    again.GetTableStream("fuzz", bytes);
    if (bytes != "abc") __builtin_trap();
  } catch (const Exception&) {
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both read paths: the fast codecs and zlib alone.
  SetFileDBFastCodec(size % 2 == 0);
  Exercise<TFileDB>(data, size);
  Exercise<TFileDB_PM>(data, size);
  return 0;
}
