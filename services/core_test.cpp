// The module core: gathering, manager slots, start-up order across dependencies and threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/device/Network.h"
#include "engine/prefs/Prefs.h"
#include "services/DummyManagers.h"
#include "services/testing/ServiceTestKit.h"

namespace ih {

// A module for these tests: finishes at once, when the test says, or from a thread of its own.
class TestModule : public BaseInitializer {
 public:
  OrvoModuleKey key = OrvoModuleKey::Custom;
  std::vector<OrvoModuleKey> dependencies;
  // Any value other than "sync" or "thread" behaves like "manual": the module stays unfinished
  // until Finish() is called.
  std::string finish = "manual";  // "sync", "manual" or "thread"

  OrvoModuleKey ModuleKey() const override { return key; }
  std::vector<OrvoModuleKey> ModuleDependencies() const override { return dependencies; }
  void Finish() { FinalizeInit(); }
  // The joinable check makes a second call harmless, as when a test joins and OnDestroy() joins
  // again.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Destroying a joinable std::thread terminates the process, and the thread also uses `this`, so
  // it has to end first. The join blocks until release() is true, so a test with "thread" modules
  // must set that before teardown.
  void OnDestroy() override { Join(); }

  // One list for all modules, in the order their InitStep() ran. It is static and outlives a test,
  // so SetUp() clears it, and it is guarded by startedMutex() because modules can be started from
  // other modules' threads.
  static std::vector<OrvoModuleKey>& started() {
    static std::vector<OrvoModuleKey> s;
    return s;
  }
  // Threads finish once this is set.
  static std::atomic<bool>& release() {
    static std::atomic<bool> r{false};
    return r;
  }
  static std::mutex& startedMutex() {
    static std::mutex m;
    return m;
  }

 protected:
  void InitStep() override {
    {
      // The lock ends with this inner scope, before FinalizeInit(). Finishing can start a
      // dependent module within the same call, and its InitStep() takes this same non-recursive
      // mutex; holding it here would deadlock.
      std::lock_guard lock(startedMutex());
      started().push_back(key);
    }
    // Finishes while the core is still inside its own start-up pass, which is what produces nested
    // passes.
    if (finish == "sync") FinalizeInit();
    if (finish == "thread")
      thread_ = std::thread([this] {
        while (!release()) std::this_thread::yield();
        // Runs on the module's own thread, so event handlers and the InitStep() of a dependent run
        // there too.
        FinalizeInit();
      });
  }

 private:
  std::thread thread_;
};

// These names are the JSON keys that WriteModule() writes.
IH_COMPONENT(TestModule, BaseInitializer) {
  t.Field("key", &TestModule::key);
  t.Field("dependencies", &TestModule::dependencies);
  t.Field("finish", &TestModule::finish);
}

namespace {

using ::testing::ElementsAre;
using testing::ServicesTest;

class CoreTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    TestModule::started().clear();
    // Left true by an earlier test, this would let threads finish before the test has added its
    // handlers.
    TestModule::release() = false;
  }
  // Initializers/<file>.json holding one TestModule.
  void WriteModule(const std::string& file, const std::string& key, const std::string& finish,
                   const std::string& dependencies = "[]") {
    // `key` and `finish` are put in quotes here, while `dependencies` is pasted as it is and must
    // already be a JSON array. The file name doubles as the object's name, which the core prints
    // in its log.
    WriteAsset("Initializers/" + file, Str(R"({"name": ")", file, R"(", "components": [{"type": "TestModule", "key": ")",
                                            key, R"(", "finish": ")", finish, R"(", "dependencies": )", dependencies, "}]}"));
  }
  // Searches the core's children, since that is where gathered modules end up. Null if no module
  // has the key.
  TestModule* Module(OrvoCore* core, OrvoModuleKey key) {
    for (TestModule* m : core->GetComponentsInChildren<TestModule>())
      if (m->key == key) return m;
    return nullptr;
  }
  // Returns a copy made under the lock, so the caller can read it while module threads still
  // append.
  std::vector<OrvoModuleKey> Started() {
    std::lock_guard lock(TestModule::startedMutex());
    return TestModule::started();
  }
  // A prefix: Str(kAll, n) gives the full line for n modules, while a search for kAll alone finds
  // the line with any count.
  static constexpr const char* kAll = "[ORVO] All modules are initialized. Module Count: ";
};

