/*
 * Turns the files of the assets folder into scenes, templates and records, and keeps what it
 * builds in a store that belongs to the current world. A load normalises the path, looks in the
 * cache, parses the file and builds its objects while collecting reference requests, then resolves
 * those requests, which can load further assets in turn. The stack of paths being loaded turns
 * circular loads into errors. Scenes are kept as template trees and cloned when the world builds
 * one. Failures travel as AssetError with the file and the place in its JSON; LoadObject and
 * BuildScene log them instead of passing them on.
 */
#include "engine/reflect/Json.h"
#include "engine/assets/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/JsonText.h"

namespace fs = std::filesystem;

namespace ih {

// The order -100 is repeated in AssetStore::Current, which adds the store by hand when the world
// has none; keep the two equal.
IH_WORLD_SYSTEM(AssetStore, -100);
IH_ASSET(AssetRecord, Object) {}

namespace {
// The default root is searched for on first use and then kept. The variable is shared by every
// world, unlike the store's caches.
fs::path& RootPath() {
  static fs::path p = Resources::FindDefaultRoot();
  return p;
}
// A function-local static exists by the time of the first call, so loaders can be registered even
// during static initialisation. The map is ordered, so extensions are tried in sorted order.
std::map<std::string, Resources::Loader>& Loaders() {
  static std::map<std::string, Resources::Loader> m;
  return m;
}

// Reading context of one load: collects reference requests until every object exists.
class LoadContext : public ReadContext {
 public:
  using ReadContext::ReadContext;
  void RequestRef(RefRequest r) override {
    // Taken before the push, so refs.size() is the index the request is about to get.
    if (wakeHolder) wakeRefs.push_back({refs.size(), wakeHolder});
    refs.push_back(std::move(r));
  }
  // Each request carries the address of the field to fill, so the objects being built must stay
  // alive and in place until ResolveOne has run on it.
  std::vector<RefRequest> refs;
  // Set while a field copied on wake is read: the object whose component holds it.
  GameObject* wakeHolder = nullptr;
  std::vector<std::pair<size_t, GameObject*>> wakeRefs;  // (index in refs, holder)
};

// Children go before their parent. The child list is copied first, which keeps the loop valid
// whatever deleting a child does to the parent's own list.
void DeleteTree(GameObject* g) {
  std::vector<Transform*> kids = g->transform().children();
  for (Transform* k : kids) DeleteTree(&k->gameObject());
  delete g;
}

// Gives a path relative to the working directory when the file lies below it, otherwise the path
// as it came. From /game, /game/assets/a.json is shown as assets/a.json, while /other/a.json would
// start with ".." and stays whole.
std::string DisplayName(const fs::path& file) {
  std::error_code ec;
  fs::path rel = fs::relative(file, fs::current_path(), ec);
  if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return rel.generic_string();
  return file.generic_string();
}

// The size of a data file, which must be within the limit; an AssetError naming `shown` otherwise.
uintmax_t CheckedFileSize(const fs::path& p, const std::string& shown) {
  // The error_code overload does not throw a filesystem_error, so callers only have to deal with
  // AssetError.
  std::error_code ec;
  uintmax_t size = fs::file_size(p, ec);
  if (ec) throw AssetError(shown, "", "cannot be read: " + ec.message());
  if (size > AssetLimits::kMaxFileBytes)
    throw AssetError(shown, "", Str("is ", size, " bytes; a data file may have at most ", AssetLimits::kMaxFileBytes));
  return size;
}

// The loads under way from `first` on, then `path` again: "a -> b -> a".
std::string Chain(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator end,
                  const std::string& path) {
  std::string chain;
  for (auto it = first; it != end; ++it) chain += *it + " -> ";
  return chain + path;
}

// The whole file, or an AssetError saying why not (`shown` names it).
std::string ReadAssetFile(const fs::path& p, const std::string& shown) {
  std::error_code ec;
  // Folders and devices are refused here, before a size is asked for or a buffer made.
  if (!fs::is_regular_file(p, ec)) throw AssetError(shown, "", ec ? "cannot be read: " + ec.message() : "is not a file");
  const uintmax_t size = CheckedFileSize(p, shown);
  std::ifstream in(p, std::ios::binary);
  if (!in) throw AssetError(shown, "", std::string("cannot be read: ") + std::strerror(errno));
  // The buffer is bounded, since CheckedFileSize has already refused anything above the limit. A
  // count below the size after the read means the file shrank in between.
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) throw AssetError(shown, "", "cannot be read: it changed while being read");
  return text;
}

Json ParseAssetText(const std::string& text, const std::string& shown) {
  Json j;
  std::string error;
  if (!ParseJsonText(text, j, error, true)) throw AssetError(shown, "", error);
  return j;
}

// Objects, components and depth of a built tree, checked against the limits once it is whole.
void CheckTreeSize(const std::vector<GameObject*>& roots, ReadContext& ctx, const char* what) {
  // Walks with its own stack instead of recursion and totals over all roots, which count as depth
  // 1: a root with two leaf children gives 3 objects, 2 deep. ReadNode checks depth only along the
  // nodes written in one file, so objects that came in with a copied template are first counted
  // here.
  size_t objects = 0, components = 0;
  int deepest = 0;
  std::vector<std::pair<const Transform*, int>> todo;
  for (GameObject* r : roots) todo.push_back({&r->transform(), 1});
  while (!todo.empty()) {
    auto [t, depth] = todo.back();
    todo.pop_back();
    ++objects;
    components += t->gameObject().components().size() - 1;  // the transform is not counted
    deepest = std::max(deepest, depth);
    for (const Transform* c : t->children()) todo.push_back({c, depth + 1});
  }
  if (objects > AssetLimits::kMaxObjectsPerTree)
    ctx.Fail(Str(what, " has ", objects, " objects; at most ", AssetLimits::kMaxObjectsPerTree, " are allowed"));
  if (components > AssetLimits::kMaxComponentsPerTree)
    ctx.Fail(Str(what, " has ", components, " components; at most ", AssetLimits::kMaxComponentsPerTree, " are allowed"));
  if (deepest > AssetLimits::kMaxTreeDepth)
    ctx.Fail(Str(what, " nests objects ", deepest, " deep; at most ", AssetLimits::kMaxTreeDepth, " are allowed"));
}


// Applies a "transform" entry to an object that already exists. Position, rotation and scale go
// through the setters; other keys must be fields of the transform's actual type.
void ReadTransform(const Json& j, GameObject& go, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object");
  // The type is handled before the loop, wherever the key stands, because replacing the transform
  // afterwards would lose the values already set on the old one.
  if (j.contains("type")) {
    ScopedPath p(ctx, "type");
    if (!j["type"].is_string()) ctx.Fail("expected a type name");
    const TypeInfo* t = TypeRegistry::Instance().Find(j["type"].get<std::string>());
    if (!t || !t->IsA(TypeOf<Transform>()) || !t->create) ctx.Fail("'" + j["type"].get<std::string>() + "' is not a transform type");
    // Naming the plain Transform replaces nothing, so a copied template keeps the transform it
    // has.
    if (t != TypeOf<Transform>()) {
      go.ReplaceTransformWith(static_cast<Transform*>(t->CreateObject()));
    }
  }
  // Fetched only now, so that it refers to the replacement if there was one.
  Transform& tr = go.transform();
  const TypeInfo* tt = TypeOfObject(&tr);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "type") continue;
    ScopedPath p(ctx, k);
    if (k == "position") {
      Vector3 v;
      OpsFor<Vector3>()->read(it.value(), &v, ctx);
      tr.set_localPosition(v);
    } else if (k == "rotation") {
      Quaternion q;
      OpsFor<Quaternion>()->read(it.value(), &q, ctx);
      tr.set_localRotation(q);
    } else if (k == "scale") {
      Vector3 v;
      // A single number scales all axes alike: 2 becomes (2, 2, 2).
      if (it.value().is_number())
        v = Vector3::one() * it.value().get<float>();
      else
        OpsFor<Vector3>()->read(it.value(), &v, ctx);
      tr.set_localScale(v);
    } else {
      const FieldInfo* f = tt ? tt->FindField(k) : nullptr;
      if (!f) ctx.Fail("the transform has no field '" + k + "'");
      f->Read(it.value(), static_cast<Object*>(&tr), ctx);
    }
  }
}

