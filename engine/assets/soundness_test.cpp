// What the loader does with hostile or broken folders: cycles, runaway sizes, unreadable entries.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"
#include "engine/testing/ScratchDir.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

// Copies the template it names as soon as it wakes, like a service that brings its SDK object along.
class WakeSpawner : public Behaviour {
 public:
  Ref<GameObject> prefab;
  Ref<GameObject> other;  // only named, never copied
  // Runs inside the Instantiate or scene load that made the object, so a template whose prefab
  // leads back to itself would go on copying within a single call.
  void Awake() override {
    if (prefab) Instantiate(*prefab);
  }
};
// CopiedOnWake tells the folder check that this reference is copied on waking, so it follows
// prefab links when it looks for endless copying. The field other lacks the mark, which is why
// templates may name each other through it.
IH_COMPONENT(WakeSpawner, Behaviour) {
  t.Field("prefab", &WakeSpawner::prefab).CopiedOnWake();
  t.Field("other", &WakeSpawner::other);
}

class LinkHolder : public AssetRecord {
 public:
  Ref<GameObject> scene;
};
IH_ASSET(LinkHolder, AssetRecord) { t.Field("scene", &LinkHolder::scene); }

// An assets folder written by the test: path without ".json" → file text.
class AssetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsole(false); }
  void TearDown() override { Log::SetConsole(true); }

  // Adds files and leaves older ones in place, so a test that loops over cases empties root first.
  // Each temporary stream closes at the end of its statement, so the text is written before the
  // store reads it. Clear comes last so that nothing loaded from an earlier set answers for the
  // new one.
  void Write(const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files) {
      fs::path f = root / (path + ".json");
      fs::create_directories(f.parent_path());
      std::ofstream(f) << text;
    }
    Resources::SetRoot(root);
    AssetStore::Current().Clear();
  }
  std::string Problems() {
    std::string all;
    for (const std::string& p : AssetStore::Current().ValidateAll()) all += p + "\n";
    return all;
  }

  // GoogleTest builds a new fixture for each test, so the world starts fresh, but cases looped
  // over inside one test share it.
  fs::path root = testing::ScratchDir("assets");
  World world;
};

TEST_F(AssetFolderTest, CyclesThatWouldLoadOrWakeWithoutEndAreNamedWithTheirChain) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* problem;
  };
  // Each problem is a fragment that must appear somewhere in the output. The odd spellings matter:
  // "templates/./A" and "templates//A" must be reduced to templates/A before the chain is
  // compared, or the cycle would look like a walk through different files.
  const Case cases[] = {
      {"a scene naming itself",
       {{"scenes/Loop", R"({"roots": [{"components": [{"type": "WakeSpawner", "other": {"asset": "scenes/Loop"}}]}]})"}},
       "scenes/Loop.json: /roots/0/components/0/other: refers back to 'scenes/Loop', which is still loading "
       "(scenes/Loop -> scenes/Loop)"},
      {"a scene naming itself through a record",
       {{"scenes/Loop", R"({"roots": [{"components": [{"type": "WakeSpawner", "other": {"asset": "records/Link"}}]}]})"},
        {"records/Link", R"({"type": "LinkHolder", "scene": {"asset": "scenes/Loop"}})"}},
       "records/Link.json: /scene: refers back to 'scenes/Loop', which is still loading "
       "(scenes/Loop -> records/Link -> scenes/Loop)"},
      {"a template copying itself under another spelling",
       {{"templates/A", R"({"children": [{"template": "templates/./A"}]})"}},
       "templates/A.json: /children/0/template: 'templates/A' includes itself (templates/A -> templates/A)"},
      {"two templates copying each other",
       {{"templates/A", R"({"children": [{"template": "templates/B"}]})"},
        {"templates/B", R"({"children": [{"template": "templates//A"}]})"}},
       "includes itself (templates/A -> templates/B -> templates/A)"},
      {"a prefab that is its own template",
       {{"templates/Sdk", R"({"components": [{"type": "WakeSpawner", "prefab": {"asset": "templates/Sdk"}}]})"}},
       "templates/Sdk.json: /components/0/prefab: copies a template that, woken, copies this one again, without "
       "end (templates/Sdk -> templates/Sdk)"},
      {"a prefab that is its own root",
       {{"templates/Sdk", R"({"components": [{"type": "WakeSpawner", "prefab": {"ref": "."}}]})"}},
       "templates/Sdk.json: /components/0/prefab: copies a template that, woken, copies this one again"},
      {"two prefabs copying each other",
       {{"templates/P", R"({"components": [{"type": "WakeSpawner", "prefab": {"asset": "templates/Q"}}]})"},
        {"templates/Q", R"({"children": [{"components": [{"type": "WakeSpawner", "prefab": {"asset": "templates/P"}}]}]})"}},
       "(templates/P -> templates/Q -> templates/P)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    Write(c.files);
    std::string problems = Problems();
    EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
  }
  // One cycle of two prefabs is one message, not one per member.
  std::string twoPrefabs = Problems();
  // Reads the files of the last case, which must therefore stay the pair of prefabs. The first and
  // last match share a position when the phrase occurs once; both would be npos if it were absent,
  // but the loop has just required that message's chain.
  EXPECT_EQ(twoPrefabs.find("without end"), twoPrefabs.rfind("without end")) << twoPrefabs;
}

// A and B name each other only through other, and C names itself the same way, so nothing is
// copied in a circle. The prefab links run from S to B to C and stop there, since C has no prefab.
TEST_F(AssetFolderTest, ReferencesThatOnlyPointAtEachOtherStayFine) {
  Write({{"templates/A", R"({"components": [{"type": "WakeSpawner", "other": {"asset": "templates/B"}}]})"},
         {"templates/B", R"({"components": [{"type": "WakeSpawner", "other": {"asset": "templates/A"},
                                                                  "prefab": {"asset": "templates/C"}}]})"},
         {"templates/C", R"({"components": [{"type": "WakeSpawner", "other": {"ref": "."}}]})"},
         {"scenes/S", R"({"roots": [{"components": [{"type": "WakeSpawner", "prefab": {"asset": "templates/B"}}]}]})"}});
  EXPECT_EQ(Problems(), "");
  auto* a = Resources::Load<WakeSpawner>("templates/A");
  ASSERT_TRUE(a && a->other);
  EXPECT_EQ(a->other->GetComponent<WakeSpawner>()->other.get(), &a->gameObject());
  // Waking the scene copies B, and waking that copy copies C, so finding C(Clone) shows that both
  // steps ran.
  ASSERT_TRUE(world.LoadSceneNow("S"));
  EXPECT_NE(world.Find("C(Clone)"), nullptr) << "a prefab that copies something else is copied";
}

