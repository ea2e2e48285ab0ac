// PathPresence's folder listings through Win32: FindFirstFileExW without
// the short names, in large batches. Links (reparse points) are left out,
// as on Linux. A name listed in another letter case than asked is not
// taken as listed: that path is asked by itself.
#include <windows.h>

#include "platform/path_presence_folder.h"
#include "platform/win32/wide_text.h"

namespace lumo {

void PathPresence::Folder::Read(const std::string& folder) {
  read = true;
  const size_t limit = static_cast<size_t>(paths) * kEntriesPerPath;
  WIN32_FIND_DATAW entry;
  HANDLE find =
      FindFirstFileExW(WideOf((folder.empty() ? "./" : folder) + "*").c_str(), FindExInfoBasic,
                       &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<uint32_t> starts;
  starts.reserve(static_cast<size_t>(paths));
  names.reserve(static_cast<size_t>(paths) * 64);
  size_t entries = 0;
  bool complete = true;
  do {
    if (++entries > limit || names.size() >= kEmpty / 2) {
      complete = false;
      break;
    }
    const std::wstring_view name = entry.cFileName;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || name == L"." ||
        name == L"..") {
      continue;
    }
    starts.push_back(static_cast<uint32_t>(names.size()));
    names += Utf8OfWide(name);
    names.push_back('\0');
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  if (!complete) {
    names.clear();
    return;
  }
  Index(starts);
}

}  // namespace lumo