// Creates one component, attaches it and fills its fields through reflection. References in those
// fields are not set here; they become requests in ctx that are resolved once the whole tree
// stands.
Component* ReadComponent(const Json& j, GameObject& go, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("a component is an object with a \"type\"");
  auto tj = j.find("type");
  if (tj == j.end() || !tj->is_string()) ctx.Fail("a component needs a \"type\" name");
  std::string typeName = tj->get<std::string>();
  const TypeInfo* t = TypeRegistry::Instance().Find(typeName);
  {
    // Limited to this block so that these errors point at "type", and later ones at the field
    // being read.
    ScopedPath p(ctx, "type");
    if (!t) ctx.Fail("unknown component type '" + typeName + "'");
    if (t->category != TypeCategory::Component) ctx.Fail("'" + typeName + "' is not a component type");
    if (!t->create) ctx.Fail("'" + typeName + "' cannot be created (abstract)");
    if (t->IsA(TypeOf<Transform>())) ctx.Fail("a transform is set with \"transform\", not as a component");
  }
  auto* c = static_cast<Component*>(t->CreateObject());
  // Attached before its fields are read, so when a field fails the component is already part of
  // the tree that ReadNode tears down.
  go.AttachComponent(c, false);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "type") continue;
    ScopedPath p(ctx, k);
    // The enabled flag is not looked up as a field; it is set through Behaviour, so components of
    // other kinds refuse the key.
    if (k == "enabled") {
      auto* b = (c)->AsBehaviour();
      if (!b) ctx.Fail("'" + typeName + "' has no enabled flag");
      if (!it.value().is_boolean()) ctx.Fail("expected true or false");
      b->set_enabled(it.value().get<bool>());
      continue;
    }
    const FieldInfo* f = t->FindField(k);
    if (!f) ctx.Fail("'" + typeName + "' has no field '" + k + "'");
    // While this is set, RequestRef also notes each request in wakeRefs, from which NoteWakeCopies
    // later finds templates that copy each other.
    ctx.wakeHolder = f->copiedOnWake ? &go : nullptr;
    // Resets the holder at the end of each round, also when Read throws, so the next field's
    // requests are not tagged by mistake.
    struct Clear {
      LoadContext& c;
      ~Clear() { c.wakeHolder = nullptr; }
    } clear{ctx};
    f->Read(it.value(), static_cast<Object*>(c), ctx);
  }
  return c;
}

