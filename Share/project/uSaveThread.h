// Saving a snapshot of a project on a background thread, so that the user can go on editing:
// the snapshot is a deep copy taken on the calling thread, written by a thread of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace sharert {

class TProjectData;

// Called on the saving thread when a background save ends: the file, and why it could not be
// written (empty when it was). It must not touch the project, which the user may be editing.
using TSaveDone = std::function<void(const std::string& File, const std::string& Error)>;

// What a project knows of its background saves. The latest one started decides: while it
// has failed, the project counts as modified and the failure waits to be reported. Shared by
// the project and its saving threads.
class TBackgroundSaves {
public:
  // A save of this project begins; its number (increasing over all saves of the process).
  uint64_t Started();
  void Finished(uint64_t Save, const std::string& Error);
  // The project was written another way (a save on the calling thread): the saves running
  // now no longer decide anything.
  void Superseded();
  bool Failed() const;
  // "file: why" of the failure, empty when there is none; Take reports it once.
  std::string Error() const;
  std::string TakeError();

private:
  mutable std::mutex FLock;
  uint64_t FLatest = 0;
  std::string FError;
};

// Starts a background save of a copy of Project to its project file. The contents of the
// documents not read yet are read first (the copy has no working copy to read them from).
// OnDone, when given, hears how it ended; the project's BackgroundSaves() hear it too.
// Saves of one file are written in the order they were started: a save that finds a later
// snapshot already in the file writes nothing (and counts as done).
void DoSaveProjectInThread(TProjectData& Project, TSaveDone OnDone = {});
// Waits for the running background saves; gives up MaxSteps × 100 ms after the last one
// started (about 10 s). A save given up counts as failed for its project. Returns how many
// saves were given up.
int WaitingThread(int MaxSteps = 100);
// Background saves still running (not counting those given up).
int RunningSaveThreads();
// For tests: called on each saving thread with the file before anything is written.
void SetSaveThreadHook(std::function<void(const std::string& File)> Hook);

class TSaveThread {
public:
  // Takes the copy and starts at once; the thread frees the object when it is done.
  static void Start(TProjectData& Project, TSaveDone OnDone = {});
  virtual ~TSaveThread();
  TSaveThread(const TSaveThread&) = delete;
  TSaveThread& operator=(const TSaveThread&) = delete;

protected:
  TSaveThread(TProjectData& Project, TSaveDone OnDone);
  virtual void Execute();

private:
  std::unique_ptr<TProjectData> FCopy;
  std::string FPrjFile;
  std::string FPrjName;
  TSaveDone FOnDone;
  std::shared_ptr<TBackgroundSaves> FSaves;
  uint64_t FSave = 0;
};

}  // namespace sharert
