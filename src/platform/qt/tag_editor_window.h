#pragma once
// The tag editor's window in Qt: "MP4 Tag Editor", seven labelled fields
// and the buttons "档名获取" (always disabled), "更新" and "取消"; always on
// top, placed under the main window. In the fields Tab and Enter move to
// the next field and Shift+Tab to the previous one (wrapping around), and
// Escape closes the window; the year field takes digits only.
#include <memory>

#include "platform/tag_editor_view.h"

class QWidget;

namespace lumo {

// A new editor window owned by `mainWindow` (null: no owner, default
// place). The window shows at once with the title field focused.
std::unique_ptr<TagEditorView> CreateTagEditorWindow(QWidget* mainWindow, TagEditorEvents events);

}  // namespace lumo
