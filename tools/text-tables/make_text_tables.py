#!/usr/bin/python3
"""Builds the four GBK/BIG5 conversion tables of src/text from Debian data.

  make_text_tables.py OUTDIR

writes into OUTDIR:
  GBKS2BIG5.bin  for every GBK code, the BIG5 code of its traditional form
  BIG52GBKS.bin  for every BIG5 code, the GBK code of its simplified form
  GBKS2BIG5.fix  phrase fixes for the GBK to BIG5 direction (text in BIG5)
  BIG52GBKS.fix  phrase fixes for the BIG5 to GBK direction (text in GBK)
  SOURCES.txt    the versions of the packages the data came from

Sources:
  - the GBK (CP936) and BIG5 (CP950) code tables: glibc's iconv (libc6);
  - the simplified/traditional correspondence and the phrase lists:
    OpenCC's dictionaries (package opencc), exported with opencc_dict;
    the Taiwan variant lists turn OpenCC's standard forms into the forms
    BIG5 text uses (为 -> 爲 -> 為);
  - for characters OpenCC does not list and the target code page lacks:
    Unihan's kTraditionalVariant / kSimplifiedVariant (package unicode-data).

A character with several traditional forms (发 -> 發 髮) gets its first
(most common) form in the character table; the fix lists then correct the
phrases that need another one (頭發 -> 頭髮). The output is deterministic.
"""
import bz2
import ctypes
import ctypes.util
import os
import subprocess
import sys

from text_model import FixPass, big5_table_convert, gbk_table_convert

# OpenCC's dictionaries as text, from the source of its opencc package on
# the npm registry (scripts/install-deps.sh unpacks it there): much newer
# than Debian's compiled ones, which lack many of the phrases that decide
# characters with several forms (胚胎 before 胎发, 香蕉干, 跳梁小丑).
OPENCC_VERSION = "1.4.2"
OPENCC_DATA = os.environ.get("OPENCC_DATA",
                             f"/usr/local/share/opencc-{OPENCC_VERSION}/data/dictionary")
UNIHAN = os.environ.get("UNIHAN_VARIANTS", "/usr/share/unicode/Unihan_Variants.txt.bz2")

GBK_WHITE_SQUARE = b"\xa1\xf5"    # GBK "□"
GBK_SPACE = b"\xa1\xa1"           # GBK full-width space: unassigned BIG5 codes
BIG5_WHITE_SQUARE = b"\xa1\xbc"   # BIG5 "□": GBK characters BIG5 lacks
HERE = os.path.dirname(os.path.abspath(__file__))
HEADER_LINE = "-1,-1,-1,-1,-1,-1"
# BIG5 punctuation GBK lacks, and the GBK symbol that looks closest.
BIG5_SYMBOL_SUBSTITUTES = {
    "\u2027": "\u00b7",  # ‧ hyphenation point (约翰‧蓝侬) -> · middle dot
    "\u2574": "\u2500",  # ╴ box drawings light left -> ─
    "\u00af": "\uffe3",  # ¯ macron -> ￣ full-width macron
    "\u02cd": "\uff3f",  # ˍ modifier low macron -> ＿ full-width low line
}


# --- iconv (glibc), the same converter the program uses at run time -------
class Iconv:
    def __init__(self):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self.libc.iconv_close.argtypes = [ctypes.c_void_p]
        self.handles = {}

    def convert(self, data, src, dst):
        """The converted bytes, or None when any input is invalid or unmappable."""
        key = (src, dst)
        if key not in self.handles:
            cd = self.libc.iconv_open(dst.encode(), src.encode())
            if cd in (None, ctypes.c_void_p(-1).value):
                sys.exit(f"iconv cannot convert {src} to {dst}")
            self.handles[key] = cd
        cd = self.handles[key]
        self.libc.iconv(cd, None, None, None, None)  # reset the state
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(len(data) * 4 + 16)
        inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
        outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(len(outbuf))
        rc = self.libc.iconv(cd, ctypes.byref(inptr), ctypes.byref(inleft),
                             ctypes.byref(outptr), ctypes.byref(outleft))
        if rc == ctypes.c_size_t(-1).value or inleft.value != 0:
            return None
        return outbuf.raw[:len(outbuf) - outleft.value]


