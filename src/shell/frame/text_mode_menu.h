#pragma once
// The 简繁 items of the popup menu, shared by both shells.
#include "settings/settings.h"

namespace lumo {

// When `id` is one of the 简繁 items (简体, 繁體, 自动), stores its mode in
// the settings and returns true; the shell then shows the texts in it.
bool StoreTextModeOfMenuItem(int id, Settings& settings);

}  // namespace lumo
