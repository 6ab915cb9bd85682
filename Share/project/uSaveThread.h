// Saving a snapshot of a project on a background thread, so that the user can go on editing:
// the snapshot is a deep copy taken on the calling thread, written by a thread of its own.
#pragma once
#include <memory>
#include <string>
#include <thread>

namespace sharert {

class TProjectData;

// Starts a background save of a copy of Project to its project file.
void DoSaveProjectInThread(const TProjectData& Project);
// Waits for the running background saves; gives up about 10 s after the last one started.
void WaitingThread();
// Background saves still running.
int RunningSaveThreads();

class TSaveThread {
public:
  // Takes the copy and starts at once; the thread frees the object when it is done.
  static void Start(const TProjectData& Project);
  virtual ~TSaveThread();

protected:
  explicit TSaveThread(const TProjectData& Project);
  virtual void Execute();

private:
  std::unique_ptr<TProjectData> FCopy;
  std::string FPrjFile;
  std::string FPrjName;
};

}  // namespace sharert
