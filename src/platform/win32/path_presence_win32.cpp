// On Windows each path is asked by itself (one GetFileAttributesW each):
// the folder listings that spare the look-ups on Linux are not built here.
#include "platform/file_system.h"
#include "platform/path_presence.h"

namespace lumo {

struct PathPresence::Folder {};

PathPresence::PathPresence(const std::vector<std::string_view>& paths) {}

PathPresence::~PathPresence() = default;

bool PathPresence::Exists(const std::string& path) { return PathExists(path); }

}  // namespace lumo
