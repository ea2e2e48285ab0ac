#pragma once
// M4A tags as mutagen (/usr/bin/python3), an independent reader, sees them.
#include <map>
#include <string>

namespace lumo::test {

// The file's text items in UTF-8 by item name in UTF-8 ("©nam").
std::map<std::string, std::string> MutagenTags(const std::string& path);

}  // namespace lumo::test