TEST_F(AssetFolderTest, AnInstantiateThatWouldCopyItselfAgainIsRefusedAtRunTime) {
  Write({{"templates/Sdk", R"({"components": [{"type": "WakeSpawner", "prefab": {"asset": "templates/Sdk"}}]})"},
         {"templates/P", R"({"components": [{"type": "WakeSpawner", "prefab": {"asset": "templates/Q"}}]})"},
         {"templates/Q", R"({"components": [{"type": "WakeSpawner", "prefab": {"asset": "templates/P"}}]})"}});
  LogCapture log;
  for (const char* t : {"templates/Sdk", "templates/P"}) {
    SCOPED_TRACE(t);
    // Taken before Load, so the expected growth of 1 or 2 also shows that loaded templates are not
    // counted as live objects.
    size_t before = world.liveObjectCount();
    auto* model = Resources::Load<GameObject>(t);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(Instantiate(*model), nullptr);
    // The first copy and, for the pair, the other's copy; the one that would start over is refused.
    EXPECT_EQ(world.liveObjectCount() - before, std::string(t) == "templates/P" ? 2u : 1u);
  }
  // The names differ because the refused object differs: in the copy of Sdk the link to itself now
  // points at the copy, hence the (Clone), while Q's link still points at the template P.
  EXPECT_TRUE(log.Contains("Instantiate: refused to copy 'Sdk(Clone)' while a copy of it wakes up"));
  EXPECT_TRUE(log.Contains("refused to copy 'P' while a copy of it wakes up (P -> Q -> P)"));
  // Outside a wake-up the same template copies as often as asked.
  world.Tick(1 / 60.f);
  // The refusal must last only as long as the wake-up; a mark left behind would make this call
  // return null.
  auto* plain = Resources::Load<GameObject>("templates/P");
  EXPECT_NE(Instantiate(*plain), nullptr);
  // The check still names the cycles of templates the game had loaded before it ran.
  std::string problems = Problems();
  EXPECT_NE(problems.find("(templates/P -> templates/Q -> templates/P)"), std::string::npos) << problems;
  EXPECT_NE(problems.find("(templates/Sdk -> templates/Sdk)"), std::string::npos) << problems;
}

// Repeats open and close n times around inner: Nested("[", "", "]", 2) gives [[]]. With an empty
// close it also builds flat lists, such as 63 times "{}," followed by "{}" for 64 objects.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += open;
  s += inner;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

