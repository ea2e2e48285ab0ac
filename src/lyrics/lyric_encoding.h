#pragma once
// Lyric files arrive in whatever encoding their author's system used:
// GBK/GB18030, BIG5, UTF-8 with or without a signature, UTF-16 with a
// signature. The loader turns them into the text the player keeps lyrics
// in: the ANSI code page, except in traditional mode (950), where lyric
// files are kept in GBK and turned into BIG5 line by line by the parser.
//
// Recognition, in order: a UTF-16 signature (LE or BE); a UTF-8 signature;
// text that is valid UTF-8; otherwise whichever of GB18030 and BIG5
// decodes without error, and when both do, the one whose characters are
// more often among the most common Chinese characters (GB18030 on a tie).
// Text already in the target form (all ASCII, the program's own files) is
// returned unchanged.
#include <string>
#include <string_view>

namespace lumo {

enum class LyricEncoding { kAscii, kUtf16Le, kUtf16Be, kUtf8, kGb18030, kBig5 };

// The encoding of a lyric file's bytes (the whole file, NULs included).
LyricEncoding DetectLyricEncoding(std::string_view bytes);

// The name used by lumo-tool and the tests ("ascii", "utf-16le", ...).
const char* LyricEncodingName(LyricEncoding encoding);

// The file's text for the parser in code page `codePage` (the ANSI code
// page): GBK when that is 950, else that code page. Characters the target
// cannot hold become "?". The text ends at its first NUL character.
std::string DecodeLyricBytes(std::string_view bytes, int codePage);

}  // namespace lumo