// Builds one object and, by recursion, its children. The order is fixed whatever the order of the
// keys: copy the template or create an empty object, attach it to the parent, apply the simple
// keys, then add components, then children. Returns the finished object; a root that fails is
// deleted before the error leaves.
GameObject* ReadNode(const Json& j, GameObject* parent, LoadContext& ctx, const std::string& defaultName, int depth = 1) {
  if (!j.is_object()) ctx.Fail("an object is a JSON object");
  // CheckTreeSize runs only once the tree is whole, so this check is what bounds the recursion
  // itself. The root has depth 1 and its children 2.
  if (depth > AssetLimits::kMaxTreeDepth)
    ctx.Fail(Str("objects nested more than ", AssetLimits::kMaxTreeDepth, " deep"));
  std::string name = defaultName;
  if (auto n = j.find("name"); n != j.end()) {
    ScopedPath p(ctx, "name");
    if (!n->is_string()) ctx.Fail("expected a string");
    name = n->get<std::string>();
  }
  GameObject* go = nullptr;
  if (auto t = j.find("template"); t != j.end()) {
    // A copy of another template, with this node's keys applied on top (extra components and children
    // are added to the copy's own).
    ScopedPath p(ctx, "template");
    if (!t->is_string()) ctx.Fail("expected the path of a template");
    // LoadNested refuses a template that is still loading, so the model copied below has all its
    // references filled in.
    Object* o = AssetStore::Current().LoadNested(t->get<std::string>(), ctx);
    auto* model = dynamic_cast<GameObject*>(o);
    if (!model) ctx.Fail("'" + t->get<std::string>() + "' is not a template");
    CloneMap map;
    go = CloneTree(*model, true, map);
    // Without a "name" key the copy keeps the template's name; defaultName applies to newly
    // created objects only.
    if (j.find("name") != j.end()) go->set_name(name);
  } else {
    go = GameObject::CreateTemplate(name);
  }
  // From here on a child can be reached through its parent, which is why the handler below deletes
  // only from the root.
  if (parent) go->transform().SetParent(&parent->transform(), false);
  try {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const Json& v = it.value();
      ScopedPath p(ctx, k);
      // Name and template were dealt with above; components and children wait until after the
      // loop, so that tag, layer, active state and transform are set before either is added.
      if (k == "name" || k == "components" || k == "children" || k == "template") {
        continue;
      } else if (k == "tag") {
        if (!v.is_string()) ctx.Fail("expected a string");
        go->set_tag(v.get<std::string>());
      } else if (k == "layer") {
        // Starts out of range, so a value that gives no usable layer ends in the same error. Only
        // 0 to 31 are accepted; 32 fails.
        int layer = -1;
        if (v.is_number_integer())
          layer = v.get<int>();
        else if (v.is_string())
          layer = Layers::NameToLayer(v.get<std::string>());
        else
          ctx.Fail("expected a layer number or name");
        if (layer < 0 || layer > 31) ctx.Fail("unknown layer " + v.dump());
        go->set_layer(layer);
      } else if (k == "active") {
        if (!v.is_boolean()) ctx.Fail("expected true or false");
        go->SetActive(v.get<bool>());
      } else if (k == "transform") {
        ReadTransform(v, *go, ctx);
      } else {
        ctx.Fail("unknown key (use name, template, tag, layer, active, transform, components, children)");
      }
    }
    if (auto c = j.find("components"); c != j.end()) {
      ScopedPath p(ctx, "components");
      if (!c->is_array()) ctx.Fail("expected a list of components");
      // Components copied from the template count too, the transform does not. A copy with two
      // components of its own has a list of 3; with three more in the file the sum is 3 - 1 + 3 =
      // 5.
      if (go->components().size() - 1 + c->size() > AssetLimits::kMaxComponentsPerObject)
        ctx.Fail(Str(go->components().size() - 1 + c->size(), " components; an object may have at most ",
                     AssetLimits::kMaxComponentsPerObject));
      for (size_t i = 0; i < c->size(); ++i) {
        ScopedPath q(ctx, i);
        ReadComponent((*c)[i], *go, ctx);
      }
    }
    if (auto c = j.find("children"); c != j.end()) {
      ScopedPath p(ctx, "children");
      if (!c->is_array()) ctx.Fail("expected a list of objects");
      for (size_t i = 0; i < c->size(); ++i) {
        ScopedPath q(ctx, i);
        ReadNode((*c)[i], go, ctx, "GameObject", depth + 1);
      }
    }
  } catch (...) {
    // A nested call leaves its half-built object attached and rethrows; the outermost call then
    // deletes the whole tree once. Deleting at each level would free the same objects again.
    if (!parent) DeleteTree(go);
    throw;
  }
  return go;
}

// Uses the file and pointer stored in the request, because by now the reading context has moved on
// from the field.
[[noreturn]] void RefFail(const RefRequest& r, const std::string& msg) { throw AssetError(r.file, r.jsonPath, msg); }

