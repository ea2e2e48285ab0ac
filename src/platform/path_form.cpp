/*
 * Converts paths to the form with "/" and splits them at root and folder. PathFolder relies on
 * PathRootLength so that cutting off a name never cuts into the root. The Windows rules are
 * compiled everywhere but switched by one constant.
 */
#include "platform/path_form.h"

#include "platform/code_page.h"

namespace lumo {

namespace {

#ifdef _WIN32
constexpr bool kWindowsPaths = true;
#else
constexpr bool kWindowsPaths = false;
#endif

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string InnerPath(std::string_view path) {
  std::string inner(path);
  if (!kWindowsPaths) return inner;
  const int codePage = AnsiCodePage();
  for (size_t i = 0; i < inner.size(); ++i) {
    if (IsLeadByte(codePage, static_cast<unsigned char>(inner[i]))) {
      ++i;  // a "\" after a lead byte is part of the character
    } else if (inner[i] == '\\') {
      inner[i] = '/';
    }
  }
  return inner;
}

size_t PathRootLength(std::string_view path) {
  if (kWindowsPaths && path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' &&
      path[2] == '/') {
    return 3;
  }
  // In "//server/share/x" the slashes found are at 8 and 14, so the root is 15 long; without the
  // second one the whole path is root.
  if (kWindowsPaths && path.size() > 2 && path[0] == '/' && path[1] == '/' && path[2] != '/') {
    // "//server/share/": the server and the share name belong to the root.
    size_t server = path.find('/', 2);
    if (server == std::string_view::npos) return path.size();
    size_t share = path.find('/', server + 1);
    return share == std::string_view::npos ? path.size() : share + 1;
  }
  return !path.empty() && path[0] == '/' ? 1 : 0;
}

std::string PathFolder(std::string_view path) {
  size_t slash = FindLastSeparator(path, '/');
  if (slash == std::string_view::npos) return {};
  size_t root = PathRootLength(path);
  // The last slash belongs to the root here: "/x" gives "/", and "C:/x" on Windows gives "C:/"
  // rather than "C:".
  if (slash < root) return std::string(path.substr(0, root));
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace lumo
