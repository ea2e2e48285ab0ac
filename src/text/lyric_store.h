#pragma once
// Lyric files in the system's code page, and file names traditional mode
// can show.
#include <string>
#include <string_view>

namespace lumo {

enum class LyricStoreResult {
  kWritten,     // recognised as Unicode, converted and written
  kNotUnicode,  // neither UTF-16LE nor UTF-8 (taken to be in the ANSI code page): nothing written
  kWriteFailed  // recognised, but the target could not be written
};

// Stores lyric file content given in UTF-16LE with its signature, UTF-8
// with its signature, or UTF-8 without one (plain ASCII included) as a file
// in the ANSI code page. In traditional mode the file is always GBK: text
// GBK cannot hold is written through BIG5 and Big5ToGbk (so simplified).
// `content` is the file's bytes; UTF-16 text ends at its first zero unit,
// UTF-8 text at its first NUL byte. The file is replaced whole
// (ReplaceFileContents): a full disk or a crash leaves the old file or the
// new one, never a part.
LyricStoreResult StoreLyricText(std::string_view content, const std::string& targetPath);

// The narrow form of a path the window system handed over in UTF-16: the
// ANSI code page's bytes. In traditional mode a path with characters BIG5
// cannot hold keeps the name it has on disk: its UTF-8 bytes (the window
// system's form), so the file opens and keeps its name, and its lyric file
// still belongs to it. Nothing is renamed.
std::string ConvertNameToBig5(std::u16string_view path);
// The text shown for such a name (a list row, the song line, the search
// words): in traditional mode a UTF-8 name with characters BIG5 cannot hold
// becomes its BIG5 form (its GBK form in traditional characters); any other
// name is shown as it is.
std::string ShownName(std::string_view name);

}  // namespace lumo
