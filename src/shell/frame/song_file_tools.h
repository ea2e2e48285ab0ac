#pragma once
// What the list's rows open on a song's file: the tag editor and the
// "Save to wav" export. Each shell implements it over its TagEditor and
// its engine.
//
// Called on the user-interface thread only, from the frame's commands;
// none may call back into PlayerFrame. Paths are in the ANSI code page.
#include <string>

namespace lumo {

class SongFileTools {
 public:
  virtual ~SongFileTools() = default;

  // Opens the editor for the song at playlist `index`, unless one is open.
  virtual void OpenTagEditor(const std::string& songPath, int index) = 0;
  // True while the editor is open (its editingIndex >= 0).
  virtual bool TagEditorOpen() const = 0;
  // Saves the open editor's song and loads another into it.
  virtual void SwitchTagEditor(const std::string& songPath, int index) = 0;
  // "Save to wav": exports the song on a thread of its own
  // (StartWavExport in the player).
  virtual void SaveToWav(const std::string& songPath) = 0;
};

}  // namespace lumo