TEST_F(AssetFolderTest, AbsurdSizesAreRefusedNamingTheFileAndTheField) {
  std::string manyComponents = R"({"components": [)";
  for (int i = 0; i < 1000; ++i) manyComponents += std::string(i ? "," : "") + R"({"type": "WakeSpawner"})";
  manyComponents += "]}";
  std::string manyObjects = R"({"children": [)";
  // One root, 70 children and 64 grandchildren under each make 1 + 70 + 70 × 64 = 4551 objects.
  // The tree stays three levels deep, so the limit on the count is reached without touching the
  // one on depth.
  for (int i = 0; i < 70; ++i) manyObjects += std::string(i ? "," : "") + R"({"children": [)" + Nested("{},", "{}", "", 63) + "]}";
  manyObjects += "]}";
  std::string longList = R"({"x": [)";
  for (int i = 0; i < 10001; ++i) longList += std::string(i ? "," : "") + "0";
  longList += "]}";
  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  };
  // The opening text {"children": [ is 14 characters and opens two levels, an object and an array.
  // The 256 allowed levels are used up after 128 repeats, or 1792 characters, so the next brace at
  // column 1793 is refused. At 40 repeats the text has only 81 levels and parses, so the limit of
  // 32 nested objects answers instead.
  const Case cases[] = {
      {"1,000 components on one object", manyComponents,
       "templates/T.json: /components: 1000 components; an object may have at most 64"},
      {"objects nested 40 deep", Nested(R"({"children": [)", "{}", "]}", 40), "objects nested more than 32 deep"},
      {"objects nested 50,000 deep", Nested(R"({"children": [)", "{}", "]}", 50000),
       "templates/T.json: /: line 1, column 1793: nested more than 256 levels deep"},
      {"a value nested 300 deep", R"({"components": [{"type": "WakeSpawner", "other": )" + Nested("[", "", "]", 300) + "}]}",
       "nested more than 256 levels deep"},
      {"4,551 objects", manyObjects, "templates/T.json: /: the template has 4551 objects; at most 4096 are allowed"},
      {"a list of 10,001 entries", longList, "a list of more than 10000 entries"},
      {"a file of 5 MB", R"({"name": ")" + std::string(5 << 20, 'x') + R"("})", "bytes; a data file may have at most 4194304"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    Write({{"templates/T", c.text}});
    std::string problems = Problems();
    EXPECT_NE(problems.find(c.problem), std::string::npos) << problems.substr(0, 300);
  }
}

TEST_F(AssetFolderTest, UnreadableEntriesAreSkippedWithAWarningAndTheRestLoads) {
  Write({{"templates/A", R"({"name": "A"})"}, {"scenes/S", R"({"roots": [{"template": "templates/A"}]})"}});
  // The links go in after Write, which makes the folders they need. loop1 and loop2 point at each
  // other and never resolve, Dangling.json points at nothing, and Folder.json is a directory with
  // a data file's ending.
  fs::create_symlink("loop2", root / "loop1");
  fs::create_symlink("loop1", root / "loop2");
  fs::create_symlink("nowhere.json", root / "templates" / "Dangling.json");
  fs::create_directory(root / "templates" / "Folder.json");
  LogCapture log;
  EXPECT_EQ(Problems(), "");
  EXPECT_TRUE(log.Contains("loop1: skipped: Too many levels of symbolic links")) << log.entries().size();
  EXPECT_EQ(Resources::ListFolder("templates"), (std::vector<std::string>{"templates/A"}));
  // Asked for by name, the same entries are errors that say what is wrong, not a crash.
  struct Case {
    const char* path;
    const char* error;
  };
  const Case cases[] = {{"loop1", "no such asset"}, {"templates/Folder", "is not a file"},
                        {"../outside", "is not a path inside the assets folder"},
                        {"/etc/passwd", "is not a path inside the assets folder"}};
  for (const Case& c : cases) {
    try {
      AssetStore::Current().Load(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Resources::Load<GameObject>("templates//./A"), Resources::Load<GameObject>("templates/A"));
}

TEST_F(AssetFolderTest, RequiredFilesAreCheckedFirst) {
  Write({{"scenes/Boot", R"({"roots": []})"}});
  // Boot exists, so two of the three names are reported, in the order they were asked for.
  std::vector<std::string> problems = AssetStore::Current().ValidateAll({"scenes/Boot", "scenes/MainMenu", "GameLibrary"});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], (root / "scenes/MainMenu.json").generic_string() + ": missing; the game cannot run without it");
  EXPECT_EQ(problems[1], (root / "GameLibrary.json").generic_string() + ": missing; the game cannot run without it");
  // With no folder at all the check gives a single message about the folder and does not go on to
  // list Boot as missing.
  Resources::SetRoot(root / "nothing");
  problems = AssetStore::Current().ValidateAll({"scenes/Boot"});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("the assets folder does not exist"), std::string::npos);
}

}  // namespace
}  // namespace ih
