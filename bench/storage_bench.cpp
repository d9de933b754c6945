// One frame's settings commit on a real SQLite store: the end-of-frame cost of saving.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/sqlite_settings.h"

namespace {

// Owns a fresh temporary folder and the store inside it, so each benchmark starts from an empty
// database and leaves nothing behind.
class TempStore {
 public:
  TempStore() {
    // mkdtemp overwrites the X characters in this buffer with the name it made. On failure dir_
    // stays empty, which open() reports and the destructor checks.
    std::string pattern = (std::filesystem::temp_directory_path() / "rc-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~TempStore() {
    // The store must go first, so that the database is closed before its folder is deleted.
    store.reset();
    // The overload taking an error code is used because a destructor must not throw.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  // Two copies would both try to delete the same folder.
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;

  bool open(std::string& error) {
    if (dir_.empty()) {
      error = "no temporary folder";
      return false;
    }
    store = engine::SqliteSettings::open(engine::settingsFile(dir_), error);
    return store != nullptr;
  }
  std::unique_ptr<engine::SqliteSettings> store;

 private:
  std::filesystem::path dir_;
};

// A frame that writes N keys (the store already holding them) and commits.
void BM_CommitFrameOfWrites(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  TempStore temp;
  std::string error;
  if (!temp.open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i)
    keys.push_back("Key" + std::to_string(i));
  int32_t value = 0;
  for (const std::string& k : keys)
    temp.store->setInt(k, value);
  temp.store->commit();
  for (auto _ : state) {
    // A new value on each round keeps every write a real change.
    ++value;
    for (const std::string& k : keys)
      temp.store->setInt(k, value);
    temp.store->commit();
  }
  // Checked once, after the timing: keys still pending show that a commit did not go through.
  if (temp.store->pendingCount() != 0) state.SkipWithError("a commit failed");
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CommitFrameOfWrites)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// A frame that writes nothing: the commit every frame ends with.
void BM_CommitFrameWithoutWrites(benchmark::State& state) {
  TempStore temp;
  std::string error;
  if (!temp.open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Stored beforehand so that the timed read finds an existing key.
  temp.store->setInt("HLevel", 1);
  temp.store->commit();
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.store->getInt("HLevel"));
    temp.store->commit();
  }
}
BENCHMARK(BM_CommitFrameWithoutWrites);

}  // namespace
