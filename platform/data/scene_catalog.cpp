/*
 * Resolves scene names to files, builds scenes from them, and checks scene and prefab files in
 * bulk. Opening a catalog reads the build list once; later lookups by index use that copy, while
 * file lookups go to the disk each time. Both ways of building share the name lookup and the
 * options, and turn failures and caught exceptions into a null result with an error text. The bulk
 * check stands apart from the catalog object: it reads the list again, writes errors to a stream
 * and returns a count.
 */
#include "platform/data/scene_catalog.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "platform/assets/safe_names.h"
#include "platform/data/data_files.h"
#include "platform/data/json_with_positions.h"
#include "platform/data/scene_file.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string at(const std::string& file, json::Position p) {
  return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": ";
}

/// Reads scenes/build.json: {"scenes": ["MainMenu", ...]}. Returns false with `error` set.
bool readBuildList(const fs::path& root, std::vector<std::string>& order,
                   std::vector<json::Position>& positions, std::string& error) {
  const std::string shown = "scenes/build.json";
  fs::path file = root / "scenes" / "build.json";
  std::string text, why;
  if (!readDataFile(file, text, why, root / "scenes")) {
    error = shown + ": " +
            (why == "does not exist" ? "cannot be read (the build's scene list is missing)" : why);
    return false;
  }
  json::Document document;
  json::ParseError pe;
  if (!json::parse(text, document, pe)) {
    error = at(shown, pe.at) + "invalid JSON: " + pe.message;
    return false;
  }
  const json::Value& doc = document.root();
  if (doc.type != json::Type::Object) {
    error = at(shown, doc.at) + "the build list is an object {\"scenes\": [...]}, not " +
            json::describe(doc);
    return false;
  }
  // Unknown keys are looked for first, so a misspelled {"scene": []} is reported at that key
  // rather than as a missing "scenes".
  for (const json::Member& m : doc.members)
    if (m.key != "scenes") {
      error = at(shown, m.keyAt) + "unknown key \"" + std::string(m.key) +
              "\" (the build list has \"scenes\")";
      return false;
    }
  const json::Value* scenes = doc.find("scenes");
  if (!scenes || scenes->type != json::Type::Array) {
    error = at(shown, scenes ? scenes->at : doc.at) + "\"scenes\" must be an array of scene names";
    return false;
  }
  std::set<std::string> seen;
  for (const json::Value& v : scenes->items) {
    if (v.type != json::Type::String) {
      error = at(shown, v.at) + "a scene name must be a text, not " + json::describe(v);
      return false;
    }
    // v.text views into document, which is gone on return, so the caller's list needs its own
    // copy.
    const std::string name(v.text);
    if (!isSafeDataName(name, false)) {
      error = at(shown, v.at) + "\"" + name +
              "\" is not a scene name (no '/', '\\', \"..\" or control characters)";
      return false;
    }
    if (!seen.insert(name).second) {
      error = at(shown, v.at) + "scene \"" + name + "\" is listed twice";
      return false;
    }
    // Both lists grow together, so positions[i] is where order[i] stands in the file. A fault
    // further on leaves the earlier names in place, so a caller must drop them when this returns
    // false.
    order.push_back(name);
    positions.push_back(v.at);
  }
  return true;
}

std::vector<fs::path> prefabDirsFor(const fs::path& root, const std::vector<fs::path>& extra) {
  std::vector<fs::path> dirs;
  for (const fs::path& d : extra)
    dirs.push_back(d / "prefabs");
  dirs.push_back(root / "scenes" / "prefabs");
  return dirs;
}

}  // namespace

std::unique_ptr<SceneCatalog> SceneCatalog::open(const fs::path& root,
                                                 std::vector<fs::path> extraSceneDirs,
                                                 std::string& error) {
  std::unique_ptr<SceneCatalog> catalog(new SceneCatalog());
  catalog->root_ = root;
  catalog->extraSceneDirs_ = std::move(extraSceneDirs);
  std::vector<json::Position> positions;
  try {
    if (!readBuildList(root, catalog->buildOrder_, positions, error)) {
      error = json::oneLine(error);
      return nullptr;
    }
  } catch (const std::exception& e) {
    error = "scenes/build.json: cannot be read: " + json::oneLine(e.what());
    return nullptr;
  }
  return catalog;
}

std::optional<std::string> SceneCatalog::nameAt(int buildIndex) const {
  if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildOrder_.size()) return std::nullopt;
  return buildOrder_[static_cast<size_t>(buildIndex)];
}

// A name outside the build list gives -1, and optionsFor passes that on as the build index, so
// such a scene can still be built by name.
int SceneCatalog::indexOf(const std::string& name) const {
  auto it = std::find(buildOrder_.begin(), buildOrder_.end(), name);
  return it == buildOrder_.end() ? -1 : static_cast<int>(it - buildOrder_.begin());
}

