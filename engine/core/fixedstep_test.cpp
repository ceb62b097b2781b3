// The fixed step's phases as the systems see them, on one step thread and on two: the Sync of the system
// that steps on the worker first (its simulation starts on the worker right then, beside the others'
// syncs), then every other Sync in system order, then the simulations (without such a system, the last
// one goes on the worker when there are two threads), then every WriteBack in order, then the events.
// A system's WriteBack never starts before its own simulation and those of the systems before it are
// over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StepWorker.h"
#include "engine/core/World.h"

namespace ih {
namespace {

struct Journal {
  std::vector<std::string> mainThread;  // phases seen on the main thread, in order
  std::atomic<int> simulatedSteps[2] = {0, 0};  // per system, in order
  std::atomic<bool> simulationStarted[2] = {false, false};
  bool waitForSecondInFirstSync = false;  // where it should be running, give it time to show up
  bool secondRunningDuringFirstSync = false;
  int steps = 0;
  bool writeBackBeforeSimulationsEnded = false;
};

class PhaseSystem : public WorldSystem {
 public:
  PhaseSystem(Journal& j, int index, std::string name, bool simulates, int slowMs = 0)
      : journal(j), index(index), name(std::move(name)), simulates(simulates), slowMs(slowMs) {}
  void OnFixedStepSync() override {
    if (index == 0) {
      ++journal.steps;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (journal.waitForSecondInFirstSync && !journal.simulationStarted[1] &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
      journal.secondRunningDuringFirstSync = journal.simulationStarted[1];
    }
    journal.mainThread.push_back(name + ".sync");
  }
  bool SimulatesThisStep() override { return simulates; }
  bool StepsOnWorker() const override { return onWorker; }
  void OnFixedStepSimulate() override {
    journal.simulationStarted[index] = true;
    simulatedOn = std::this_thread::get_id();
    // The slow one makes a write-back that does not wait show up as reading a half-done step.
    if (slowMs) std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
    ++journal.simulatedSteps[index];
    if (throwInSimulate) throw std::runtime_error("the crowd fell over");
  }
  void OnFixedStepWriteBack() override {
    for (int i = 0; i <= index; ++i)
      if (journal.simulatedSteps[i] != journal.steps) journal.writeBackBeforeSimulationsEnded = true;
    journal.mainThread.push_back(name + ".writeBack");
  }
  void OnFixedStepEvents() override { journal.mainThread.push_back(name + ".events"); }

  Journal& journal;
  int index;
  std::string name;
  bool simulates;
  int slowMs;
  bool throwInSimulate = false;
  bool onWorker = false;
  std::thread::id simulatedOn;
};

struct Rig {
  explicit Rig(int threads, bool secondSimulates = true, bool secondOnWorker = true) {
    world.SetStepThreads(threads);
    a = world.AddSystem(std::make_unique<PhaseSystem>(journal, 0, "a", true), 10);
    b = world.AddSystem(std::make_unique<PhaseSystem>(journal, 1, "b", secondSimulates, 30), 20);
    b->onWorker = secondOnWorker;
  }
  World world;
  Journal journal;
  PhaseSystem* a;
  PhaseSystem* b;
};

TEST(FixedStepPhases, RunInOrderAndWriteBackWaitsForEverySimulation) {
  for (bool secondOnWorker : {true, false})
  for (int threads : {1, 2}) {
    SCOPED_TRACE(testing::Message() << threads << " threads, second steps on the worker: " << secondOnWorker);
    Rig rig(threads, true, secondOnWorker);
    const bool beside = secondOnWorker && threads == 2;
    rig.journal.waitForSecondInFirstSync = beside;
    rig.world.Tick(0.02f);
    // The order is the same on one thread as on two, so a run does not depend on the thread count.
    const std::vector<std::string> expected = {secondOnWorker ? "b.sync" : "a.sync", secondOnWorker ? "a.sync" : "b.sync",
                                               "a.writeBack", "b.writeBack", "a.events", "b.events"};
    EXPECT_EQ(rig.journal.mainThread, expected);
    EXPECT_EQ(rig.journal.simulatedSteps[1], 1);
    EXPECT_FALSE(rig.journal.writeBackBeforeSimulationsEnded);
    // Handed over before the other syncs, it runs beside them.
    EXPECT_EQ(rig.journal.secondRunningDuringFirstSync, beside);
    const std::thread::id main = std::this_thread::get_id();
    EXPECT_EQ(rig.a->simulatedOn, main);
    if (threads == 1) {
      EXPECT_EQ(rig.b->simulatedOn, main);
    } else {
      EXPECT_NE(rig.b->simulatedOn, main);
      EXPECT_EQ(rig.b->simulatedOn, rig.world.stepWorkerThread());
    }
  }
}

TEST(FixedStepPhases, ALoneSimulationStaysOnTheMainThread) {
  // Handing the only simulation over would just add a wait.
  Rig rig(2, /*secondSimulates=*/false);
  rig.world.Tick(0.02f);
  EXPECT_EQ(rig.a->simulatedOn, std::this_thread::get_id());
  EXPECT_EQ(rig.b->simulatedOn, std::thread::id{});
  EXPECT_EQ(rig.world.stepWorkerThread(), std::thread::id{});
}

TEST(FixedStepPhases, AThrowOnTheWorkerIsLoggedOnTheMainThreadAndTheStepGoesOn) {
  Log::SetConsole(false);
  LogCapture log;
  Rig rig(2);
  rig.b->throwInSimulate = true;
  rig.world.Tick(0.02f);
  EXPECT_TRUE(log.Contains("OnFixedStepSimulate of a world system"));
  EXPECT_TRUE(log.Contains("the crowd fell over"));
  EXPECT_EQ(rig.journal.mainThread.back(), "b.events");
  // The worker is still there for the next step.
  rig.b->throwInSimulate = false;
  rig.journal.mainThread.clear();
  rig.world.Tick(0.02f);
  EXPECT_EQ(rig.journal.mainThread.size(), 6u);
  EXPECT_EQ(rig.b->simulatedOn, rig.world.stepWorkerThread());
  Log::SetConsole(true);
}

TEST(StepWorker, RunsEveryJobOnOneThreadOfItsOwn) {
  StepWorker worker;
  EXPECT_FALSE(worker.started());
  worker.Wait();  // nothing handed over: returns at once
  struct Context {
    int runs = 0;
    std::vector<std::thread::id> threads;
  } ctx;
  for (int i = 0; i < 1000; ++i) {
    worker.Run(
        [](void* c) {
          auto& x = *static_cast<Context*>(c);
          ++x.runs;
          if (x.threads.empty() || x.threads.back() != std::this_thread::get_id())
            x.threads.push_back(std::this_thread::get_id());
        },
        &ctx);
    worker.Wait();
  }
  EXPECT_EQ(ctx.runs, 1000);
  ASSERT_EQ(ctx.threads.size(), 1u);
  EXPECT_NE(ctx.threads[0], std::this_thread::get_id());
  EXPECT_EQ(ctx.threads[0], worker.threadId());
}

}  // namespace
}  // namespace ih
