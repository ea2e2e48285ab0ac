/*
 * Keeps a mutex-guarded list of running exports, each an id paired with a shared stop flag.
 * Setting a flag only asks an export to stop: its entry stays listed until UnlistWavExport erases
 * it and wakes the waiters. Both waiting functions therefore watch for an empty list, not for set
 * flags.
 */
#include "engine/wav_exports.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace lumo {

namespace {

struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<uint64_t, std::shared_ptr<std::atomic<bool>>> running;
  uint64_t nextId = 1;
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
  std::unique_lock<std::mutex> lock(r.mutex);
  // Waiting releases the mutex, so export threads can still list and unlist themselves during the
  // grace period.
  r.changed.wait_for(lock, grace, [&r] { return r.running.empty(); });
  size_t cut = 0;
  // Exports listed while this waits are cut as they come.
  while (!r.running.empty()) {
    cut += CutListed(r);
    r.changed.wait(lock);
  }
  return cut;
}

}  // namespace lumo