// The object a request points at, then the part of it that fits the field.
void ResolveOne(const RefRequest& r, const std::vector<GameObject*>& roots, bool sceneRoots) {
  Object* found = nullptr;
  // A request names either an asset or a place in the tree just built. The first case can load
  // another file from within this one.
  if (!r.assetPath.empty()) {
    const std::string path = Resources::NormalPath(r.assetPath);
    if (path.empty()) RefFail(r, "'" + r.assetPath + "' is not a path inside the assets folder");
    if (!Resources::Exists(path)) RefFail(r, "no asset '" + r.assetPath + "'");
    AssetStore& store = AssetStore::Current();
    // Being on the loading stack is not an error in itself. Records and templates enter the cache
    // before their references are resolved, so two of them may refer to each other: a loads b, and
    // b finds a in the cache.
    if (std::string chain = store.LoadingChain(path); !chain.empty())
      RefFail(r, "refers back to '" + path + "', which is still loading (" + chain + ")");
    found = store.Load(path);
    // Load returns null for a scene, which has no single object to point at.
    if (!found) RefFail(r, "asset '" + r.assetPath + "' is not an object that can be referenced");
  } else {
    if (roots.empty()) RefFail(r, "\"ref\" points into a template; a record refers to other assets with \"asset\"");
    std::string path = r.localPath;
    GameObject* base = nullptr;
    // In a scene the first part of the path picks the root and the rest is searched below it:
    // "Soldier/Gun/Muzzle" finds the root Soldier, then "Gun/Muzzle". With no slash the root
    // itself is meant. If several roots share the name, the first one wins.
    if (sceneRoots) {
      size_t slash = path.find('/');
      std::string rootName = path.substr(0, slash);
      for (GameObject* g : roots)
        if (g->name() == rootName) {
          base = g;
          break;
        }
      if (!base) RefFail(r, "no object '" + rootName + "' at the top of this scene");
      path = slash == std::string::npos ? "" : path.substr(slash + 1);
    } else {
      // A template has one root and the path starts below it; "." or an empty path means the root
      // itself.
      base = roots.front();
      if (path == ".") path.clear();
    }
    Transform* t = path.empty() ? &base->transform() : base->transform().Find(path);
    if (!t) RefFail(r, "no object '" + r.localPath + "' in this tree");
    found = &t->gameObject();
  }
  Object* target = nullptr;
  auto* go = dynamic_cast<GameObject*>(found);
  if (!r.componentType.empty()) {
    const TypeInfo* want = TypeRegistry::Instance().Find(r.componentType);
    if (!go) RefFail(r, "\"component\" needs an object, but this is a record");
    // The first component of the named type or of a type derived from it is taken, in the object's
    // own order.
    for (Component* c : go->components()) {
      const TypeInfo* ct = TypeOfObject(c);
      if (ct && ct->IsA(want)) {
        target = c;
        break;
      }
    }
    if (!target) RefFail(r, "'" + go->name() + "' has no " + r.componentType);
  } else if (go && !r.ops->targetIsGameObject) {
    // No component was named and the field does not hold a GameObject, so the first component the
    // field accepts is picked. Adding another fitting component ahead of it changes what the
    // reference means.
    for (Component* c : go->components())
      if (r.ops->acceptsTarget(c)) {
        target = c;
        break;
      }
    if (!target) {
      const TypeInfo* tt = r.ops->targetType();
      RefFail(r, "'" + go->name() + "' has no component that fits this field" +
                     (tt && !tt->name.empty() ? " (" + tt->name + ")" : ""));
    }
  } else {
    target = found;
  }
  // Still needed after the searches above: a component named explicitly, or a record, has not yet
  // been compared with the type of the field.
  if (!r.ops->acceptsTarget(target)) {
    const TypeInfo* tt = r.ops->targetType();
    const TypeInfo* have = TypeOfObject(target);
    RefFail(r, "the reference points at " + (have ? have->name : std::string("an object")) + ", this field needs " +
                   (tt && !tt->name.empty() ? tt->name : std::string("another type")));
  }
  r.ops->assignTarget(r.target, target);
}
}  // namespace

// ---- Resources -------------------------------------------------------------------------------------

fs::path Resources::FindDefaultRoot() {
  // The environment variable wins and is taken as it is, without checking that the folder exists.
  if (const char* env = std::getenv("IRONHOLD_ASSETS")) return env;
  std::error_code ec;
  // On Linux this link leads to the running program, so the search does not depend on the working
  // directory.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Climbs from the program's folder and stops before the file system root. For
    // /game/build/bin/app it tries /game/build/bin, /game/build and /game, and takes the first
    // that holds assets/scenes.
    for (fs::path d = exe.parent_path(); !d.empty() && d != d.root_path(); d = d.parent_path()) {
      if (fs::exists(d / "assets" / "scenes", ec)) return d / "assets";
    }
  }
#ifdef IH_SOURCE_DIR
  return fs::path(IH_SOURCE_DIR) / "assets";
#else
  return "assets";
#endif
}

// Only later file lookups are affected. Assets already cached stay cached under their relative
// paths, even if the new folder has a different file there.
void Resources::SetRoot(const fs::path& assetsFolder) { RootPath() = assetsFolder; }
const fs::path& Resources::Root() { return RootPath(); }

// The extension includes its dot, because it is appended to asset paths and compared with
// path::extension(). Registering one again replaces the earlier loader.
void Resources::RegisterLoader(const std::string& extension, Loader loader) { Loaders()[extension] = std::move(loader); }

Object* Resources::LoadOrThrow(const std::string& path) { return AssetStore::Current().Load(path); }

