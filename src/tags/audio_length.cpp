/*
 * Measures a song through TagLib, folding an unopened file and an unknown length into one result.
 */
#include "tags/audio_length.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

namespace lumo {

int AudioLengthMs(const std::string& path) {
  TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Accurate);
  if (file.isNull() || file.audioProperties() == nullptr) return -1;
  int length = file.audioProperties()->lengthInMilliseconds();
  // A length of 0 becomes -1 too, so callers never receive 0.
  return length > 0 ? length : -1;
}

}  // namespace lumo
