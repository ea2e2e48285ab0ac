/*
 * Keeps one process-wide pointer, neither owned nor locked, null until one is set.
 */
#include "platform/overlay_window.h"

namespace lumo {

namespace {
OverlayWindowSystem* installed = nullptr;
}  // namespace

OverlayWindowSystem* TheOverlayWindowSystem() { return installed; }
void SetOverlayWindowSystem(OverlayWindowSystem* system) { installed = system; }

}  // namespace lumo
