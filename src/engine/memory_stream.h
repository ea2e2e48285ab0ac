#pragma once
// Mp4StreamCallbacks over bytes in memory, for callers that already hold a
// file's contents (and for tests). The bytes must outlive the callbacks.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/mp4_stream_callbacks.h"

namespace lumo {

class MemoryStream {
 public:
  explicit MemoryStream(std::string_view bytes) : bytes_(bytes) {}

  Mp4StreamCallbacks Callbacks() {
    Mp4StreamCallbacks cb;
    cb.read = [](void* self, void* buffer, uint32_t length) -> uint32_t {
      auto* s = static_cast<MemoryStream*>(self);
      if (s->position_ >= s->bytes_.size()) return 0;
      size_t n = std::min<size_t>(length, s->bytes_.size() - s->position_);
      std::memcpy(buffer, s->bytes_.data() + s->position_, n);
      s->position_ += n;
      return static_cast<uint32_t>(n);
    };
    cb.seek = [](void* self, uint64_t position) -> int {
      static_cast<MemoryStream*>(self)->position_ = position;
      return 0;
    };
    cb.userData = this;
    return cb;
  }

 private:
  std::string_view bytes_;
  uint64_t position_ = 0;
};

}  // namespace lumo
