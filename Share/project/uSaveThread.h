// Saving a snapshot of a project on a background thread, so that the user can go on editing:
// the snapshot is a deep copy taken on the calling thread, written by a thread of its own.
#pragma once
#include <memory>
#include <string>

namespace sharert {

class TProjectData;

// Starts a background save of a copy of Project to its project file. The contents of the
// documents not read yet are read first (the copy has no working copy to read them from).
void DoSaveProjectInThread(TProjectData& Project);
// Waits for the running background saves; gives up about 10 s after the last one started.
void WaitingThread();
// Background saves still running.
int RunningSaveThreads();

class TSaveThread {
public:
  // Takes the copy and starts at once; the thread frees the object when it is done.
  static void Start(TProjectData& Project);
  virtual ~TSaveThread();
  TSaveThread(const TSaveThread&) = delete;
  TSaveThread& operator=(const TSaveThread&) = delete;

protected:
  explicit TSaveThread(TProjectData& Project);
  virtual void Execute();

private:
  std::unique_ptr<TProjectData> FCopy;
  std::string FPrjFile;
  std::string FPrjName;
};

}  // namespace sharert