TEST_F(CoreTest, ModulesBecomeChildrenAndUnfilledSlotsGetPlaceholders) {
  WriteModule("First", "GameAnalyticsWrapper", "manual");
  WriteModule("Second", "FirebaseWrapper", "manual");
  OrvoCore* core = StartApp();

  EXPECT_EQ(OrvoCore::Instance(), core);
  EXPECT_EQ(CountLines("[CORE] Found initializer: First (TestModule)"), 1);
  EXPECT_EQ(CountLines("[CORE] Found initializer: Second (TestModule)"), 1);
  ASSERT_EQ(core->transform().childCount(), 2);
  EXPECT_EQ(Started(), (std::vector{OrvoModuleKey::GameAnalyticsWrapper, OrvoModuleKey::FirebaseWrapper}));

  EXPECT_NE(dynamic_cast<DummyUIManager*>(OrvoCore::UIManager()), nullptr);
  EXPECT_NE(dynamic_cast<DummyAnalyticsManager*>(OrvoCore::AnalyticsManager()), nullptr);
  EXPECT_NE(dynamic_cast<DummyAdManager*>(OrvoCore::AdManager()), nullptr);
  EXPECT_NE(dynamic_cast<DummyRemoteConfigManager*>(OrvoCore::RemoteConfigManager()), nullptr);
  // Consent is the exception among the slots: it stays null and gets no placeholder, so callers
  // have to check it.
  EXPECT_EQ(OrvoCore::ConsentManager(), nullptr);
  EXPECT_TRUE(HasLineContaining("[ORVO][CORE] No consent module is found"));
  // The placeholders were initialised in slot order.
  auto lines = Lines();
  // An absent line gets the index past the end, so a line missing on the left of EXPECT_LT makes
  // the check fail.
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("Dummy UI Manager initialized."), at("Dummy Analytics Manager Initialized."));
  EXPECT_LT(at("Dummy Analytics Manager Initialized."), at("Dummy Ad Manager Initialization."));
  // Placeholders are ready before the first real module starts.
  EXPECT_LT(at("Dummy Ad Manager Initialization."), at("[ORVO] Starting initialization for GameAnalyticsWrapper"));
  // Without a configuration the core says so and goes on.
  EXPECT_EQ(OrvoCore::Configuration(), nullptr);
  EXPECT_EQ(CountLines("[ORVO][CORE] No app configuration is found in the project. Please create one under the path "
                       "\"Resources/OrvoConfigs\" with the default name."),
            1);
}

TEST_F(CoreTest, AModuleWaitingForAnotherStartsWhenThatOneFinishes) {
  WriteModule("A", "GameAnalyticsWrapper", "sync", R"(["AdManager"])");
  WriteModule("B", "AdManager", "manual");
  OrvoCore* core = StartApp();
  std::vector<OrvoModuleKey> finished;
  // Adding the handler after StartApp() loses nothing here: B finishes only on request and A
  // cannot start before it.
  core->ModuleInitialized().Add([&](OrvoModuleKey k) { finished.push_back(k); });

  EXPECT_EQ(CountLines("[ORVO] Skipping module initialization GameAnalyticsWrapper. It has 1 more dependencies to be "
                       "initialized."),
            1);
  EXPECT_EQ(Started(), std::vector{OrvoModuleKey::AdManager});
  EXPECT_FALSE(core->IsModuleFinalized(OrvoModuleKey::AdManager));

  // The next pass runs inside this call. A starts and, being "sync", finishes before Finish()
  // returns, with no tick in between.
  Module(core, OrvoModuleKey::AdManager)->Finish();
  EXPECT_EQ(Started(), (std::vector{OrvoModuleKey::AdManager, OrvoModuleKey::GameAnalyticsWrapper}));
  // AdManager is reported first, although A finishes inside the same call: the event goes out
  // before the pass that starts the dependents.
  EXPECT_EQ(finished, (std::vector{OrvoModuleKey::AdManager, OrvoModuleKey::GameAnalyticsWrapper}));
  EXPECT_TRUE(core->IsModuleFinalized(OrvoModuleKey::GameAnalyticsWrapper));
  EXPECT_EQ(CountLines("[ORVO] Finalized initialization for AdManager"), 1);
  EXPECT_EQ(CountLines(Str(kAll, 2)), 1);
}

