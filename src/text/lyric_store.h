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
// in the locale's code page. In a BIG5 locale the file is GBK: text GBK
// cannot hold is written through BIG5 and Big5ToGbk (so simplified). Text
// the code page cannot hold (nor, in a BIG5 locale, BIG5) is stored in
// UTF-8 instead, never with "?" for a character; `storedInUtf8` (when
// given) tells so. `content` is the file's bytes; UTF-16 text ends at its
// first zero unit, UTF-8 text at its first NUL byte. The file is replaced
// whole (ReplaceFileContents): a full disk or a crash leaves the old file
// or the new one, never a part.
LyricStoreResult StoreLyricText(std::string_view content, const std::string& targetPath,
                                bool* storedInUtf8 = nullptr);
// The text shown for such a name (a list row, the song line, the search
// words): in traditional mode a UTF-8 name with characters BIG5 cannot hold
// becomes its BIG5 form (its GBK form in traditional characters); any other
// name is shown as it is.
std::string ShownName(std::string_view name);

}  // namespace lumo
