// The LRC grammar as one table, then the cursor over seeks.
#include "lyrics/lrc_parser.h"

#include <gtest/gtest.h>

#include <ostream>

#include "lyrics/lyric_timeline.h"
#include "platform/code_page.h"
#include "settings/settings.h"

namespace lumo {
namespace {

// The name doubles as the gtest name suffix, so it has to be unique in the table and use only
// letters, digits and underscores.
struct ParserCase {
  const char* name;
  std::string text;
  // Keyed by line time in centiseconds, so 500 stands for [00:05]. A row whose entry is a plain
  // string expects no word stamps and no translations.
  LyricLines expected;
  // Only rows whose bytes are in another encoding need to give this; the others leave it out and
  // are parsed as UTF-8.
  int codePage = kCodePageUtf8;
};

// Builds an expected entry that has word stamps or translations, which a plain string in the table
// cannot carry. Each word is a pair of time and offset into the text after the stamps are taken
// out: in "Some lyrics" the word at offset 5 is "lyrics".
LyricLine Line(std::string text, std::vector<LyricWord> words,
               std::vector<std::string> translations = {}) {
  LyricLine line(std::move(text));
  line.words = std::move(words);
  line.translations = std::move(translations);
  return line;
}

// It has to stay above kParserCases: both are initialised at run time in the order they are
// defined, and a row there joins this string into its text.
const std::string kFullWidthGbk = "\xA1\xA1";  // the full-width space in GBK/BIG5

// A case prints as its name (the test list shows it beside the test).
void PrintTo(const ParserCase& c, std::ostream* out) { *out << c.name; }
}  // namespace

// gtest finds PrintTo by argument-dependent lookup, which does not look into an unnamed namespace
// nested in the type's own. That is why the unnamed namespace is closed before this overload and
// opened again after it.
void PrintTo(const LyricLine& line, std::ostream* out) {
  *out << '"' << line.text << '"';
  // Prints time and then offset, so a wrong stamp shows up as, for example, <150@5> in the failure
  // message.
  for (const LyricWord& w : line.words) *out << " <" << w.time << "@" << w.start << ">";
  for (const std::string& t : line.translations) *out << " / \"" << t << '"';
}

namespace {

class ParserTable : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ParserTable, GivesTheEntries) {
  LyricLines lines;
  ParseLrc(GetParam().text, GetParam().codePage, &lines);
  // The whole container is compared, so an entry too many fails the case just as a missing or
  // wrong one does.
  EXPECT_EQ(lines, GetParam().expected);
}

// Times are worked out in milliseconds and then rounded to centiseconds, halves up. A positive
// offset makes lines earlier: 10000 - 500 ms gives 950, and 10000 + 15 ms gives 1001.5, so 1002. A
// word stamp earlier than its line counts from the line (1700 + 100 = 1800), but one that falls
// behind the stamp before it is held at that stamp's time, as in StampsGoForward. StopsAtNul
// passes an explicit length because a plain literal would end at the NUL and the tag after it
// would never reach the parser.
const ParserCase kParserCases[] = {
    {"ShortForm", "[00:05]Hi", {{500, "Hi"}}},
    {"LongForm", "[01:02.34]x", {{6234, "x"}}},
    {"MillisecondsRounded", "[01:02.345]x\n[00:00.004]y", {{6235, "x"}, {0, "y"}}},
    {"TenthsOfASecond", "[01:35.4]x", {{9540, "x"}}},
    {"OneDigitColonFraction", "[00:03:4]x", {{340, "x"}}},
    {"ColonBeforeHundredths", "[01:02:34]x", {{6234, "x"}}},
    {"NoFractionDigits", "[00:05.]x", {}},
    {"OneDigitMinute", "[0:05]x\n[1:05.00]y", {{500, "x"}, {6500, "y"}}},
    {"HundredMinutes", "[100:00.00]", {{600000, ""}}},
    {"EmptyTag", "[]x", {}},
    {"LettersAreNoDigits", "[00:j7.540]x\n[0a:0b]y", {}},
    {"ThreeSecondDigits", "[03:100:00]x\n[01:010.010]y", {}},
    {"FourFractionDigits", "[00:01.0001]x\n[04:37:410]y", {}},
    {"OneSecondDigit", "[00:5]x\n[04]y", {}},
    {"BlanksBeforeTheFirstTag", "  \t[00:01]x", {{100, "x"}}},
    {"BlanksBetweenTimeTags", "[00:01]  [00:02] x", {{100, "x"}, {200, "x"}}},
    {"BlankBeforeOtherTagIsText", "[00:01] [Live] x", {{100, "[Live] x"}}},
    {"LeadingBlanksDropped", "[00:01.50] Line one\n[00:02]\xE3\x80\x80 two", {{150, "Line one"}, {200, "two"}}},
    {"LineEndingInBracket", "[00:01]Song [Live]  ", {{100, "Song [Live]"}}},
    {"TwoTimesOneText", "[00:10.00][00:20.00]Same", {{1000, "Same"}, {2000, "Same"}}},
    {"TwoTimesNoText", "[00:10.00][00:20.00]", {{1000, ""}, {2000, ""}}},
    {"TimeAloneEmptyText", "[00:12.34]", {{1234, ""}}},
    {"LaterBracketsAreText", "[00:01.00]abc[00:05.00]def", {{100, "abc[00:05.00]def"}}},
    {"TextFirstGivesNothing", "Hello [00:01.00]", {}},
    {"UnterminatedBracket", "[00:01.00 Hello", {}},
    {"UnterminatedSecondTag", "[00:01.00][00:02.00 Hi", {{100, "[00:02.00 Hi"}}},
    {"TrailingSpacesTrimmed", "[00:03.00]Hello  ", {{300, "Hello"}}},
    {"TabsStay", "[00:03.00]Hello\t", {{300, "Hello\t"}}},
    {"FullWidthSpaceGbk", "[00:03.00]Hello" + kFullWidthGbk + " ", {{300, "Hello"}}, kCodePageGbk},
    // 0xB0 0xA1 is one GBK character whose trail byte is 0xA1: it never
    // pairs with the 0xA1 after it.
    {"TrailByteNotASpace", "[00:03.00]\xB0\xA1\xA1", {{300, "\xB0\xA1\xA1"}}, kCodePageGbk},
    {"FullWidthSpaceUtf8", "[00:03.00]Hi\xE3\x80\x80 ", {{300, "Hi"}}},
    {"TextAfterOtherTag", "[00:03.00][ar:x]  ]", {{300, "]"}}},
    {"IdTagsAddNothing", "[ti:Moon]\n[ar:Someone]\n[by:me]\n[00:01]a", {{100, "a"}}},
    {"OffsetBefore", "[offset:500]\n[00:10.00]A", {{950, "A"}}},
    {"OffsetAfter", "[00:10.00]A\n[offset:500]", {{1000, "A"}}},
    {"NegativeOffset", "[offset:-300]\n[00:10.00]A", {{1030, "A"}}},
    {"OffsetInMilliseconds", "[offset:-15]\n[00:10.00]A\n[00:20.005]B", {{1002, "A"}, {2002, "B"}}},
    {"OffsetWithBlanks", "[offset: +500 ] \n[00:10.00]A", {{950, "A"}}},
    {"OffsetCaseless", "[OFFSET:1000]\n[00:10.00]A", {{900, "A"}}},
    {"OffsetBelowACentisecond", "[offset:5]\n[00:10.00]A", {{1000, "A"}}},
    {"OffsetWithoutValue", "[off]\n[00:10.00]A", {{1000, "A"}}},
    {"OtherOffTagIsNoOffset", "[offset:500]\n[offxxxx:-9000]\n[00:10.00]A", {{950, "A"}}},
    {"LaterOffsetReplaces",
     "[offset:100]\n[00:10.00]A\n[offset:-100]\n[00:20.00]B",
     {{990, "A"}, {2010, "B"}}},
    {"OffsetOnLyricLineIgnored", "[offset:500]x\n[00:10.00]A", {{1000, "A"}}},
    {"OffsetLineWithTrailingBlank", "[offset:500] \n[00:10.00]A", {{950, "A"}}},
    {"NegativeTimes", "[offset:2000]\n[00:01.00]A", {{-100, "A"}}},
    {"SecondTextIsTranslation",
     "[00:05.00]first\n[00:05.00]second\n[00:05.00]third",
     {{500, Line("first", {}, {"second", "third"})}}},
    {"BareTimeGivesWayToText",
     "[00:05.00][00:06.00]\n[00:05.00]line\n[00:05.00]translation",
     {{500, Line("line", {}, {"", "translation"})}, {600, ""}}},
    {"WordStamps",
     "[00:01.00]<00:01.00>Some <00:01.50>lyrics<00:02.25>",
     {{100, Line("Some lyrics", {{100, 0}, {150, 5}, {225, 11}})}}},
    {"WordStampsWithBlanks",
     "[00:02.000] <00:02.500> spark <00:03.000> light ",
     {{200, Line("spark light", {{250, 0}, {300, 6}})}}},
    {"TextBeforeFirstStamp",
     "[00:02]v2: <00:02.50>go",
     {{200, Line("v2: go", {{200, 0}, {250, 4}})}}},
    {"StampsMoveWithRepeats",
     "[00:10.00][00:30.00]<00:10.10>Hello <00:10.50>world",
     {{1000, Line("Hello world", {{1010, 0}, {1050, 6}})},
      {3000, Line("Hello world", {{3010, 0}, {3050, 6}})}}},
    {"StampsCountFromTheLine",
     "[00:17.00]A<00:01.00>B",
     {{1700, Line("AB", {{1700, 0}, {1800, 1}})}}},
    {"StampsFollowTheOffset",
     "[offset:100]\n[00:01.00]<00:01.00>a<00:01.50>b",
     {{90, Line("ab", {{90, 0}, {140, 1}})}}},
    {"StampLineWithoutTag", "<00:00.02>a<00:01.00>l\n<00:03.00>b",
     {{2, Line("al", {{2, 0}, {100, 1}})},
      {300, Line("b", {{300, 0}})}}},
    {"TranslationLosesItsStamps",
     "[00:01]<00:01>a\n[00:01]<00:01>b",
     {{100, Line("a", {{100, 0}}, {"b"})}}},
    {"StampsGoForward",
     "[00:05]<00:05>a<00:04>b",
     {{500, Line("ab", {{500, 0}, {500, 1}})}}},
    {"OtherAngleBracketsStay", "[00:01]<b>x</b> <1:2>", {{100, "<b>x</b> <1:2>"}}},
    {"CrLfMixes", "\r\n[00:01]a\r\r\n\n[00:02]b\r[00:03]c\n", {{100, "a"}, {200, "b"}, {300, "c"}}},
    {"NoFinalBreak", "[00:01]a", {{100, "a"}}},
    {"StopsAtNul", std::string("[00:01]a\n\0[00:02]b", 17), {{100, "a"}}},
    {"TagLineStopsAtIdTag", "[00:01][ti:x][00:02]", {{100, ""}}},
};

// The last argument names each test after its row instead of its index, so a single case can be
// picked with a gtest filter and rows can be reordered without renaming tests.
INSTANTIATE_TEST_SUITE_P(Lrc, ParserTable, ::testing::ValuesIn(kParserCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LrcParser, LongTextIsCutAtACharacterBoundary) {
  // 1022 ASCII bytes and then a three-byte character: the character does
  // not fit in 1023 bytes and goes whole.
  std::string text = "[00:01]" + std::string(1022, 'a') + "\xE4\xB8\xAD" + "zz";
  LyricLines lines;
  ParseLrc(text, kCodePageUtf8, &lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.at(100).text, std::string(1022, 'a'));

  // The two-byte character would end at byte 1024, one past the limit. A plain cut at 1023 would
  // leave the lead byte 0xD6 alone at the end of the text.
  std::string gbk = "[00:01]" + std::string(1022, 'a') + "\xD6\xD0";
  // Both halves expect the same text at the same key, so an entry left from the UTF-8 parse could
  // make the GBK check pass by itself.
  lines.clear();
  ParseLrc(gbk, kCodePageGbk, &lines);
  EXPECT_EQ(lines.at(100).text, std::string(1022, 'a'));
}

// The translation shown: the first that says something the line does not.
TEST(LrcParser, TranslationShown) {
  // The empty string and the repeat of the line are passed over, and "b" wins over "c" because it
  // comes first.
  EXPECT_EQ(Line("a", {}, {"", "a", "b", "c"}).Translation(), "b");
  EXPECT_EQ(Line("a", {}, {"a"}).Translation(), "");
  EXPECT_EQ(Line("a", {}, {}).Translation(), "");
}

// ParseTimeTag takes the text between the brackets, without the brackets themselves.
TEST(LrcParser, TimeTagValues) {
  int32_t t = 0;
  EXPECT_TRUE(ParseTimeTag("99:59.99", &t));
  EXPECT_EQ(t, 99 * 6000 + 5999);
  EXPECT_TRUE(ParseTimeTag("1:02:5", &t));
  // A single fraction digit counts tenths, also after a colon: 62 s is 6200, plus 50.
  EXPECT_EQ(t, 6250);
  EXPECT_FALSE(ParseTimeTag("ab:cd", &t));
  EXPECT_FALSE(ParseTimeTag("", &t));
}

// The cursor: the last entry at or before position + 50, or the first.
TEST(LyricTimeline, AdvanceFollowsPlayAndSeeks) {
  // One timeline serves all the steps, so each step starts from the cursor the step before it
  // left. The order of the rows is part of the test.
  LyricTimeline timeline;
  timeline.LoadText("[00:10.00]one\n[00:20.00]two\n[00:30.00]three\n");
  struct Step {
    int32_t position;
    int32_t expected;
    // True only where the cursor moves forward; staying on a line or going back leaves the fades
    // alone.
    bool fadesReset;
  };
  const Step steps[] = {
      {940, 1000, false},   // lead 990: nothing before it, so the first
      {1500, 1000, false},  // still the first
      {1950, 2000, true},   // lead 2000: the second, fades reset
      {2500, 2000, false},  // unchanged
      {1200, 1000, false},  // seek back: no fade reset
      {5000, 3000, true},   // seek forward across two lines
      {-500, 1000, false},  // back before the start
      {2949, 2000, true},   // lead 2999
      {2950, 3000, true},   // lead 3000
  };
  for (const Step& s : steps) {
    // Both fades get a value other than 16 before each step, so a 16 afterwards can only come from
    // this call to Advance.
    timeline.currentLineFade = timeline.previousLineFade = -4;
    timeline.Advance(s.position, kDefaultLyricLead);
    EXPECT_EQ(timeline.cursor()->first, s.expected) << "position " << s.position;
    EXPECT_EQ(timeline.currentLineFade, s.fadesReset ? 16 : -4) << "position " << s.position;
    EXPECT_EQ(timeline.previousLineFade, s.fadesReset ? 16 : -4) << "position " << s.position;
  }
}

// The lead is a setting: a line becomes current exactly at its time less
// the lead, and NextMoment names that instant for the line after the cursor.
TEST(LyricTimeline, LeadSettingMovesTheMomentOfEveryLine) {
  struct Case {
    int lead;
    // This is 2000 - lead - 1, for example 2000 - 120 - 1 = 1879.
    int32_t justBefore;  // position one centisecond before the second line's moment
  } cases[] = {{0, 1999}, {50, 1949}, {120, 1879}, {1000, 999}};
  for (const Case& c : cases) {
    LyricTimeline timeline;
    timeline.LoadText("[00:10.00]one\n[00:20.00]two\n");
    // Position plus lead is 999 for every case, one short of the first line's time. The cursor
    // still stands on the first line, because Advance falls back to it when no line is due.
    timeline.Advance(c.justBefore - 1000, c.lead);
    EXPECT_EQ(timeline.cursor()->first, 1000) << "lead " << c.lead;
    EXPECT_EQ(timeline.NextMoment(c.lead), 2000 - c.lead) << "lead " << c.lead;
    timeline.Advance(c.justBefore, c.lead);
    EXPECT_EQ(timeline.cursor()->first, 1000) << "lead " << c.lead;
    timeline.Advance(c.justBefore + 1, c.lead);
    EXPECT_EQ(timeline.cursor()->first, 2000) << "lead " << c.lead;
    // On the last line there is no later moment to name, and the largest value stands for that.
    EXPECT_EQ(timeline.NextMoment(c.lead), INT64_MAX) << "lead " << c.lead;
    // The panel's rows around the cursor, for a click that seeks.
    int32_t t = 0;
    // Rows count from the cursor, which is on the second line by now: 0 is that line and -1 the
    // one above. Rows outside the two lines are refused.
    EXPECT_TRUE(timeline.LineTimeAt(-1, &t));
    EXPECT_EQ(t, 1000);
    EXPECT_TRUE(timeline.LineTimeAt(0, &t));
    EXPECT_EQ(t, 2000);
    EXPECT_FALSE(timeline.LineTimeAt(1, &t));
    EXPECT_FALSE(timeline.LineTimeAt(-2, &t));
  }
}

TEST(LyricTimeline, EmptyTimelineIgnoresAdvance) {
  LyricTimeline timeline;
  // An ID tag adds no entry, so the text loads but leaves the timeline empty.
  timeline.LoadText("[ti:nothing]\n");
  timeline.Advance(100000, kDefaultLyricLead);
  EXPECT_TRUE(timeline.empty());
  // With no lines there is no first entry to fall back to, so the cursor is the end iterator.
  // Check empty() before reading through it.
  EXPECT_EQ(timeline.cursor(), timeline.lines().end());
}

// The result is in centiseconds and cut, not rounded: 431 x 1024 x 100 / 44100 is 1000.78 and
// gives 1000. A second argument of 1 doubles the 1024 samples to 2048, hence 2001.
TEST(LyricTimeline, PositionOfTheEngineCounters) {
  EXPECT_EQ(LyricPositionOf(0, 0, 44100), 0);
  EXPECT_EQ(LyricPositionOf(431, 0, 44100), 1000);  // 431 x 1024 / 44100 s = 10.008 s
  EXPECT_EQ(LyricPositionOf(431, 1, 44100), 2001);
  // Hours of audio do not overflow 32 bits in between.
  EXPECT_EQ(LyricPositionOf(15500000, 1, 48000), int32_t(int64_t{15500000} * 2048 * 100 / 48000));
  // A sample rate of 0 gives position 0 instead of a division by zero.
  EXPECT_EQ(LyricPositionOf(10, 0, 0), 0);
}

}  // namespace
}  // namespace lumo