// Null can mean a logged failure, but also a scene that loaded well, since Load returns null for
// scenes.
Object* Resources::LoadObject(const std::string& path) {
  try {
    return AssetStore::Current().Load(path);
  } catch (const AssetError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

// The full qualification is needed: inside a member function the bare name would find this member
// again and recurse without end.
std::string Resources::DisplayName(const fs::path& file) { return ::ih::DisplayName(file); }
uintmax_t Resources::CheckedFileSize(const fs::path& file, const std::string& shown) {
  return ::ih::CheckedFileSize(file, shown);
}

// Takes the path as given, so callers that hold raw input normalise it first. The extension is
// appended rather than replaced, which keeps a dot inside a name: "a.b" looks for "a.b.json". A
// lookup error counts as not found.
bool Resources::Exists(const std::string& path) {
  std::error_code ec;
  if (fs::exists(Root() / (path + ".json"), ec)) return true;
  for (auto& [ext, l] : Loaders())
    if (fs::exists(Root() / (path + ext), ec)) return true;
  return false;
}

// Works on the text alone, without touching the disk. "a/./b/../c/" becomes "a/c", while "/x" and
// "../x" give an empty string. After normalising, ".." can survive only at the front of a relative
// path, so testing the first part is enough. "." also gives an empty string, which ListFolder has
// to tell apart.
std::string Resources::NormalPath(const std::string& path) {
  if (path.empty()) return "";
  fs::path p = fs::path(path).lexically_normal();
  if (p.is_absolute() || p.empty() || *p.begin() == "..") return "";
  std::string out = p.generic_string();
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out == "." ? "" : out;
}

namespace {
// Every file under `dir` (not following links to folders), sorted. What cannot be looked at (a link
// that loops, a folder without permission) is skipped with a warning naming it; the rest is listed.
std::vector<fs::path> FilesUnder(const fs::path& dir, const std::atomic<bool>* stop = nullptr) {
  // Uses a list of pending folders instead of recursion. The stop flag is looked at once per
  // folder; when it is set, the files found so far are returned.
  std::vector<fs::path> files;
  std::vector<fs::path> folders{dir};
  while (!folders.empty() && !(stop && *stop)) {
    fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
      Log::Warning(Str(folder.generic_string(), ": skipped, the folder cannot be read: ", ec.message()));
      continue;
    }
    for (; it != end; it.increment(ec)) {
      if (ec) {
        Log::Warning(Str(folder.generic_string(), ": the rest of the folder is skipped: ", ec.message()));
        break;
      }
      const fs::path& p = it->path();
      std::error_code sec;
      // Looks at the entry itself, not at what it links to, so a link to a folder is not entered
      // and cannot lead round in a circle. The status call below does follow links, so a link to a
      // regular file is listed.
      fs::file_status link = it->symlink_status(sec);
      if (!sec && fs::is_directory(link)) {
        folders.push_back(p);
        continue;
      }
      fs::file_status st = it->status(sec);
      if (sec) {
        Log::Warning(Str(p.generic_string(), ": skipped: ", sec.message()));
        continue;
      }
      if (fs::is_regular_file(st)) files.push_back(p);
    }
  }
  // The order of directory iteration is unspecified; sorting makes validation load files, and
  // report problems, in the same order every time.
  std::sort(files.begin(), files.end());
  return files;
}

// The reverse of how Load finds a file: with root /g/assets, /g/assets/ui/menu.json becomes
// "ui/menu". Only the last extension is dropped.
std::string AssetPathOf(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  fs::path rel = file.lexically_relative(root);
  // The lexical form is empty when one path is absolute and the other relative; this form asks the
  // file system instead.
  if (rel.empty()) rel = fs::relative(file, root, ec);
  rel.replace_extension();
  return rel.generic_string();
}
}  // namespace

std::vector<std::string> Resources::ListFolder(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  const std::string normal = NormalPath(folder);
  // An empty result stands for the root folder or for a refused path. Only "" and "." are taken as
  // the root here; "../x" gives an empty list.
  if (normal.empty() && !folder.empty() && folder != ".") return out;
  fs::path dir = Root() / normal;
  if (!fs::is_directory(dir, ec)) return out;
  for (const fs::path& p : FilesUnder(dir)) {
    std::string ext = p.extension().string();
    if (ext != ".json" && !Loaders().count(ext)) continue;
    out.push_back(AssetPathOf(p, Root()));
  }
  // Ordered by file name first and by whole path only between equal names, so "b/axe" comes before
  // "a/bow".
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return fs::path(a).filename() < fs::path(b).filename() || (fs::path(a).filename() == fs::path(b).filename() && a < b);
  });
  return out;
}

// ---- AssetStore ---------------------------------------------------------------------------------------

AssetStore::AssetStore(World& w) : world_(w) {
  // The builder captures this, so it may be called only while the store is alive.
  w.SetSceneBuilder([this](World&, const std::string& name) { return BuildScene(name); });
}

AssetStore::~AssetStore() { Clear(); }

// Finds the store of whichever world is current, so each world has its own cache and objects.
// Switching worlds between two calls gives a different store.
AssetStore& AssetStore::Current() {
  AssetStore* s = World::Current().GetSystem<AssetStore>();
  if (!s) s = World::Current().AddSystem(std::make_unique<AssetStore>(World::Current()), -100);
  return *s;
}

