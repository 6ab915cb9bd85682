// Conversion between container files and Access databases, table by table. TMDBToKvnDB reads
// every table of an Access (or SQLite) database into a container; TKvnDBToMDB writes the
// tables of a container into a copy of a template database. Access files are only read on
// this platform: the databases we write are SQLite files with the same tables and columns
// (the "SQLite form"), matched by name. Both classes are bases whose hooks the product
// converters (uZkyKvnDBExchange) override.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Share/platform/Platform.h"
#include "interfaces/uDatabase.h"

namespace sharert {

class TFileDB;
class TMatrix;
class TDataSet;

class TMDBToKvnDB {
public:
  TMDBToKvnDB() = default;
  virtual ~TMDBToKvnDB() = default;

  TProgressEvent OnProgress;
  // Only these tables (ASCII case-blind, in this order) when not empty; else every user table.
  std::vector<std::string> Tables;

  const std::string& MdbFileName() const { return mdbFile_; }
  // Remembers the database and its password (an Access password is never logged).
  bool LoadMDB(const std::string& fileName, const std::string& password);
  // Makes (or adds to) the container FileName: version 1, empty ident and password, every
  // table of the database; an existing container keeps the tables the database lacks. The
  // file is replaced whole at the end.
  void SaveAs(const std::string& fileName);
  // The same into a new container that replaces an existing FileName whole (upgrades).
  void SaveAsNew(const std::string& fileName);
  // The table loop: each table in the database's list order goes through DoQueryData.
  void LoadMdbData(TFileDB& db, const std::string& fileName, const std::string& password);

protected:
  // Reports index / count as a whole percent (ties to even) when a progress event is set.
  virtual void TableProgress(const std::string& tableName, int index, int count);
  virtual void DoBeforeSave(TFileDB& db) {}
  // The table has been read into `table`; the base stores it under its name. The rows may
  // be dropped on the way (the table is reused for the next one).
  virtual void DoQueryData(const std::string& tableName, TDatabase& source, TMatrix& table, TFileDB& db);
  // After the loop, with the database still at hand.
  virtual void DoAfterLoadMdbData(TFileDB& db, TDatabase& source) {}
  // Whether the loop reads a table at all (a converter that builds some tables after the
  // loop leaves them out of it); the base reads every table.
  virtual bool WantTable(const std::string& tableName) { return true; }

  std::string mdbFile_, mdbPassword_;

private:
  void Save(std::unique_ptr<TFileDB> db, const std::string& fileName);
};

class TKvnDBToMDB {
public:
  TKvnDBToMDB();
  virtual ~TKvnDBToMDB();

  TProgressEvent OnProgress;

  // Remembers the name and opens the container (one opened before is freed).
  bool LoadKvnDB(const std::string& fileName);
  TFileDB* FileDB() const { return db_.get(); }
  const std::string& KvnFileName() const { return kvnFile_; }
  // Writes the database FileName: a copy of Template (an SQLite file; an Access template is
  // refused, as is an Access target) in which every table of the template that the container
  // holds gets the container's rows. An empty Template asks MakeTemplate for the tables.
  // FileName is replaced whole at the end; password is for a template that has one.
  void SaveAs(const std::string& fileName, const std::string& templateFile, const std::string& password);
  // Appends every row of the table to the data set, fields matched to columns by name: text
  // fields get the text cut to the field's size (in characters, never inside one), the
  // column "REFORMLABEL" with every ",," made "," first; other fields the value. Columns
  // without a field are ignored; fields without a column keep the database default.
  static void SaveMatrixToDataSet(TMatrix& table, TDataSet& ds);

protected:
  virtual void TableProgress(const std::string& tableName, int index, int count);
  virtual void DoBeforeSave(TDatabase& target) {}
  // Empties the target table and writes the container table into it.
  virtual void DoQueryData(const std::string& tableName, TDatabase& target, TMatrix& table);
  // Creates the tables of the target when no template file is given; the base has none.
  virtual void MakeTemplate(TDatabase& target);

  std::string kvnFile_;
  std::unique_ptr<TFileDB> db_;
};

// Copies every user table of a database (Access or its SQLite form) into the container under
// its own name, in the database's list order; on a failure the tables copied so far stay.
void LoadFromMdb(TFileDB& db, const std::string& fileName, const std::string& password);

// Whole percent of index in count, ties to even, for the table loops.
void ReportTableProgress(const TProgressEvent& event, int index, int count);

}  // namespace sharert