TEST_F(CoreTest, AMissingDependencyIsSkippedOnEveryPassAndStartUpNeverCompletes) {
  // No module has this key. The placeholder in the remote-configuration slot does not satisfy a
  // dependency; only a finished module does.
  WriteModule("A", "GameAnalyticsWrapper", "sync", R"(["RemoteConfigManager"])");
  WriteModule("B", "AdManager", "manual");
  WriteModule("C", "FirebaseWrapper", "manual");
  OrvoCore* core = StartApp();
  const std::string skip =
      "[ORVO] Skipping module initialization GameAnalyticsWrapper. It has 1 more dependencies to be initialized.";
  EXPECT_EQ(CountLines(skip), 1);
  // Each finish triggers another pass over the modules, and each pass logs the skip again: once at
  // start, then 2, then 3.
  Module(core, OrvoModuleKey::AdManager)->Finish();
  EXPECT_EQ(CountLines(skip), 2);
  Module(core, OrvoModuleKey::FirebaseWrapper)->Finish();
  EXPECT_EQ(CountLines(skip), 3);
  EXPECT_FALSE(HasLineContaining(kAll));
  EXPECT_EQ(Module(core, OrvoModuleKey::GameAnalyticsWrapper)->Status(), InitStatus::NotStarted);
}

TEST_F(CoreTest, ModulesFinishingInsideStartInitChainWithoutStartingTwice) {
  // C waits for B, B for A; all finish synchronously, so the whole chain runs in nested passes.
  WriteModule("1", "FacebookWrapper", "sync", R"(["FirebaseWrapper"])");
  WriteModule("2", "FirebaseWrapper", "sync", R"(["AdManager"])");
  WriteModule("3", "AdManager", "sync");
  WriteModule("4", "GameAnalyticsWrapper", "sync");
  OrvoCore* core = StartApp();
  // The first pass skips 1 and 2 and starts 3. Its finish opens a nested pass that starts 2, whose
  // finish opens one that starts 1, and that one's finish opens the pass that starts 4. When the
  // outer passes resume they meet modules already started and must leave them alone.
  EXPECT_EQ(Started(), (std::vector{OrvoModuleKey::AdManager, OrvoModuleKey::FirebaseWrapper,
                                    OrvoModuleKey::FacebookWrapper, OrvoModuleKey::GameAnalyticsWrapper}));
  // Several nested passes return with everything finished, yet completion is announced once.
  EXPECT_EQ(CountLines(Str(kAll, 4)), 1);
  for (OrvoModuleKey k : {OrvoModuleKey::AdManager, OrvoModuleKey::FirebaseWrapper, OrvoModuleKey::FacebookWrapper,
                          OrvoModuleKey::GameAnalyticsWrapper})
    EXPECT_TRUE(core->IsModuleFinalized(k)) << OrvoModuleKeyName(k);
}

TEST_F(CoreTest, ModulesFinishingFromTheirOwnThreadsStartTheirDependentOnce) {
  const std::vector<std::string> keys = {"AdManager", "RemoteConfigManager", "FirebaseWrapper", "AppsFlyerWrapper",
                                         "FacebookWrapper"};
  std::string all = "[";
  for (size_t i = 0; i < keys.size(); ++i) {
    WriteModule("T" + std::to_string(i), keys[i], "thread");
    // Builds a JSON array of all five keys, with a comma before each entry but the first.
    all += (i ? ", \"" : "\"") + keys[i] + "\"";
  }
  // Depends on all five, so it starts on whichever thread finishes last.
  WriteModule("Z", "GameAnalyticsWrapper", "sync", all + "]");
  OrvoCore* core = StartApp();
  // Atomic because the handler below can run on several threads.
  std::atomic<int> raisedOffMain{0};
  const auto mainThread = std::this_thread::get_id();
  core->ModuleInitialized().Add([&](OrvoModuleKey) {
    if (std::this_thread::get_id() != mainThread) ++raisedOffMain;
  });
  // The order matters: the handler is in place before any thread may finish, and the joins below
  // would wait forever without this.
  TestModule::release() = true;
  // Five threads finish at once; the core's locks keep their walks apart.
  for (TestModule* m : core->GetComponentsInChildren<TestModule>()) m->Join();
  // No tick is needed after the joins. The last thread starts and finalizes the dependent within
  // its own FinalizeInit() call, before it ends.
  ASSERT_TRUE(core->IsModuleFinalized(OrvoModuleKey::GameAnalyticsWrapper));
  auto started = Started();
  EXPECT_EQ(std::count(started.begin(), started.end(), OrvoModuleKey::GameAnalyticsWrapper), 1);
  EXPECT_EQ(started.size(), keys.size() + 1);
  EXPECT_EQ(CountLines(Str(kAll, 6)), 1);
  // The event is raised on the thread that finished the module and is not passed to the main
  // thread, so handlers must be ready to run elsewhere.
  EXPECT_GE(raisedOffMain.load(), 1);
}

