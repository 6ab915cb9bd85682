#include "Share/project/uSaveThread.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <utility>

#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/project/uProjectData.h"

namespace sharert {

namespace {

// The running saves and the wait steps are shared between the threads that save and the
// thread that waits; every change is made under this lock.
std::mutex g_cs;
std::map<uint64_t, std::shared_ptr<TBackgroundSaves>> g_running;  // by save number
int g_waitSteps = 0;

std::atomic<uint64_t> g_nextSave{0};

// Saves of one file take turns, and remember the latest snapshot written, so that an earlier
// snapshot that finishes late never replaces a later one.
struct TFileTurn {
  std::mutex Lock;
  uint64_t Written = 0;
};
std::mutex g_filesLock;
std::map<std::string, std::shared_ptr<TFileTurn>> g_files;

std::shared_ptr<TFileTurn> FileTurn(const std::string& File) {
  std::lock_guard<std::mutex> g(g_filesLock);
  std::shared_ptr<TFileTurn>& t = g_files[File];
  if (!t) t = std::make_shared<TFileTurn>();
  return t;
}

std::mutex g_hookLock;
std::function<void(const std::string&)> g_hook;

}  // namespace

uint64_t TBackgroundSaves::Started() {
  uint64_t n = ++g_nextSave;
  std::lock_guard<std::mutex> g(FLock);
  FLatest = n;
  return n;
}

void TBackgroundSaves::Finished(uint64_t Save, const std::string& Error) {
  std::lock_guard<std::mutex> g(FLock);
  if (Save == FLatest) FError = Error;  // an earlier save's outcome is overtaken by the later one
}

void TBackgroundSaves::Superseded() {
  uint64_t n = ++g_nextSave;
  std::lock_guard<std::mutex> g(FLock);
  FLatest = n;
  FError.clear();
}

bool TBackgroundSaves::Failed() const {
  std::lock_guard<std::mutex> g(FLock);
  return !FError.empty();
}

std::string TBackgroundSaves::Error() const {
  std::lock_guard<std::mutex> g(FLock);
  return FError;
}

std::string TBackgroundSaves::TakeError() {
  std::lock_guard<std::mutex> g(FLock);
  return std::exchange(FError, {});
}

int RunningSaveThreads() {
  std::lock_guard<std::mutex> g(g_cs);
  return int(g_running.size());
}

void SetSaveThreadHook(std::function<void(const std::string&)> Hook) {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_hook = std::move(Hook);
}

void DoSaveProjectInThread(TProjectData& Project, TSaveDone OnDone) {
  {
    std::lock_guard<std::mutex> g(g_cs);
    g_waitSteps = 0;
  }
  TSaveThread::Start(Project, std::move(OnDone));
}

int WaitingThread(int MaxSteps) {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(g_cs);
      if (g_running.empty()) return 0;
      // A while after the last background save started, a save that hangs is given up. Its
      // project learns that its file may not have been written.
      if (g_waitSteps > MaxSteps) {
        int n = int(g_running.size());
        MsgOut("WaitingThread: " + std::to_string(n) + " background save(s) still running, not waited for");
        for (auto& [save, saves] : g_running) saves->Finished(save, "the save did not finish in time");
        g_running.clear();
        return n;
      }
      ++g_waitSteps;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

TSaveThread::TSaveThread(TProjectData& Project, TSaveDone OnDone)
    : FPrjFile(Project.PrjFile()),
      FPrjName(Project.PrjInfo()->PrjName),
      FOnDone(std::move(OnDone)),
      FSaves(Project.BackgroundSaves()) {
  for (TCustomObject* o : *Project.BlobMngList()) Project.BlobMng(static_cast<TBlobMng*>(o)->BlobID, true);
  FCopy.reset(Project.CloneEx());
  FSave = FSaves->Started();
  std::lock_guard<std::mutex> g(g_cs);
  g_running.emplace(FSave, FSaves);
  g_waitSteps = 0;
}

TSaveThread::~TSaveThread() = default;

void TSaveThread::Start(TProjectData& Project, TSaveDone OnDone) {
  auto* t = new TSaveThread(Project, std::move(OnDone));
  std::thread([t] {
    t->Execute();
    delete t;
  }).detach();
}

void TSaveThread::Execute() {
  // The copy goes to a complete new file that replaces the project file by rename, so a save
  // that fails (or a file held elsewhere) leaves the project file as it was. The failure
  // reaches the project (it stays modified) and the caller's callback.
  std::string error;
  try {
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard<std::mutex> g(g_hookLock);
      hook = g_hook;
    }
    if (hook) hook(FPrjFile);
    if (FPrjFile.empty()) throw Exception("TProjectData.Save: 工程没有文件名");
    std::shared_ptr<TFileTurn> turn = FileTurn(FPrjFile);
    std::lock_guard<std::mutex> g(turn->Lock);
    if (turn->Written < FSave) {
      FCopy->SaveTo(FPrjFile);
      turn->Written = FSave;
    }
  } catch (const std::exception& e) {
    error = e.what();
    MsgOut("TSaveThread " + FPrjName + ": " + error);
  }
  FCopy.reset();
  FSaves->Finished(FSave, error.empty() ? error : FPrjFile + ": " + error);
  {
    std::lock_guard<std::mutex> g(g_cs);
    g_running.erase(FSave);  // nothing when the wait gave it up
  }
  if (FOnDone) {
    try {
      FOnDone(FPrjFile, error);
    } catch (const std::exception& e) {
      MsgOut("TSaveThread " + FPrjName + ": the completion callback raised: " + e.what());
    }
  }
}

}  // namespace sharert
