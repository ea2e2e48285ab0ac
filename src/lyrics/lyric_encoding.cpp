/*
 * Works out which encoding a lyric file's bytes are in and rewrites them for the parser.
 * DecodeLyricBytes takes its verdict from DetectLyricEncoding, skips a signature, cuts the text at
 * its first NUL and converts the rest, unless the bytes already suit the target. Detection goes
 * from firm evidence to weaker: signatures, pure ASCII, strict decoding, and last a count of
 * everyday characters in the two Chinese readings. The only state kept between calls is a sorted
 * character table.
 */
#include "lyrics/lyric_encoding.h"

#include <algorithm>
#include <array>

#include "platform/code_page.h"

namespace lumo {

namespace {

// The characters that make up most of everyday Chinese text, in their
// simplified and traditional forms. A GBK text misread as BIG5 (or the
// other way round) turns into rare characters, so the right reading has
// many more of these.
constexpr char16_t kCommonChars[] =
    u"的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对"
    u"可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公"
    u"同三已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明其种声全工己话儿者向情部正"
    u"名定女问力机给等几很业最间新什打便位因重被走电四第门相次东政海口使教西再平真听世气信北少关并"
    u"内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立马命张活难神数件安表"
    u"原车白应路期叫死常提感金何更反合放做系计或司利受光王果亲界及今京务制解各任至清物台象记边共风"
    u"战接它许八特觉望直服林题建南度统色字请交爱让认算论百吃义科怎元社术结六功指思非流每青管夫连远"
    u"资队跟带花快条院变联言权往展该领传近留红治决周保达办运半候七必城父强步完深区即求品士转量空甚"
    u"众技轻程告江语英基派满式李息写呢识极令黄德收脸钱倒未持取设始双历越史商千片容像找友孩站广改议"
    u"形早房音火际则首单据导影失拿网香似专石若弟谁校读志飞观争究包组造落视喜离虽坏兴切陈梦泪唱歌曲"
    u"忘寂寞温柔陪伴幸福念孤雨云星夜春秋冬夏阳雪海梦吻泪忆恋怀抱等待永远回忆"
    u"這來國個說們為時會對過後裡麼沒於還發當從動兩長樣現將與實點種聲話兒問機給幾業間電門東聽氣關內"
    u"卻軍產萬體別處總場師書員華報馬張難數應車親務邊風戰許覺統請愛讓認論義術結連遠資隊帶條變聯權該"
    u"領傳紅決達辦運強區轉輕語滿寫識極黃臉錢歷雙議單據導網專誰讀飛觀爭組視離雖壞興陳夢淚憶戀懷雲陽"
    u"歲帶號經頭見開無學後愛夠麗嗎讓誰幫點";

bool IsCommon(char16_t c) {
  // Built once, on the first call: binary_search needs sorted input, which the list above is not;
  // its repeated characters do no harm. The - 1 leaves out the literal's closing NUL, which would
  // otherwise make U+0000 count as common.
  static const auto sorted = [] {
    std::array<char16_t, std::size(kCommonChars) - 1> chars{};
    std::copy(std::begin(kCommonChars), std::end(kCommonChars) - 1, chars.begin());
    std::sort(chars.begin(), chars.end());
    return chars;
  }();
  return std::binary_search(sorted.begin(), sorted.end(), c);
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// UTF-16LE bytes of `in` decoded from `codePage`; false on any invalid
// sequence.
bool DecodeStrict(int codePage, std::string_view in, std::string* utf16) {
  return ConvertCodePage(codePage, kCodePageUtf16, in, utf16);
}

int CommonCount(const std::string& utf16) {
  int count = 0;
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    // Low byte first, each made unsigned so that a byte above 0x7F does not spread its sign over
    // the upper bits: 0x84 0x76 gives 0x7684, the first character of the list.
    auto unit = static_cast<char16_t>(static_cast<unsigned char>(utf16[i]) |
                                      static_cast<unsigned char>(utf16[i + 1]) << 8);
    if (IsCommon(unit)) ++count;
  }
  return count;
}

std::string_view UntilNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// UTF-16 bytes end at the first zero unit.
std::string_view UntilZeroUnit(std::string_view bytes) {
  // An odd last byte is dropped, and only whole units are tested: in 41 00 00 4E the two middle
  // zeros belong to U+0041 and U+4E00, so the text goes on.
  size_t n = bytes.size() & ~size_t{1};
  for (size_t i = 0; i < n; i += 2) {
    if (bytes[i] == 0 && bytes[i + 1] == 0) return bytes.substr(0, i);
  }
  return bytes.substr(0, n);
}

}  // namespace

LyricEncoding DetectLyricEncoding(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return LyricEncoding::kUtf16Le;
  if (StartsWith(bytes, "\xFE\xFF")) return LyricEncoding::kUtf16Be;
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return LyricEncoding::kUtf8;
  // The signatures are tested before this cut because UTF-16 text has zero bytes inside ordinary
  // characters. An empty text passes the next test and counts as ASCII.
  std::string_view text = UntilNul(bytes);
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    return LyricEncoding::kAscii;
  }
  std::string utf16;
  if (DecodeStrict(kCodePageUtf8, text, &utf16)) return LyricEncoding::kUtf8;
  std::string asGb, asBig5;
  bool gbClean = DecodeStrict(kCodePageGb18030, text, &asGb);
  bool big5Clean = DecodeStrict(kCodePageBig5, text, &asBig5);
  // Past this line either both readings decoded or both failed; the counts settle both cases.
  if (gbClean != big5Clean) return gbClean ? LyricEncoding::kGb18030 : LyricEncoding::kBig5;
  return CommonCount(asBig5) > CommonCount(asGb) ? LyricEncoding::kBig5 : LyricEncoding::kGb18030;
}

