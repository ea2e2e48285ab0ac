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
// UTF-8 text at its first NUL byte.
LyricStoreResult StoreLyricText(std::string_view content, const std::string& targetPath);

// The narrow form (ANSI code page) of a path the window system handed over
// in UTF-16. In traditional mode a path with characters BIG5 cannot hold is
// made showable: its GBK form is converted to BIG5 (traditional characters)
// and the file is renamed on disk to that BIG5 name, which is returned.
//
// On disk a name lives in the ANSI code page when that can hold it, and in
// UTF-8 otherwise (the window system's form). When the rename cannot be
// done (the new name exists, or the folder is read-only) the file keeps its
// name and that name's bytes are returned, so the file still opens.
std::string ConvertNameToBig5(std::u16string_view path);

}  // namespace lumo
