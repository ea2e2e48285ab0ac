// font-match: a face name's font as the player's start-up finds it, from
// the remembered matches when they hold.
#include <cstdio>
#include <cstdlib>

#include "command.h"
#include "platform/glyph_rasterizer.h"

namespace lumo::tool {
namespace {

int RunFontMatch(const Args& args) {
  if (args.size() != 3) return Usage("font-match");
  const int size = std::atoi(args[2].c_str());
  if (size < 1) return Usage("font-match");
  UseFontMatchCache(args[0]);
  auto font = OpenRasterFont(args[1], size);
  if (!font) return Fail(args[1] + ": no font found");
  const bool remembered = FontMatchCountsNow().remembered > 0;
  SettleFontMatches();
  std::printf("%s\t%s\n", remembered ? "remembered" : "matched", font->FamilyName().c_str());
  return 0;
}

ToolCommand fontMatch{"font-match", "CACHE FACE SIZE",
                      "open the face as the player's start-up does, with the matches remembered "
                      "in CACHE, then keep this run's matches there; prints \"remembered\" or "
                      "\"matched\" and the family found",
                      RunFontMatch};

}  // namespace
}  // namespace lumo::tool