std::optional<fs::path> SceneCatalog::fileOf(const std::string& name) const {
  // Scene names may come from scenario files and buttons: never let one reach outside the
  // scene folders.
  if (!isSafeDataName(name, false)) return std::nullopt;
  // With the error_code overload, a path that can't be examined counts as absent instead of
  // throwing. The first match wins, so a file in an extra folder hides one of the same name under
  // scenes.
  std::error_code ec;
  for (const fs::path& dir : extraSceneDirs_) {
    fs::path file = dir / (name + ".json");
    if (fs::is_regular_file(file, ec)) return file;
  }
  fs::path file = root_ / "scenes" / (name + ".json");
  if (fs::is_regular_file(file, ec)) return file;
  return std::nullopt;
}

std::optional<fs::path> SceneCatalog::sceneFileFor(const std::string& name,
                                                   std::string& error) const {
  // fileOf gives the same empty result for an unsafe name and an absent file, so the name is
  // tested again to choose the message.
  std::optional<fs::path> file = fileOf(name);
  if (!file)
    error = isSafeDataName(name, false)
                ? "there is no scene named \"" + name + "\" (no file scenes/" + name + ".json)"
                : "\"" + json::oneLine(name) + "\" is not a scene name";
  return file;
}

SceneFileOptions SceneCatalog::optionsFor(const std::string& name) const {
  return SceneFileOptions{.root = root_,
                          .prefabDirs = prefabDirsFor(root_, extraSceneDirs_),
                          .sceneName = name,
                          .buildIndex = indexOf(name)};
}

namespace {

/// The first error line, and how many more there were.
std::string firstError(const std::vector<std::string>& errors) {
  // Three errors give the first one followed by "(and 2 more errors)". An empty list still yields
  // a text for the caller to show.
  std::string error = errors.empty() ? std::string("the scene could not be built") : errors[0];
  if (errors.size() > 1) error += " (and " + std::to_string(errors.size() - 1) + " more errors)";
  return error;
}

class SceneFileBuildStep final : public SceneBuild {
 public:
  explicit SceneFileBuildStep(std::unique_ptr<SceneFileBuild> build) : build_(std::move(build)) {}
  bool advance(size_t budget) override { return build_->advance(budget); }
  float progress() const override { return build_->progress(); }
  std::unique_ptr<Scene> finish() override { return build_->finish(); }

 private:
  std::unique_ptr<SceneFileBuild> build_;
};

}  // namespace

std::unique_ptr<SceneBuild> SceneCatalog::beginBuild(const std::string& name, std::string& error) {
  std::optional<fs::path> file = sceneFileFor(name, error);
  if (!file) return nullptr;
  std::vector<std::string> errors;
  std::unique_ptr<SceneFileBuild> build;
  try {
    build = SceneFileBuild::start(*file, optionsFor(name), errors);
  } catch (const std::exception& e) {
    error = json::oneLine(file->generic_string() + ": " + e.what());
    return nullptr;
  }
  if (!build) {
    error = firstError(errors);
    return nullptr;
  }
  return std::make_unique<SceneFileBuildStep>(std::move(build));
}

std::unique_ptr<Scene> SceneCatalog::build(const std::string& name, std::string& error) {
  std::optional<fs::path> file = sceneFileFor(name, error);
  if (!file) return nullptr;
  SceneFileOptions options = optionsFor(name);
  SceneFileResult result;
  try {
    result = loadSceneFile(*file, options);
  } catch (const std::exception& e) {
    error = json::oneLine(file->generic_string() + ": " + e.what());
    return nullptr;
  }
  if (!result.scene) error = firstError(result.errors);
  // The member needs an explicit move: returning it by name would try to copy a unique_ptr.
  return std::move(result.scene);
}