ICONV = Iconv()


def decode(code, codeset):
    """The one character that `code` encodes in `codeset`, or None."""
    out = ICONV.convert(code, codeset, "UTF-32LE")
    if out is None or len(out) != 4:
        return None
    return out.decode("utf-32-le")


def encode(text, codeset):
    """`text` in `codeset`, or None when the code set lacks a character."""
    return ICONV.convert(text.encode("utf-32-le"), "UTF-32LE", codeset)


def is_private_use(ch):
    return 0xE000 <= ord(ch) <= 0xF8FF


# --- code spaces ------------------------------------------------------------
def gbk_codes():
    for lead in range(0x81, 0xFF):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFF)):
            yield bytes([lead, trail])


def big5_codes():
    for lead in range(0xA1, 0xFA):
        for trail in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF)):
            yield bytes([lead, trail])


# --- dictionaries -----------------------------------------------------------
def load_opencc(name, folder=None):
    """{key: [candidates]} from one of OpenCC's text dictionaries."""
    table = {}
    with open(os.path.join(folder or OPENCC_DATA, name + ".txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, values = line.split("\t", 1)
            table[key] = values.split(" ")
    return table


def reversed_dictionary(table):
    """{candidate: [key]}: what OpenCC's build makes of a variant list."""
    out = {}
    for key, values in table.items():
        for value in values:
            out.setdefault(value, []).append(key)
    return out


def load_unihan():
    """{char: [variants]} for kTraditionalVariant and kSimplifiedVariant."""
    trad, simp = {}, {}
    with bz2.open(UNIHAN, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            ch = chr(int(code[2:], 16))
            values = [chr(int(v[2:].split("<")[0], 16)) for v in value.split(" ")]
            if field == "kTraditionalVariant":
                trad[ch] = values
            elif field == "kSimplifiedVariant":
                simp[ch] = values
    return trad, simp


def package_version(name):
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], check=True,
                              capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


class Data:
    def __init__(self):
        self.st_chars = load_opencc("STCharacters")
        self.st_phrases = load_opencc("STPhrases")
        self.ts_chars = load_opencc("TSCharacters")
        self.ts_phrases = load_opencc("TSPhrases")
        # OpenCC's build adds the regional phrase lists' traditional keys,
        # read back to simplified, to its simplified-to-traditional phrases
        # (马里兰 -> 馬里蘭).
        for name in ("HKPhrases", "TWPhrases"):
            for traditional in load_opencc(name):
                self.st_phrases.setdefault(self.to_simplified_phrase(traditional), [traditional])
        self.st_phrases.update(load_opencc("extra_phrases", HERE))
        self.tw_variants = load_opencc("TWVariants")
        self.tw_variants_phrases = load_opencc("TWVariantsPhrases")
        self.tw_variants_rev = reversed_dictionary(self.tw_variants)
        self.tw_variants_rev_phrases = load_opencc("TWVariantsRevPhrases")
        self.unihan_trad, self.unihan_simp = load_unihan()

    def is_simplified(self, text):
        """False when `text` holds a character that only traditional text uses."""
        return all(ch not in self.ts_chars or ch in self.ts_chars[ch] for ch in text)

    def to_simplified_phrase(self, text):
        """`text` simplified as OpenCC does: its phrases by longest match."""
        out = []
        i = 0
        while i < len(text):
            for n in range(min(len(text) - i, 12), 1, -1):
                phrase = self.ts_phrases.get(text[i:i + n])
                if phrase is not None:
                    out.append(phrase[0])
                    i += n
                    break
            else:
                out.append(self.ts_chars.get(text[i], [text[i]])[0])
                i += 1
        return "".join(out)

    def to_simplified(self, text):
        return "".join(self.ts_chars.get(ch, [ch])[0] for ch in text)

    def to_taiwan(self, text):
        """Taiwan's forms: its variant phrases by longest match, else per character."""
        out = []
        i = 0
        while i < len(text):
            for n in range(min(len(text) - i, 8), 1, -1):
                phrase = self.tw_variants_phrases.get(text[i:i + n])
                if phrase is not None:
                    out.append(phrase[0])
                    i += n
                    break
            else:
                out.append(self.tw_variants.get(text[i], [text[i]])[0])
                i += 1
        return "".join(out)

    def from_taiwan(self, text):
        return "".join(self.tw_variants_rev.get(ch, [ch])[0] for ch in text)


# --- character tables -------------------------------------------------------
def pick(ch, candidates, codeset):
    """The code of the first candidate the code set holds, else of `ch`."""
    for cand in candidates:
        code = encode(cand, codeset)
        if code is not None and len(code) == 2:
            return code
    return encode(ch, codeset)


def traditional_code(data, ch):
    """The BIG5 code of `ch`'s traditional form, or None."""
    if ch in data.st_chars:
        candidates = [data.to_taiwan(c) for c in data.st_chars[ch]]
    elif data.to_taiwan(ch) != ch:  # 爲 -> 為, 裏 -> 裡
        candidates = [data.to_taiwan(ch)]
    elif encode(ch, "CP950") is None:
        # A traditional form BIG5 lacks (擡): Unihan's traditional variants,
        # then the character's simplified form, which BIG5 may hold (抬).
        candidates = [data.to_taiwan(c) for c in data.unihan_trad.get(ch, [])]
        candidates += [data.to_taiwan(c) for c in data.ts_chars.get(ch, [])]
    else:
        candidates = []
    # The first form BIG5 holds; the character itself before a later form.
    first = pick(ch, candidates[:1], "CP950")
    if first is not None and len(first) == 2:
        return first
    return pick(ch, candidates[1:], "CP950")


def simplified_code(data, ch):
    """The GBK code of `ch`'s simplified form, or None."""
    standard = data.from_taiwan(ch)  # 裡 -> 裏, 著 -> 着
    if standard in data.ts_chars:
        candidates = data.ts_chars[standard]
    elif standard != ch:
        candidates = [standard]
    elif encode(ch, "CP936") is None:
        candidates = data.unihan_simp.get(ch, []) + list(BIG5_SYMBOL_SUBSTITUTES.get(ch, ""))
    else:
        candidates = []
    first = pick(ch, candidates[:1], "CP936")
    if first is not None and len(first) == 2:
        return first
    return pick(ch, candidates[1:], "CP936")


def make_gbk_to_big5(data):
    out = bytearray()
    for code in gbk_codes():
        ch = decode(code, "CP936")
        big5 = None
        if ch is not None and not is_private_use(ch):
            big5 = traditional_code(data, ch)
        out += big5 if big5 is not None and len(big5) == 2 else BIG5_WHITE_SQUARE
    return bytes(out)


def make_big5_to_gbk(data):
    out = bytearray()
    for code in big5_codes():
        ch = decode(code, "CP950")
        if ch is None or is_private_use(ch):
            out += GBK_SPACE
            continue
        gbk = simplified_code(data, ch)
        out += gbk if gbk is not None and len(gbk) == 2 else GBK_WHITE_SQUARE
    return bytes(out)


# --- fix lists --------------------------------------------------------------
def all_double_byte(code, chars):
    return code is not None and len(code) == 2 * len(chars)


def fix_pairs(phrases, source_codeset, target_codeset, convert):
    """Pairs (before, after) that make the greedy fix pass agree with a
    dictionary converter that segments by longest match.

    `phrases` maps each phrase of the dictionary, in the source form, to its
    right target form. A phrase becomes a pair when
      - the character table and the pairs chosen so far convert it wrongly
        on its own (头发: the table gives 頭發), or
      - a chosen pair begins inside it and reaches past its end: in running
        text that pair would fire across the phrase's boundary (胎发 inside
        胚胎发育), so the phrase itself is listed, converted as it is (a
        "blocking" pair that may leave the text unchanged), and the greedy
        pass steps over it as the dictionary's segmentation would.
    Adding pairs can make other phrases need one, so this repeats until
    nothing changes. Longer before-texts come first, so that at one position
    the longest phrase is tried first; ties in byte order. The first pair of
    a before-text wins; the count of conflicting phrases is returned.
    """
    candidates = {}
    conflicts = 0
    for source in sorted(phrases):
        target = phrases[source]
        if len(source) < 2 or len(source) != len(target):
            continue
        source_code = encode(source, source_codeset)
        target_code = encode(target, target_codeset)
        if not all_double_byte(source_code, source) or not all_double_byte(target_code, target):
            continue
        before = convert(source_code)
        if before in candidates:
            conflicts += candidates[before] != target_code
            continue
        candidates[before] = target_code

    chosen = {}
    while True:
        pairs = sorted(chosen.items(), key=lambda p: (-len(p[0]), p[0]))
        fixes = FixPass(pairs)
        # Every proper beginning of a chosen before-text, at a character boundary.
        beginnings = {before[:n] for before, after in chosen.items() if before != after
                      for n in range(2, len(before), 2)}
        added = {}
        for before, target in candidates.items():
            if before in chosen:
                continue
            crossed = any(before[j:] in beginnings for j in range(2, len(before), 2))
            if crossed or fixes.apply(before) != target:
                added[before] = target
        if not added:
            return pairs, conflicts
        chosen.update(added)


def write_fix_list(path, header, pairs):
    with open(path, "wb") as f:
        f.write(HEADER_LINE.encode() + b"\r\n" + header + b"\r\n")
        for before, after in pairs:
            f.write(before + b"," + after + b"\r\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    if not os.path.exists(os.path.join(OPENCC_DATA, "STPhrases.txt")):
        sys.exit(f"OpenCC's text dictionaries not found in {OPENCC_DATA} "
                 "(scripts/install-deps.sh installs them; OPENCC_DATA names another folder)")
    data = Data()

    gbk_to_big5 = make_gbk_to_big5(data)
    big5_to_gbk = make_big5_to_gbk(data)
    assert len(gbk_to_big5) == 47880 and len(big5_to_gbk) == 27946

    # GBK to BIG5: simplified phrases and their (Taiwan-form) traditional text.
    forward = {s: data.to_taiwan(t[0]) for s, t in data.st_phrases.items()
               if data.is_simplified(s)}
    fix_forward, conflicts_forward = fix_pairs(
        forward, "CP936", "CP950", lambda b: gbk_table_convert(b, gbk_to_big5))

    # BIG5 to GBK: the same phrases read backwards, OpenCC's own
    # traditional-to-simplified phrases, and the Taiwan-form phrases whose
    # characters keep their form (著作 stays 著作 though 著 alone is 着).
    backward = {}
    for s, t in sorted(forward.items()):
        backward.setdefault(t, s)
    for t, s in sorted(data.ts_phrases.items()):
        backward[data.to_taiwan(t)] = s[0]
    for tw, standard in sorted(data.tw_variants_rev_phrases.items()):
        backward[tw] = data.to_simplified(standard[0])
    fix_backward, conflicts_backward = fix_pairs(
        backward, "CP950", "CP936", lambda b: big5_table_convert(b, big5_to_gbk))

    with open(os.path.join(outdir, "GBKS2BIG5.bin"), "wb") as f:
        f.write(gbk_to_big5)
    with open(os.path.join(outdir, "BIG52GBKS.bin"), "wb") as f:
        f.write(big5_to_gbk)
    write_fix_list(os.path.join(outdir, "GBKS2BIG5.fix"), encode("修正前,修正後", "CP950"),
                   fix_forward)
    write_fix_list(os.path.join(outdir, "BIG52GBKS.fix"), encode("修正前,修正后", "CP936"),
                   fix_backward)
    with open(os.path.join(outdir, "SOURCES.txt"), "w", encoding="utf-8") as f:
        f.write("Generated by tools/text-tables/make_text_tables.py from:\n")
        f.write(f"  opencc {OPENCC_VERSION} (npm registry: OpenCC's dictionaries)\n")
        for name in ("libc6", "unicode-data"):
            f.write(f"  {name} {package_version(name)}\n")
        f.write(f"GBKS2BIG5.fix: {len(fix_forward)} pairs "
                f"({conflicts_forward} conflicting phrases dropped)\n")
        f.write(f"BIG52GBKS.fix: {len(fix_backward)} pairs "
                f"({conflicts_backward} conflicting phrases dropped)\n")


if __name__ == "__main__":
    main()