// Deletes every owned object, so pointers handed out by Load are dangling afterwards. The cache
// and the scene lists hold the same pointers and must be emptied along with the owned list.
void AssetStore::Clear() {
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
    if (it->second)
      DeleteTree(static_cast<GameObject*>(it->first));
    else
      delete it->first;
  }
  owned_.clear();
  cache_.clear();
  sceneTemplates_.clear();
  wakeCopies_.clear();
}

// Takes over deletion. isTree must be true exactly for roots that are GameObjects, since Clear
// casts on the strength of it. Children are not listed themselves, because DeleteTree reaches them
// through the root.
void AssetStore::Own(Object* o, bool isTree) { owned_.push_back({o, isTree}); }

Object* AssetStore::Load(const std::string& requested) {
  // The test is whether an entry exists, not whether it is non-null: a loaded scene is cached as
  // null.
  if (auto it = cache_.find(requested); it != cache_.end()) return it->second;
  const std::string path = Resources::NormalPath(requested);
  if (path.empty())
    throw AssetError(requested, "", "is not a path inside the assets folder " + Resources::Root().generic_string());
  // Goes round once more so that the cache and the loading stack hold normal paths only; "a/../b"
  // is loaded and cached as "b".
  if (path != requested) return Load(path);
  fs::path base = Resources::Root() / path;
  std::error_code ec;
  fs::path json = base;
  json += ".json";
  // A .json file wins over a file of the same name that a registered loader could read.
  if (fs::exists(json, ec)) {
    std::string file = DisplayName(json);
    // Anything that reaches here while the same file is still being read (a scene that names itself)
    // would read it again, without end.
    if (std::string chain = LoadingChain(path); !chain.empty())
      throw AssetError(file, "", "is needed again while it is still loading (" + chain + ")");
    Json j = ParseAssetText(ReadAssetFile(json, file), file);
    loadingStack_.push_back(path);
    // Takes the path off the stack on return and on a throw alike, so a failed load does not look
    // like one still under way.
    struct Pop {
      std::vector<std::string>& s;
      ~Pop() { s.pop_back(); }
    } pop{loadingStack_};
    return LoadJson(path, j, file);
  }
  // The first registered extension with a matching file decides; others of the same name are not
  // tried.
  for (auto& [ext, loader] : Loaders()) {
    fs::path f = base;
    f += ext;
    if (fs::exists(f, ec)) {
      std::string file = DisplayName(f);
      CheckedFileSize(f, file);
      Object* o = loader(path, f);
      if (!o) throw AssetError(file, "", "could not be read");
      // The object is named after the last part of the path, so "units/helmet" gives "helmet",
      // whatever name the loader set.
      o->set_name(fs::path(path).filename().string());
      cache_[path] = o;
      Own(o, false);
      return o;
    }
  }
  throw AssetError(DisplayName(base), "", "no such asset (looked for '" + path + "' under " +
                                              Resources::Root().generic_string() + ")");
}

// An empty string means the path may be used: it is not being loaded, or its object is already
// cached and can be pointed at though its own references are unfinished. With a and b on the stack
// and a not cached, asking for a gives "a -> b -> a".
std::string AssetStore::LoadingChain(const std::string& path) const {
  auto first = std::find(loadingStack_.begin(), loadingStack_.end(), path);
  if (first == loadingStack_.end()) return "";
  if (auto it = cache_.find(path); it != cache_.end() && it->second) return "";
  return Chain(first, loadingStack_.end(), path);
}

// Stricter than LoadingChain: being cached is not enough for a copy. Problems with the path are
// reported at the node that asked, through from; errors inside the other file name that file.
Object* AssetStore::LoadNested(const std::string& requested, const ReadContext& from) {
  const std::string path = Resources::NormalPath(requested);
  if (path.empty()) from.Fail("'" + requested + "' is not a path inside the assets folder");
  // A copy needs the whole template, references resolved: one still loading cannot be copied.
  if (auto first = std::find(loadingStack_.begin(), loadingStack_.end(), path); first != loadingStack_.end())
    from.Fail("'" + path + "' includes itself (" + Chain(first, loadingStack_.end(), path) + ")");
  if (!Resources::Exists(path)) from.Fail("no template '" + requested + "'");
  return Load(path);
}

// Skips the cache lookup and the loading stack, and uses the path as given for the cache key.
// Loading text under a path again builds a new object and replaces the entry, while the earlier
// one stays owned until it is cleared.
Object* AssetStore::LoadFromText(const std::string& path, const std::string& text, const std::string& file) {
  Json j = ParseAssetText(text, file);
  return LoadJson(path, j, file);
}

namespace {
// Records which templates the fields copied on wake name, for the cycle check of ValidateAll.
void NoteWakeCopies(const std::string& path, const LoadContext& ctx) {
  // Must run after ResolveOne, since it reads from the fields which objects they now point at.
  for (auto [index, holder] : ctx.wakeRefs) {
    const RefRequest& r = ctx.refs[index];
    Object* target = r.ops->getTarget ? r.ops->getTarget(r.target) : nullptr;
    auto* go = dynamic_cast<GameObject*>(target);
    // A field may point at a component; what counts is the object it sits on.
    if (auto* c = dynamic_cast<Component*>(target)) go = &c->gameObject();
    if (!go) continue;
    std::string to;
    if (!r.assetPath.empty()) {
      to = Resources::NormalPath(r.assetPath);
    } else {
      // Inside this tree: copying the part that holds the field copies the field too.
      for (const Transform* t = &holder->transform(); t && to.empty(); t = t->parent())
        if (&t->gameObject() == go) to = path;
      if (to.empty()) continue;
    }
    AssetStore::Current().NoteWakeCopy({path, r.file, r.jsonPath, to});
  }
}
}  // namespace

