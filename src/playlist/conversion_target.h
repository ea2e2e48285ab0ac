#pragma once
// conversionTarget: the path of the M4A file that the conversion worker is
// writing right now, empty while it is idle. The worker thread sets it; the
// user-interface thread reads it (Playlist::IsConverting). A text cannot be
// one atomic value, so a lock guards it; both sides hold it only for a copy.
#include <string>

namespace lumo {

void SetConversionTarget(const std::string& path);
std::string ConversionTarget();

}  // namespace lumo
