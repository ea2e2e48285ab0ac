#pragma once
// Whether a source needs converting again: the M4A file it would become
// may be there already, made from it by an earlier conversion.
#include <string>

namespace lumo {

// True when `m4a` is a complete M4A song (its track decodes and all its
// access units are in the file), not modified before `source`, and as long as
// the source within one frame: one AAC frame with SBR (2048 samples at the
// song's rate) and one frame of an MP3 source (1152 samples), which the
// source's headers may count with its encoder delay and padding.
bool IsConvertedFrom(const std::string& m4a, const std::string& source);

}  // namespace lumo
