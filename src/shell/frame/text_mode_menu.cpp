/*
 * Turns a menu command id into a text mode and saves its name; other ids leave the settings
 * untouched.
 */
#include "shell/frame/text_mode_menu.h"

#include "shell/frame/menu_ids.h"
#include "text/text_mode.h"

namespace lumo {

bool StoreTextModeOfMenuItem(int id, Settings& settings) {
  TextMode mode;
  if (id == menu::kTextModeSimplified) {
    mode = TextMode::kSimplified;
  } else if (id == menu::kTextModeTraditional) {
    mode = TextMode::kTraditional;
  } else if (id == menu::kTextModeAuto) {
    mode = TextMode::kAuto;
  } else {
    // Leaves before the unset mode could be read.
    return false;
  }
  settings.textMode = TextModeName(mode);
  StoreSetting(settings, &Settings::textMode);
  return true;
}

}  // namespace lumo
