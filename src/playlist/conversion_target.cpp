/*
 * Passes one path between threads: both functions copy it under targetLock, and the reader's copy
 * is complete before the lock is released.
 */
#include "playlist/conversion_target.h"

#include <mutex>

namespace lumo {

namespace {
std::mutex targetLock;
std::string target;
}  // namespace

void SetConversionTarget(const std::string& path) {
  std::lock_guard<std::mutex> hold(targetLock);
  target = path;
}

std::string ConversionTarget() {
  std::lock_guard<std::mutex> hold(targetLock);
  return target;
}

}  // namespace lumo
