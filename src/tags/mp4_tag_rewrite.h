#pragma once
// Rewriting the iTunes item list of an M4A file's "moov" box in memory:
// the given text items are set or removed, and every other byte of the
// box (other items, cover art, free-form "----" items, unknown atoms,
// padding) is kept as it was. The box's new size moves whatever follows
// it in the file, so the absolute data offsets that point past it are
// moved with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

struct Mp4TextItem {
  std::string key;   // four bytes, "\251nam"
  std::string text;  // UTF-8; empty removes the item
};

// From the "moov" box at the start of `bytes` (which may go on past the
// box), found at file offset `moovStart`, builds the new box into *out:
// each of `items` replaces the first item of its key in place (a new one
// goes to the end of the list) and the further items of that key and of
// every key in `alsoRemove` go. A container whose last child runs past its
// stated end is taken to hold it, as readers take it, and gets its true
// size; *used is how many bytes of `bytes` the old box covered. Chunk
// offsets at or past its end move by the change in size. False when the
// box is malformed or an offset would no longer fit.
bool RewriteMoovItems(std::string_view bytes, uint64_t moovStart,
                      const std::vector<Mp4TextItem>& items,
                      const std::vector<std::string>& alsoRemove, std::string* out,
                      uint64_t* used);

// Moves the absolute offsets at or past `from` by `delta` in a top-level
// box that follows the "moov" box: a movie fragment's base data offsets
// ("moof"/"traf"/"tfhd") and the fragment offsets of a random access
// index ("mfra"/"tfra"). Other boxes hold no absolute offsets. False when
// an offset would no longer fit.
bool MoveFragmentOffsets(std::string* box, uint64_t from, int64_t delta);

}  // namespace lumo
