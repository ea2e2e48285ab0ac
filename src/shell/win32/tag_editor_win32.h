#pragma once
// The tag editor's window on Windows: "MP4 Tag Editor" of the window class
// "TAGEDITOR", seven labelled fields of the class "SUPEREDIT" (the system's
// edit control, whose own procedure does the editing, with the keys below
// taken first) and the buttons "档名获取" (always disabled), "更新" and
// "取消"; always on top, placed under the main window. In the fields Tab
// and Enter move to the next field and Shift+Tab to the previous one
// (wrapping around), and Escape closes the window; the year field takes
// digits only. All texts are UTF-16.
//
// User-interface thread only.
#include <windows.h>

#include <memory>

#include "platform/tag_editor_view.h"

namespace lumo {

// Registers the window class "TAGEDITOR" and the field class "SUPEREDIT"
// (once; later calls return the first answer). False when "TAGEDITOR"
// could not be registered; a missing "SUPEREDIT" only leaves the editor
// without fields.
bool RegisterTagEditorClasses();

// A new editor window owned by `mainWindow` (null: no owner, default
// place), shown at once with the title field focused. Null when the
// window could not be made.
std::unique_ptr<TagEditorView> CreateWin32TagEditor(HWND mainWindow, TagEditorEvents events);

}  // namespace lumo