const char* LyricEncodingName(LyricEncoding encoding) {
  switch (encoding) {
    case LyricEncoding::kAscii:
      return "ascii";
    case LyricEncoding::kUtf16Le:
      return "utf-16le";
    case LyricEncoding::kUtf16Be:
      return "utf-16be";
    case LyricEncoding::kUtf8:
      return "utf-8";
    case LyricEncoding::kGb18030:
      return "gb18030";
    case LyricEncoding::kBig5:
      return "big5";
  }
  return "";
}

std::string DecodeLyricBytes(std::string_view bytes, int codePage) {
  // Traditional mode keeps lyric files in GBK; the parser shows them in BIG5.
  int target = codePage == kCodePageBig5 ? kCodePageGbk : codePage;
  LyricEncoding encoding = DetectLyricEncoding(bytes);
  int source = kCodePageUtf8;
  std::string_view text = UntilNul(bytes);
  switch (encoding) {
    case LyricEncoding::kAscii:
      return std::string(text);
    case LyricEncoding::kUtf16Le:
      source = kCodePageUtf16;
      // Detection has matched two signature bytes, so substr(2) stays in range.
      text = UntilZeroUnit(bytes.substr(2));
      break;
    case LyricEncoding::kUtf16Be:
      source = kCodePageUtf16Be;
      text = UntilZeroUnit(bytes.substr(2));
      break;
    case LyricEncoding::kUtf8:
      if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
      if (target == kCodePageUtf8) return std::string(text);
      break;
    case LyricEncoding::kGb18030:
      // GBK is GB18030's two-byte part: GBK text stays as it is.
      if (target == kCodePageGbk) return std::string(text);
      source = kCodePageGb18030;
      break;
    case LyricEncoding::kBig5:
      // In traditional mode the target is GBK, so even a BIG5 file is converted here.
      source = kCodePageBig5;
      break;
  }
  std::string out;
  ConvertCodePage(source, target, text, &out);
  return out;
}

}  // namespace lumo