// The keys decide the kind: "roots" makes a scene, "type" without "components" a record, anything
// else a template. In each case the objects are built first, then handed to Own, and only then are
// references resolved. Before Own a failure must delete them here or in ReadNode; after it they
// belong to the store.
Object* AssetStore::LoadJson(const std::string& path, const Json& j, const std::string& file) {
  LoadContext ctx(file);
  if (!j.is_object()) ctx.Fail("an asset file holds one JSON object");
  std::string stem = fs::path(path).filename().string();

  if (j.contains("roots")) {  // a scene
    std::vector<GameObject*> roots;
    try {
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "roots") {
          ScopedPath p(ctx, it.key());
          ctx.Fail("unknown key in a scene (it holds \"roots\")");
        }
      ScopedPath p(ctx, "roots");
      const Json& r = j["roots"];
      if (!r.is_array()) ctx.Fail("expected a list of objects");
      for (size_t i = 0; i < r.size(); ++i) {
        ScopedPath q(ctx, i);
        roots.push_back(ReadNode(r[i], nullptr, ctx, "GameObject"));
      }
    } catch (...) {
      // Holds only the roots that were finished; ReadNode has already deleted the one that failed.
      for (GameObject* g : roots) DeleteTree(g);
      throw;
    }
    for (GameObject* g : roots) Own(g, true);
    CheckTreeSize(roots, ctx, "the scene");
    // The scene is not cached yet, so an asset that refers back to it is reported through
    // LoadingChain.
    for (const RefRequest& r : ctx.refs) ResolveOne(r, roots, true);
    NoteWakeCopies(path, ctx);
    sceneTemplates_[path] = roots;
    // Null records that the scene is loaded; its trees are found through sceneTemplates_.
    cache_[path] = nullptr;
    return nullptr;
  }

  if (j.contains("type") && !j.contains("components")) {  // an asset record
    const Json& tj = j["type"];
    const TypeInfo* t = nullptr;
    {
      ScopedPath p(ctx, "type");
      if (!tj.is_string()) ctx.Fail("expected a type name");
      t = TypeRegistry::Instance().Find(tj.get<std::string>());
      if (!t) ctx.Fail("unknown record type '" + tj.get<std::string>() + "'");
      if (t->category != TypeCategory::AssetRecord) ctx.Fail("'" + t->name + "' is not an asset record type");
      if (!t->create) ctx.Fail("'" + t->name + "' cannot be created (abstract)");
    }
    // The category check above is what makes this cast valid.
    auto* rec = static_cast<AssetRecord*>(t->CreateObject());
    rec->set_name(stem);
    rec->assetPath_ = path;
    try {
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type") continue;
        ScopedPath p(ctx, it.key());
        const FieldInfo* f = t->FindField(it.key());
        if (!f) ctx.Fail("'" + t->name + "' has no field '" + it.key() + "'");
        f->Read(it.value(), static_cast<Object*>(rec), ctx);
      }
    } catch (...) {
      // The store does not own the record yet, so it is deleted here; after Own it must not be.
      delete rec;
      throw;
    }
    // Cached before references are resolved, which lets records refer to each other in a circle.
    cache_[path] = rec;
    Own(rec, false);
    try {
      // With no roots, a "ref" into a tree is refused and only "asset" references work.
      for (const RefRequest& r : ctx.refs) ResolveOne(r, {}, false);
    } catch (...) {
      // Only the cache entry goes. The record stays owned, because an asset loaded meanwhile may
      // already point at it.
      cache_.erase(path);
      throw;
    }
    return rec;
  }

  GameObject* root = ReadNode(j, nullptr, ctx, stem);
  Own(root, true);
  // Checked before the template is cached, so one that is too large is not found by a later Load.
  CheckTreeSize({root}, ctx, "the template");
  cache_[path] = root;
  try {
    for (const RefRequest& r : ctx.refs) ResolveOne(r, {root}, false);
  } catch (...) {
    cache_.erase(path);
    throw;
  }
  NoteWakeCopies(path, ctx);
  return root;
}

// Finds out by loading the asset, which then stays in the store. A file that fails to load counts
// as not a scene, and the error is not logged.
bool AssetStore::IsScene(const std::string& path) {
  const std::string normal = Resources::NormalPath(path);
  if (normal.empty() || !Resources::Exists(normal)) return false;
  try {
    Load(normal);
  } catch (const AssetError&) {
    return false;
  }
  return sceneTemplates_.count(normal) > 0;
}

bool AssetStore::BuildScene(const std::string& name) {
  std::string path = "scenes/" + name;
  if (!sceneTemplates_.count(path)) {
    try {
      Load(path);
    } catch (const AssetError& e) {
      Log::Error(e.what());
      return false;
    }
  }
  auto it = sceneTemplates_.find(path);
  // The file loaded but held a record or a template, so there is nothing to build.
  if (it == sceneTemplates_.end()) return false;
  std::vector<const GameObject*> roots(it->second.begin(), it->second.end());
  // Clones all roots in one call with one map, and wakes them only when the whole scene exists.
  // The stored trees are left as they are, so the same scene can be built again.
  CloneMap map;
  std::vector<GameObject*> live = CloneForest(roots, false, map);
  for (GameObject* g : live) world_.WakeTree(*g);
  return true;
}

