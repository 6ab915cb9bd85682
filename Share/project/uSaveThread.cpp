#include "Share/project/uSaveThread.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "Share/platform/Platform.h"
#include "Share/project/uProjectData.h"

namespace sharert {

namespace {

using Clock = std::chrono::steady_clock;

// The running count and the wait steps are shared between the threads that save and the
// thread that waits; every change is made under this lock.
std::mutex g_cs;
int g_running = 0;
int g_waitSteps = 0;

}  // namespace

int RunningSaveThreads() {
  std::lock_guard<std::mutex> g(g_cs);
  return g_running;
}

void DoSaveProjectInThread(TProjectData& Project) {
  {
    std::lock_guard<std::mutex> g(g_cs);
    g_waitSteps = 0;
  }
  TSaveThread::Start(Project);
}

void WaitingThread() {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(g_cs);
      if (g_running <= 0) return;
      // About 10 s after the last background save started, a save that hangs is given up.
      if (g_waitSteps > 100) {
        MsgOut("WaitingThread: " + std::to_string(g_running) + " background save(s) still running, not waited for");
        g_running = 0;
        return;
      }
      ++g_waitSteps;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

TSaveThread::TSaveThread(TProjectData& Project) : FPrjFile(Project.PrjFile()), FPrjName(Project.PrjInfo()->PrjName) {
  for (TCustomObject* o : *Project.BlobMngList()) Project.BlobMng(static_cast<TBlobMng*>(o)->BlobID, true);
  FCopy.reset(Project.CloneEx());
  std::lock_guard<std::mutex> g(g_cs);
  ++g_running;
  g_waitSteps = 0;
}

TSaveThread::~TSaveThread() = default;

void TSaveThread::Start(TProjectData& Project) {
  auto* t = new TSaveThread(Project);
  std::thread([t] {
    t->Execute();
    delete t;
  }).detach();
}

void TSaveThread::Execute() {
  // The copy goes to a complete new file that replaces the project file by rename, so a save
  // that fails (or a file held elsewhere) leaves the project file as it was.
  try {
    FCopy->SaveTo(FPrjFile);
  } catch (const std::exception& e) {
    MsgOut("TSaveThread " + FPrjName + ": " + e.what());
  }
  FCopy.reset();
  std::lock_guard<std::mutex> g(g_cs);
  if (g_running > 0) --g_running;
}

}  // namespace sharert
