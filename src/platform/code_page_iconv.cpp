// The code pages through glibc: the locale's codeset, and conversions by
// iconv.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cerrno>

#include "platform/code_page.h"
#include "platform/code_page_system.h"

namespace lumo {

namespace {

// The cast to unsigned char is needed because toupper is undefined for a negative char, which a
// byte above 0x7F can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Compares names in upper case, so "gbk" and "GBK" both give 936. "ANSI_X3.4-1968" is what glibc
// calls the C locale's codeset; it counts as UTF-8, of which ASCII is a subset.
int CodePageOfCodeset(const std::string& codeset) {
  std::string u = Upper(codeset);
  if (u == "GBK" || u == "GB2312" || u == "GB18030" || u == "CP936" || u == "EUC-CN") {
    return kCodePageGbk;
  }
  if (u == "BIG5" || u == "BIG5-HKSCS" || u == "CP950") return kCodePageBig5;
  if (u == "UTF-8" || u == "UTF8" || u == "ANSI_X3.4-1968" || u == "ASCII" || u.empty()) {
    return kCodePageUtf8;
  }
  return kCodePageOther;
}

// Owns one conversion descriptor and closes it once, which is why copying is deleted. The target
// comes before the source, as in iconv_open.
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open signals failure with the value -1, not null, so a null test would miss it.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

LocaleCodeset ReadLocaleCodePage() {
  // Ask the environment's locale without touching the process's own.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return {kCodePageUtf8, "UTF-8"};
  const char* codeset = nl_langinfo_l(CODESET, loc);
  std::string name = codeset ? codeset : "";
  // The name was copied above because nl_langinfo_l may return storage that belongs to the locale
  // object.
  freelocale(loc);
  return {CodePageOfCodeset(name), name};
}

namespace {

// ConvertCodePage with the text that stands for what does not convert.
bool Convert(int from, int to, std::string_view in, std::string* out,
             const std::string& replacement) {
  out->clear();
  std::string fromName = CodesetName(from), toName = CodesetName(to);
  Iconv cd(toName, fromName);
  if (!cd.ok()) {
    // An unknown codeset: keep ASCII, replace the rest.
    bool exact = true;
    for (unsigned char c : in) {
      if (c < 0x80) {
        out->push_back(static_cast<char>(c));
        if (to == kCodePageUtf16) out->push_back('\0');
      } else {
        *out += replacement;
        exact = false;
      }
    }
    return exact;
  }
  bool exact = true;
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  size_t left = in.size();
  char buffer[4096];
  while (left > 0) {
    char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(src));
    char* outPtr = buffer;
    size_t room = sizeof buffer;
    // Even when it fails, iconv moves the pointers and `left` past what it converted, so the
    // output before a bad sequence is kept and `src` resumes exactly at that sequence.
    size_t rc = iconv(cd.get(), &inPtr, &left, &outPtr, &room);
    int err = rc == static_cast<size_t>(-1) ? errno : 0;
    out->append(buffer, static_cast<size_t>(outPtr - buffer));
    src = reinterpret_cast<const unsigned char*>(inPtr);
    // The buffer filled up before the input ended: the next round starts with it empty and goes on
    // from `src`, so no text is too long for it.
    if (err == E2BIG) continue;
    if (err == EILSEQ || err == EINVAL) {
      // An invalid sequence, or a character the target lacks: one "?".
      size_t skip = CharLength(from, src, left);
      // Progress relies on a skip of at least 1 and at most `left`; 0 would loop forever and more
      // would wrap `left`. For GBK input 41 81, "A" is written, the lone lead byte gives EINVAL,
      // one byte is skipped and the result is "A?".
      src += skip;
      left -= skip;
      *out += replacement;
      exact = false;
    } else if (err != 0) {
      break;
    }
  }
  // Flush any shift state.
  char* outPtr = buffer;
  size_t room = sizeof buffer;
  iconv(cd.get(), nullptr, nullptr, &outPtr, &room);
  out->append(buffer, static_cast<size_t>(outPtr - buffer));
  return exact;
}

}  // namespace

bool ConvertCodePage(int from, int to, std::string_view in, std::string* out) {
  // The lengths are explicit because the literals hold a zero byte at which a plain construction
  // would stop. "?" is 3F 00 in UTF-16LE and 00 3F in UTF-16BE.
  const std::string replacement = to == kCodePageUtf16     ? std::string("?\0", 2)
                                  : to == kCodePageUtf16Be ? std::string("\0?", 2)
                                                           : std::string("?");
  return Convert(from, to, in, out, replacement);
}

bool DecodeToUtf8(int from, std::string_view in, std::string* out) {
  return Convert(from, kCodePageUtf8, in, out, "\xEF\xBF\xBD");
}

}  // namespace lumo
