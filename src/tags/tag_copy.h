#pragma once
// Carrying a song's descriptive tags over to its converted M4A file.
#include <string>

namespace lumo {

// Copies title, artist, composer, comment, year, album and genre from
// `source` (any format TagLib reads: MP3, FLAC, Ogg, WAV, MP4, ...) into
// the M4A file `target`, whose other items stay. 0 when the target was
// written (also when the source had none of these tags), -1 when either
// file could not be opened as a tagged file or the target not saved.
int CopyTags(const std::string& source, const std::string& target);

}  // namespace lumo