namespace {
// Cycles among the templates that copy each other on wake, one message per cycle, at the field that
// starts it: "file: /pointer: ... (a -> b -> a)".
std::vector<std::string> WakeCycles(std::vector<AssetStore::WakeCopy> copies) {
  // In file order, so that a cycle is always reported at the same field.
  std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
    return std::tie(a.from, a.pointer) < std::tie(b.from, b.pointer);
  });
  // Holds pointers into copies, so the list must not be sorted or changed after this point.
  std::map<std::string, std::vector<const AssetStore::WakeCopy*>> out;
  for (const auto& c : copies) out[c.from].push_back(&c);
  std::vector<std::string> problems;
  std::vector<std::vector<std::string>> seen;  // the cycles reported, as sorted lists of files
  for (const auto& start : copies) {
    // Breadth-first from the copied template back to the one that copies it.
    std::map<std::string, std::string> cameFrom{{start.to, ""}};
    std::vector<std::string> queue{start.to};
    // A template that copies itself is a cycle already and needs no search.
    bool found = start.to == start.from;
    for (size_t i = 0; i < queue.size() && !found; ++i) {
      auto edges = out.find(queue[i]);
      if (edges == out.end()) continue;
      for (const AssetStore::WakeCopy* e : edges->second) {
        if (cameFrom.count(e->to)) continue;
        cameFrom[e->to] = queue[i];
        if (e->to == start.from) {
          found = true;
          break;
        }
        queue.push_back(e->to);
      }
    }
    if (!found) continue;
    std::vector<std::string> chain{start.from};
    // For a -> b -> c -> a, starting at the field that copies b, c was reached from b and a from
    // c. Walking back from a gives the chain a, c, b.
    if (start.to != start.from)
      for (std::string at = start.from; !at.empty() && at != start.to;) chain.push_back(at = cameFrom[at]);
    // Sorted, so that the same cycle entered at b or c gives the same key and is reported once.
    std::vector<std::string> key(chain.begin(), chain.end());
    std::sort(key.begin(), key.end());
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    // `chain` is the cycle walked backwards from `from`; printed forwards it ends where it began.
    std::string text = start.from;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) text += " -> " + *it;
    problems.push_back(start.file + ": " + start.pointer +
                       ": copies a template that, woken, copies this one again, without end (" + text + ")");
  }
  return problems;
}
}  // namespace

// Loads every asset below the root and collects the errors instead of stopping at the first. If a
// required asset is missing, it returns before loading anything. When the stop flag is set the
// list covers only what was read until then.
std::vector<std::string> AssetStore::ValidateAll(const std::vector<std::string>& required, const std::atomic<bool>* stop) {
  std::vector<std::string> problems;
  std::error_code ec;
  const fs::path& root = Resources::Root();
  if (!fs::is_directory(root, ec))
    return {root.generic_string() + ": the assets folder does not exist" + (ec ? " (" + ec.message() + ")" : "")};
  for (const std::string& r : required)
    if (!Resources::Exists(r)) problems.push_back((root / (r + ".json")).generic_string() + ": missing; the game cannot run without it");
  if (!problems.empty()) return problems;
  for (const fs::path& f : FilesUnder(root, stop)) {
    if (stop && *stop) break;
    std::string ext = f.extension().string();
    if (ext != ".json" && !Loaders().count(ext)) continue;
    try {
      Load(AssetPathOf(f, root));
    } catch (const AssetError& e) {
      problems.push_back(e.what());
    }
  }
  // Runs last, because the copies are noted while templates load; one that failed to load adds
  // none.
  for (std::string& p : WakeCycles(wakeCopies_)) problems.push_back(std::move(p));
  return problems;
}

// Notes how much the store holds, for ForgetSince to go back to. The counts are enough for the two
// lists because loading only appends to them.
AssetStore::Mark AssetStore::MarkNow() const {
  Mark m;
  m.owned = owned_.size();
  m.wakeCopies = wakeCopies_.size();
  for (const auto& entry : cache_) m.paths.insert(m.paths.end(), entry.first);
  return m;
}

// Removes what was loaded since the mark. The cache and scene entries go first, then the objects;
// pointers to those objects obtained in between are dangling afterwards.
void AssetStore::ForgetSince(const Mark& mark) {
  std::erase_if(cache_, [&](const auto& entry) { return !mark.paths.count(entry.first); });
  std::erase_if(sceneTemplates_, [&](const auto& entry) { return !mark.paths.count(entry.first); });
  // Newest first, as Clear does: a later asset may point into an earlier one.
  for (size_t i = owned_.size(); i-- > mark.owned;) {
    if (owned_[i].second)
      DeleteTree(static_cast<GameObject*>(owned_[i].first));
    else
      delete owned_[i].first;
  }
  // Guarded because resize would otherwise lengthen a shorter list with empty entries.
  if (owned_.size() > mark.owned) owned_.resize(mark.owned);
  if (wakeCopies_.size() > mark.wakeCopies) wakeCopies_.resize(mark.wakeCopies);
}

}  // namespace ih
