#pragma once
// Designer data from the assets folder: templates (object trees), asset records and scenes in JSON, and
// other kinds (images, meshes) through registered loaders. Paths are relative to the assets folder and
// carry no extension; the file name is the asset's name.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

// Base of asset records (item definitions, configurations): data objects loaded by path.
class AssetRecord : public Object {
 public:
  const std::string& assetPath() const { return assetPath_; }

 private:
  friend class AssetStore;
  std::string assetPath_;
};

// What one data file may hold. Far above anything shipped (the largest file is 58 KB, the busiest
// object has 6 components, the biggest tree is the main menu scene: 88 objects, 124 components, 7 levels
// deep); past them a file is refused as broken, naming the file and the field, instead of being loaded
// into a game that would crawl. JSON nesting and list lengths are limited while parsing (JsonLimits).
struct AssetLimits {
  static constexpr uintmax_t kMaxFileBytes = 4u << 20;
  static constexpr size_t kMaxComponentsPerObject = 64;
  // Nesting of objects in one template or scene, copies of other templates included.
  static constexpr int kMaxTreeDepth = 32;
  // Objects and components of one template, or of one scene's roots together, copies included.
  static constexpr size_t kMaxObjectsPerTree = 4096;
  static constexpr size_t kMaxComponentsPerTree = 8192;
};

class Resources {
 public:
  static void SetRoot(const std::filesystem::path& assetsFolder);
  static const std::filesystem::path& Root();
  // The folder next to the executable or the source tree that holds the shipped assets.
  static std::filesystem::path FindDefaultRoot();

  // Null (with a logged error naming the file and field) when missing or broken.
  static Object* LoadObject(const std::string& path);
  // Throws AssetError.
  static Object* LoadOrThrow(const std::string& path);
  // A template root's component of type T, the template itself for T = GameObject, or a record.
  template <typename T>
  static T* Load(const std::string& path) {
    return Cast<T>(LoadObject(path));
  }
  // Every asset directly in `folder` and below, by file name order.
  template <typename T>
  static std::vector<T*> LoadAll(const std::string& folder) {
    std::vector<T*> out;
    for (const std::string& p : ListFolder(folder))
      if (T* t = Cast<T>(LoadObject(p))) out.push_back(t);
    return out;
  }
  static std::vector<std::string> ListFolder(const std::string& folder);
  static bool Exists(const std::string& path);
  // `path` in the one spelling the store uses ("templates/./A" and "templates//A" are "templates/A");
  // empty when it is empty, absolute or leaves the assets folder.
  static std::string NormalPath(const std::string& path);

  // For loaders: how messages name a data file (relative to the working folder when inside it), and its
  // size, which must be within AssetLimits::kMaxFileBytes (an AssetError naming `shown` otherwise).
  static std::string DisplayName(const std::filesystem::path& file);
  static uintmax_t CheckedFileSize(const std::filesystem::path& file, const std::string& shown);

  // Loaders for other file kinds, by extension with the dot (".png").
  using Loader = std::function<Object*(const std::string& path, const std::filesystem::path& file)>;
  static void RegisterLoader(const std::string& extension, Loader loader);

  template <typename T>
  static T* Cast(Object* o) {
    if (!o) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<T>();
      return nullptr;
    } else {
      return dynamic_cast<T*>(o);
    }
  }
};

// The loaded assets of one world; they live as long as the world.
class AssetStore : public WorldSystem {
 public:
  explicit AssetStore(World& w);
  ~AssetStore() override;
  static AssetStore& Current();

  Object* Load(const std::string& path);  // throws AssetError
  // Loads a template another file includes; errors name the including file's field.
  Object* LoadNested(const std::string& path, const ReadContext& from);
  // Builds a scene's objects live in the world; false when the scene does not exist.
  bool BuildScene(const std::string& name);
  // Whether `path` ("scenes/Level") loads as a scene (not a template or record of that name).
  bool IsScene(const std::string& path);
  // Parses a JSON asset from text (tests and tools); `file` names it in errors.
  Object* LoadFromText(const std::string& path, const std::string& text, const std::string& file);
  // Loads every asset under the assets folder; returns one message per broken file, and one per cycle
  // of templates that copy each other when woken. The `required` assets are checked first: when one is
  // missing nothing else is read. `stop`, when set, ends the walk early (an interrupt).
  std::vector<std::string> ValidateAll(const std::vector<std::string>& required = {},
                                       const std::atomic<bool>* stop = nullptr);
  // The chain of files being loaded from the first that is `path` ("a -> b -> a"); empty when `path`
  // is not being loaded or is already usable (a template is, as soon as its objects exist).
  std::string LoadingChain(const std::string& path) const;
  void Clear();
  // A point in the store's history, and a way back to it: everything loaded after the mark (and
  // whatever failed loads left behind) is dropped, what was loaded before stays cached. Tools that
  // load throwaway files into a warm store use it. Live copies of dropped templates must be gone.
  struct Mark {
    size_t owned = 0;
    size_t wakeCopies = 0;
    std::set<std::string> paths;
  };
  Mark MarkNow() const;
  void ForgetSince(const Mark& mark);

  // A field that copies a template when its object wakes up (FieldInfo::copiedOnWake).
  struct WakeCopy {
    std::string from, file, pointer, to;  // asset paths, and where the field is written
  };
  void NoteWakeCopy(WakeCopy c) { wakeCopies_.push_back(std::move(c)); }

 private:
  struct Pending;
  Object* LoadJson(const std::string& path, const Json& j, const std::string& file);
  void Resolve(Pending& pending);
  void Own(Object* o, bool isTree);

  World& world_;
  std::map<std::string, Object*> cache_;
  std::vector<std::pair<Object*, bool>> owned_;  // (object, is a template tree)
  std::map<std::string, std::vector<GameObject*>> sceneTemplates_;
  std::vector<std::string> loadingStack_;
  std::vector<WakeCopy> wakeCopies_;
};

}  // namespace ih
