#pragma once
// Program data compiled into the executable (skin pictures, text tables,
// the demo song). The list lives in resources/CMakeLists.txt.
#include <span>
#include <string_view>

namespace lumo {

// The bytes of the named resource, or an empty span when there is none.
// The data lives as long as the program and is followed by one NUL byte.
std::span<const unsigned char> FindResource(std::string_view name);

}  // namespace lumo
