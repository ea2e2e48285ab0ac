// text: the GBK/BIG5 conversions and lyric storage from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "platform/input_file.h"
#include "text/chinese_conversion.h"
#include "text/lyric_store.h"

namespace lumo::tool {
namespace {

// Collects the input in chunks of up to 64 KiB. The append takes a byte count, so NUL bytes
// survive for ConvertStdin to split on.
std::string ReadStdin() {
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, n);
  return bytes;
}

// Converts standard input to standard output. The conversions stop at a
// NUL byte, so each NUL-separated piece is converted on its own.
int ConvertStdin(void (*convert)(std::string&)) {
  std::string bytes = ReadStdin();
  size_t start = 0;
  // The <= lets an empty last piece through. For "ab\0cd" (5 bytes) start goes 0, 3, 6 and the
  // loop ends; for "ab\0" it goes 0, 3, 4, and the piece at 3 is empty.
  while (start <= bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    std::string piece = bytes.substr(start, end - start);
    convert(piece);
    // Overwrites the piece in place. The count is the converted size and end was found earlier, so
    // this relies on convert keeping the length.
    bytes.replace(start, piece.size(), piece);
    start = end + 1;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  // Buffered output may fail only when flushed, so the flush result decides the exit status.
  return std::fflush(stdout) == 0 ? 0 : 3;
}

int RunText(const Args& args) {
  if (args.empty()) return Usage("text");
  const std::string& what = args[0];
  // args[0] is the conversion name, so size 1 means no further arguments; a wrong count falls
  // through to the usage message.
  if ((what == "gbk2big5" || what == "big52gbk") && args.size() == 1) {
    if (!LoadConversionTables()) return Fail("conversion tables missing");
    return ConvertStdin(what == "gbk2big5" ? static_cast<void (*)(std::string&)>(GbkToBig5)
                                           : static_cast<void (*)(std::string&)>(Big5ToGbk));
  }
  if (what == "store-lyric" && args.size() == 3) {
    if (!LoadConversionTables()) return Fail("conversion tables missing");
    std::string content;
    if (!ReadFileBytes(args[1], &content)) return Fail(args[1] + ": cannot read");
    switch (StoreLyricText(content, args[2])) {
      case LyricStoreResult::kWritten:
        return 0;
      case LyricStoreResult::kNotUnicode:
        // Passes status 1 explicitly because Fail defaults to 3, letting scripts tell a refused
        // input from an I/O failure.
        return Fail(args[1] + ": not Unicode text", 1);
      case LyricStoreResult::kWriteFailed:
        return Fail(args[2] + ": cannot write");
    }
  }
  return Usage("text");
}

ToolCommand text{"text", "gbk2big5 | big52gbk | store-lyric IN OUT",
                 "gbk2big5/big52gbk: convert stdin to stdout (character table, then phrase "
                 "fixes); store-lyric: store a Unicode lyric file in the code page (exit 1: "
                 "IN is not Unicode, nothing written)",
                 RunText};

}  // namespace
}  // namespace lumo::tool
