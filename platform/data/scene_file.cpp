/*
 * Takes the JSON of a scene or prefab through up to four steps: parse, read into a draft, check,
 * build. A failed parse ends at once with one error line, while reading and checking both add to
 * the draft's error list, which is looked at only after the check. A Scene is made only when that
 * list is empty. The plain load and check calls do all of this in one go; the piecewise build
 * keeps the text, draft, checked values and builder together between its calls.
 */
#include "platform/data/scene_file.h"

#include <optional>

#include "platform/data/data_files.h"
#include "platform/data/json_with_positions.h"
#include "platform/data/scene_builder.h"
#include "platform/data/scene_checker.h"
#include "platform/data/scene_draft.h"
#include "platform/data/scene_reader.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

using draft::Doc;

// The parsed values are views into `text`, so the caller must keep it alive and unchanged as long
// as the Doc is used. A failed parse leaves no tree to go on with, hence one line and nullptr.
std::unique_ptr<Doc> parseDoc(std::string_view text, const std::string& display,
                              std::vector<std::string>& errors) {
  auto doc = std::make_unique<Doc>();
  doc->display = display;
  json::ParseError pe;
  if (!json::parse(text, doc->json, pe)) {
    errors.push_back(json::oneLine(display + ":" + std::to_string(pe.at.line) + ":" +
                                   std::to_string(pe.at.column) + ": invalid JSON: " + pe.message));
    return nullptr;
  }
  return doc;
}

SceneFileResult run(std::string_view text, const std::string& display,
                    const SceneFileOptions& options, bool build, const std::string& defaultName) {
  SceneFileResult result;
  std::unique_ptr<Doc> doc = parseDoc(text, display, result.errors);
  if (!doc) return result;
  draft::SceneDraft draft;
  draft::SceneReader(draft, options).readScene(std::move(doc));
  // Checking goes ahead even when reading found errors, so that one run can report the problems of
  // both steps.
  draft::CheckedScene checked = draft::SceneChecker(draft, options).check();
  if (draft.failed()) {
    result.errors = draft.errors();
    return result;
  }
  if (build)
    result.scene =
        draft::SceneBuilder(draft, checked)
            .build(options.sceneName.empty() ? defaultName : options.sceneName, options.buildIndex);
  return result;
}

SceneFileResult runFile(const fs::path& file, const SceneFileOptions& options, bool build) {
  std::string display = displayName(file, options.root);
  std::string text, why;
  if (!readDataFile(file, text, why)) {
    SceneFileResult result;
    result.errors.push_back(json::oneLine(display + ": " + why));
    return result;
  }
  return run(text, display, options, build, file.stem().string());
}

}  // namespace

// Members are destroyed in reverse order: the builder first, then the checked values, the draft,
// and last the text that they view. They live in one heap block, so handing the unique_ptr on
// moves none of them.
struct SceneFileBuild::Parts {
  std::string text;  // what the documents were read from
  draft::SceneDraft draft;
  draft::CheckedScene checked;
  std::optional<draft::SceneBuilder> builder;
};

SceneFileBuild::SceneFileBuild(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// Defined here because unique_ptr can only delete Parts where that type is complete.
SceneFileBuild::~SceneFileBuild() = default;

std::unique_ptr<SceneFileBuild> SceneFileBuild::start(const fs::path& file,
                                                      const SceneFileOptions& options,
                                                      std::vector<std::string>& errors) {
  const std::string display = displayName(file, options.root);
  auto parts = std::make_unique<Parts>();
  std::string why;
  if (!readDataFile(file, parts->text, why)) {
    errors.push_back(json::oneLine(display + ": " + why));
    return nullptr;
  }
  std::unique_ptr<Doc> doc = parseDoc(parts->text, display, errors);
  if (!doc) return nullptr;
  draft::SceneReader(parts->draft, options).readScene(std::move(doc));
  parts->checked = draft::SceneChecker(parts->draft, options).check();
  if (parts->draft.failed()) {
    errors = parts->draft.errors();
    return nullptr;
  }
  // The builder sits in an optional because it is constructed from a draft and checked values that
  // must be filled first.
  parts->builder.emplace(parts->draft, parts->checked);
  parts->builder->begin(options.sceneName.empty() ? file.stem().string() : options.sceneName,
                        options.buildIndex);
  return std::unique_ptr<SceneFileBuild>(new SceneFileBuild(std::move(parts)));
}

bool SceneFileBuild::advance(size_t budget) {
  return parts_->builder->advance(budget);
}

float SceneFileBuild::progress() const {
  const size_t total = parts_->builder->total();
  // An empty total counts as finished, which also avoids dividing by zero; 30 done of 120 gives
  // 0.25.
  return total == 0 ? 1.0f
                    : static_cast<float>(parts_->builder->done()) / static_cast<float>(total);
}

std::unique_ptr<Scene> SceneFileBuild::finish() {
  return parts_->builder->finish();
}

SceneFileResult loadSceneFile(const fs::path& file, const SceneFileOptions& options) {
  return runFile(file, options, true);
}

SceneFileResult loadSceneText(std::string_view text, const std::string& fileName,
                              const SceneFileOptions& options) {
  return run(text, fileName, options, true, fs::path(fileName).stem().string());
}

std::vector<std::string> checkSceneFile(const fs::path& file, const SceneFileOptions& options) {
  return runFile(file, options, false).errors;
}

// The file's stem goes on the reader's prefab stack, so a nested instance of that same name is
// reported as a cycle. The returned list is empty when nothing is wrong.
std::vector<std::string> checkPrefabFile(const fs::path& file, const SceneFileOptions& options) {
  std::vector<std::string> errors;
  std::string display = displayName(file, options.root);
  std::string text, why;
  if (!readDataFile(file, text, why)) return {json::oneLine(display + ": " + why)};
  std::unique_ptr<Doc> doc = parseDoc(text, display, errors);
  if (!doc) return errors;
  draft::SceneDraft draft;
  draft::SceneReader(draft, options).readPrefabAlone(std::move(doc), file.stem().string());
  draft::SceneChecker(draft, options).check();
  return draft.errors();
}

}  // namespace engine
