#include "engine/wav_exports.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "engine/wav_export.h"

namespace lumo {

namespace {

struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<uint64_t, std::shared_ptr<std::atomic<bool>>> running;
  uint64_t nextId = 1;
  std::vector<std::unique_ptr<WavExport>> kept;
};

// Never destroyed: a detached export thread may take itself off the list
// while the program's static objects are being torn down.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

uint64_t ListWavExport(std::shared_ptr<std::atomic<bool>> cut) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const uint64_t id = r.nextId++;
  r.running.emplace(id, std::move(cut));
  return id;
}

void UnlistWavExport(uint64_t id) {
  Registry& r = TheRegistry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.running.erase(id);
  }
  r.changed.notify_all();
}

namespace {
// Takes the kept exports that have ended (all of them with `all`) out of
// the registry, to be destroyed, which joins their threads, outside its lock.
std::vector<std::unique_ptr<WavExport>> TakeEnded(Registry& r, bool all) {
  std::vector<std::unique_ptr<WavExport>> ended;
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto& exporter : r.kept) {
    if (all || exporter->Ended()) ended.push_back(std::move(exporter));
  }
  std::erase(r.kept, nullptr);
  return ended;
}
}  // namespace

void KeepWavExport(std::unique_ptr<WavExport> exporter) {
  Registry& r = TheRegistry();
  TakeEnded(r, false);
  std::lock_guard<std::mutex> lock(r.mutex);
  r.kept.push_back(std::move(exporter));
}

size_t RunningWavExports() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.running.size();
}

namespace {
// The caller must hold the mutex. exchange returns the old value, so a flag that was already set
// is not counted again when EndWavExports repeats the pass.
size_t CutListed(Registry& r) {
  size_t cut = 0;
  for (auto& [id, flag] : r.running) {
    if (!flag->exchange(true)) ++cut;
  }
  return cut;
}
}  // namespace

size_t CutWavExports() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return CutListed(r);
}

bool WaitWavExports(std::chrono::milliseconds limit) {
  Registry& r = TheRegistry();
  std::unique_lock<std::mutex> lock(r.mutex);
  return r.changed.wait_for(lock, limit, [&r] { return r.running.empty(); });
}

size_t EndWavExports(std::chrono::milliseconds grace) {
  Registry& r = TheRegistry();
  size_t cut = 0;
  {
    std::unique_lock<std::mutex> lock(r.mutex);
    r.changed.wait_for(lock, grace, [&r] { return r.running.empty(); });
    // Exports listed while this waits are cut as they come.
    while (!r.running.empty()) {
      cut += CutListed(r);
      r.changed.wait(lock);
    }
  }
  TakeEnded(r, true);
  return cut;
}

}  // namespace lumo
