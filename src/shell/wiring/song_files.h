#pragma once
// Which files the player takes: M4A songs, and the other formats its
// converter turns into M4A; and the songs a folder holds.
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// The extensions (lower case, without the dot) of the formats that are
// converted into M4A when added, in the open dialog's order.
const std::vector<std::string>& EncodedExtensions();

// True when the file name ends in ".m4a" or an encoded format's
// extension, in any letter case.
bool IsSongFileName(std::string_view name);

// The paths as they are, except that a folder becomes the song files
// under it: walked with its subfolders, each folder's entries in name
// order, links to folders followed once (a link back to a folder on the
// way is not walked again). Other files in folders are left out; a path
// given directly stays whatever it names. Paths are bytes, never
// re-encoded.
std::vector<std::string> ExpandFolders(const std::vector<std::string>& paths);

}  // namespace lumo
