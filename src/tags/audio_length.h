#pragma once
// The playing length of a song in any format TagLib reads.
#include <string>

namespace lumo {

// The length in milliseconds as the file's headers give it (read
// accurately where the format allows); -1 when the file is not one TagLib
// reads or tells no length.
int AudioLengthMs(const std::string& path);

}  // namespace lumo