namespace {

// Only folder names are compared, so scenes/prefabs.json is not a prefab but
// scenes/prefabs/Vehicles/Truck.json is.
bool isPrefabFile(const fs::path& file) {
  for (const fs::path& part : file.parent_path())
    if (part == "prefabs") return true;
  return false;
}

/// The prefab folders a file given by name sees: its own scene folder's prefabs first.
std::vector<fs::path> prefabDirsOfFile(const fs::path& root, const fs::path& file) {
  std::vector<fs::path> dirs;
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  if (isPrefabFile(file)) {
    // Up to the prefabs/ folder itself, so that "Vehicles/Truck" resolves from it.
    fs::path p = dir;
    // For scenes/prefabs/Vehicles/Truck.json the climb starts at scenes/prefabs/Vehicles and stops
    // at scenes/prefabs; with nested folders of that name the innermost wins. The last two tests
    // end the loop at a path with no parent or at a root, which is its own parent.
    while (!p.empty() && p.filename() != "prefabs" && p.has_parent_path() && p != p.parent_path())
      p = p.parent_path();
    dirs.push_back(p.filename() == "prefabs" ? p : dir);
  } else {
    dirs.push_back(dir / "prefabs");
  }
  dirs.push_back(root / "scenes" / "prefabs");
  return dirs;
}

/// Writes error lines, each once: a broken prefab is found again by every scene that uses it.
class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}
  void line(const std::string& text) {
    std::string one = json::oneLine(text);
    // The escaped form is the key, and the set lives as long as the Report, so one Report must
    // serve a whole run for repeats to be dropped.
    if (printed_.insert(one).second) out_ << one << '\n';
  }
  /// 1 when there is any error, for counting invalid files.
  int lines(const std::vector<std::string>& errors) {
    for (const std::string& e : errors)
      line(e);
    // The result depends on the errors and not on what was printed: a file whose lines were all
    // written earlier still counts as invalid.
    return errors.empty() ? 0 : 1;
  }

 private:
  std::ostream& out_;
  std::set<std::string> printed_;
};

// Gives 0 or 1 for one file. An exception from the check counts as that file being invalid, so the
// files after it still get their turn.
int checkOne(const fs::path& root, const fs::path& file, std::vector<fs::path> prefabDirs,
             Report& out) {
  try {
    SceneFileOptions options;
    options.root = root;
    options.prefabDirs = std::move(prefabDirs);
    return out.lines(isPrefabFile(file) ? checkPrefabFile(file, options)
                                        : checkSceneFile(file, options));
  } catch (const std::exception& e) {
    out.line(file.generic_string() + ": " + e.what());
    return 1;
  }
}

}  // namespace

// With files given, only those are checked and the build list is not read. Without them, a faulty
// list, a listed scene with no file and an exception that ends the run each add one to the result,
// beside the invalid files.
int checkScenes(const fs::path& root, const std::vector<fs::path>& files, std::ostream& stream) {
  int invalid = 0;
  Report out(stream);
  try {
    if (!files.empty()) {
      for (const fs::path& f : files)
        invalid += checkOne(root, f, prefabDirsOfFile(root, f), out);
      return invalid;
    }

    std::vector<std::string> order;
    std::vector<json::Position> positions;
    std::string error;
    if (!readBuildList(root, order, positions, error)) {
      out.line(error);
      ++invalid;
      // A half-read list says nothing reliable; the scene files are still checked below.
      order.clear();
      positions.clear();
    }
    std::set<fs::path> checked;
    std::error_code ec;
    for (size_t i = 0; i < order.size(); ++i) {
      fs::path file = root / "scenes" / (order[i] + ".json");
      if (!fs::is_regular_file(file, ec)) {
        out.line(at("scenes/build.json", positions[i]) + "scene \"" + order[i] +
                 "\" has no file scenes/" + order[i] + ".json");
        ++invalid;
        continue;
      }
      // Paths in this set are compared as spelled. The walk below yields a scene as scenesDir plus
      // a file name, the same form as here, which is what keeps a listed scene from being checked
      // twice.
      checked.insert(file);
      invalid += checkOne(root, file, prefabDirsFor(root, {}), out);
    }
    // Scenes outside the build order can still be loaded by name, so they are checked too;
    // then every prefab, in a stable order.
    std::vector<fs::path> rest;
    std::vector<fs::path> prefabs;
    fs::path scenesDir = root / "scenes";
    if (fs::is_directory(scenesDir, ec)) {
      for (auto it = fs::recursive_directory_iterator(scenesDir, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        // A failed query only skips this entry: increment sets ec afresh before the loop condition
        // reads it.
        if (!it->is_regular_file(ec) || p.extension() != ".json") continue;
        // Prefabs count at any depth, scenes only directly in scenesDir; JSON files in other
        // subfolders match neither branch and are left out.
        if (isPrefabFile(p.lexically_relative(scenesDir)))
          prefabs.push_back(p);
        else if (p.parent_path() == scenesDir && p.filename() != "build.json" &&
                 !checked.contains(p))
          rest.push_back(p);
      }
    }
    // Directory iteration order is unspecified, so without sorting two runs over the same files
    // could report in different orders.
    std::sort(rest.begin(), rest.end());
    std::sort(prefabs.begin(), prefabs.end());
    for (const fs::path& p : rest)
      invalid += checkOne(root, p, prefabDirsFor(root, {}), out);
    for (const fs::path& p : prefabs)
      invalid += checkOne(root, p, prefabDirsFor(root, {}), out);
  } catch (const std::exception& e) {
    out.line("scene check stopped: " + std::string(e.what()));
    ++invalid;
  }
  return invalid;
}

}  // namespace engine