TEST_F(CoreTest, ASecondCoreRemovesItselfAndTheFirstKeepsRunning) {
  WriteModule("A", "AdManager", "manual");
  OrvoCore* first = StartApp();
  ClearLog();
  // Awake runs inside AddComponent(), so the checks that follow already see how the second core
  // reacted.
  auto* later = (new GameObject("OrvoCore"))->AddComponent<OrvoCore>();
  EXPECT_EQ(OrvoCore::Instance(), first);
  EXPECT_TRUE(Lines().empty()) << "the second core did something";
  // Still 1: the second core did not count another session.
  EXPECT_EQ(Prefs::GetInt("orvo-sdk-session-count"), 1);
  Ref<OrvoCore> laterRef = later;
  // Removal is deferred to the frame, so the object is gone only after a tick; until then it
  // exists but stays idle.
  Tick();
  EXPECT_FALSE(laterRef);
  EXPECT_EQ(OrvoCore::Instance(), first);
  Module(first, OrvoModuleKey::AdManager)->Finish();
  EXPECT_EQ(CountLines(Str(kAll, 1)), 1);
}

TEST_F(CoreTest, TheCoreSurvivesSceneLoads) {
  OrvoCore* core = StartApp();
  Ref<OrvoCore> ref = core;
  WriteAsset("scenes/Next", R"({"roots": [{"name": "Thing"}]})");
  world_->LoadSceneNow("Next");
  // A Ref would turn false if the scene load had destroyed the core along with the old scene's
  // objects.
  EXPECT_TRUE(ref);
  EXPECT_EQ(OrvoCore::Instance(), core);
}

TEST_F(CoreTest, ADuplicateModuleKeyIsAnErrorAndTheSecondIsLeftOut) {
  WriteModule("A", "AdManager", "manual");
  WriteModule("B", "AdManager", "sync");
  OrvoCore* core = StartApp();
  // The first module gathered keeps the key. The one left out does not count towards completion
  // either, so the total below is 1 and not 2.
  EXPECT_EQ(core->GetComponentsInChildren<TestModule>().size(), 1u);
  EXPECT_TRUE(HasLineContaining("[ORVO][CORE] Initializer B uses the module key AdManager"));
  Module(core, OrvoModuleKey::AdManager)->Finish();
  EXPECT_EQ(CountLines(Str(kAll, 1)), 1);
}

TEST_F(CoreTest, ReachabilityIsCheckedEveryThreeSecondsAndOnFocusAndResume) {
  Network::SetReachabilityOverride(NetworkReachability::NotReachable);
  OrvoCore* core = StartApp();
  std::vector<NetworkReachability> changes;
  core->NetworkReachabilityChanged().Add([&](NetworkReachability r) { changes.push_back(r); });
  // The first check comes with the first frame, not inside StartApp(), so the handler added above
  // still hears it. The starting value is the local area network, which is why being offline is
  // already a change.
  Tick();
  EXPECT_THAT(changes, ElementsAre(NetworkReachability::NotReachable));
  EXPECT_EQ(CountLines("[INTERNET] Network reachability changed from ReachableViaLocalAreaNetwork to NotReachable"), 1);
  EXPECT_EQ(CountLines("[INTERNET] Network reachability: NotReachable"), 1);

  // Real time counts, so a paused game still checks.
  Time::set_timeScale(0.f);
  Network::SetReachabilityOverride(NetworkReachability::ViaCarrier);
  // 170 ticks are 2.83 s, just under the interval; the next 12 bring it to 3.03 s and trigger the
  // check.
  Tick(170);
  EXPECT_EQ(changes.size(), 1u);
  Tick(12);
  EXPECT_THAT(changes, ElementsAre(NetworkReachability::NotReachable, NetworkReachability::ViaCarrier));
  EXPECT_EQ(CountLines("[INTERNET] Network reachability changed from NotReachable to ReachableViaCarrierDataNetwork"),
            1);

  Network::SetReachabilityOverride(NetworkReachability::ViaLocalArea);
  // Losing focus checks nothing. Regaining it checks at once, with no tick and without waiting for
  // the interval.
  world_->SendApplicationFocus(false);
  EXPECT_EQ(changes.size(), 2u);
  world_->SendApplicationFocus(true);
  EXPECT_EQ(changes.size(), 3u);
  Network::SetReachabilityOverride(NetworkReachability::NotReachable);
  // Pausing follows the same rule: the change goes unnoticed on the way out and is reported on
  // resume.
  world_->SendApplicationPause(true);
  EXPECT_EQ(changes.size(), 3u);
  world_->SendApplicationPause(false);
  EXPECT_EQ(changes.size(), 4u);
}

}  // namespace
}  // namespace ih
