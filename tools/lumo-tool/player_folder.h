#pragma once
// The folder of the player this tool belongs to: the tool's own folder in
// an installation (both programs sit in one bin folder), and the player's
// build folder when the tool runs from the build tree.
#include <string>

namespace lumo::tool {

std::string PlayerFolder();

}  // namespace lumo::tool
