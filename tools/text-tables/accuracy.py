#!/usr/bin/python3
"""How often the program's conversion agrees with OpenCC's own test cases.

  accuracy.py TABLEDIR CASEDIR

TABLEDIR holds the four tables (resources/text); CASEDIR holds OpenCC's
testcases.json and the us_constitution_zhs files of its golden tests. Only
lines whose input and answer fit GBK and BIG5 count. Prints, per
conversion, the lines and characters that agree, then every line that does
not (input, expected, ours) when --show is given.
"""
import json
import os
import re
import sys

import text_model


def load_cases(case_dir):
    with open(os.path.join(case_dir, "testcases.json"), encoding="utf-8") as f:
        text = re.sub(r",(\s*[}\]])", r"\1", f.read())  # the file has trailing commas
    return json.loads(text)["cases"]


def encode(text, codec):
    try:
        return text.encode(codec)
    except UnicodeEncodeError:
        return None


class Converter:
    def __init__(self, table_dir):
        def read(name):
            with open(os.path.join(table_dir, name), "rb") as f:
                return f.read()
        self.gbk_to_big5 = read("GBKS2BIG5.bin")
        self.big5_to_gbk = read("BIG52GBKS.bin")
        self.forward = text_model.FixPass(
            text_model.read_fix_list(os.path.join(table_dir, "GBKS2BIG5.fix")))
        self.backward = text_model.FixPass(
            text_model.read_fix_list(os.path.join(table_dir, "BIG52GBKS.fix")))

    def to_traditional(self, gbk):
        return self.forward.apply(text_model.gbk_table_convert(gbk, self.gbk_to_big5))

    def to_simplified(self, big5):
        return self.backward.apply(text_model.big5_table_convert(big5, self.big5_to_gbk))


# Python's codecs stand in for the program's code pages: cp950 and gbk
# hold the same characters as glibc's CP950 and CP936 for these texts.
DIRECTIONS = {
    "s2t": ("gbk", "cp950", "to_traditional"),
    "s2tw": ("gbk", "cp950", "to_traditional"),
    "t2s": ("cp950", "gbk", "to_simplified"),
    "tw2s": ("cp950", "gbk", "to_simplified"),
}


def score(pairs, convert, source_codec, target_codec, show, label):
    lines = right_lines = chars = right_chars = 0
    for source, expected in pairs:
        src = encode(source, source_codec)
        exp = encode(expected, target_codec)
        if src is None or exp is None:
            continue
        ours = convert(src).decode(target_codec, errors="replace")
        lines += 1
        right_lines += ours == expected
        chars += len(expected)
        right_chars += sum(a == b for a, b in zip(ours, expected))
        if show and ours != expected:
            print(f"  {label}: {source}\n    want {expected}\n    ours {ours}")
    return lines, right_lines, chars, right_chars


def main():
    args = [a for a in sys.argv[1:] if a != "--show"]
    show = "--show" in sys.argv
    if len(args) != 2:
        sys.exit(__doc__)
    conv = Converter(args[0])
    cases = load_cases(args[1])
    results = {}
    for name, (src, dst, method) in DIRECTIONS.items():
        pairs = [(c["input"], c["expected"][name]) for c in cases if name in c["expected"]]
        results[name] = score(pairs, getattr(conv, method), src, dst, show, name)
    for name in ("s2t", "s2tw"):
        with open(os.path.join(args[1], "us_constitution_zhs.txt"), encoding="utf-8") as f:
            source = f.read().split("\n")
        with open(os.path.join(args[1], f"us_constitution_zhs.{name}.txt"), encoding="utf-8") as f:
            expected = f.read().split("\n")
        results[name + " long text"] = score(list(zip(source, expected)),
                                             conv.to_traditional, "gbk", "cp950", show, name)
    for name, (lines, right_lines, chars, right_chars) in results.items():
        print(f"{name:15} lines {right_lines}/{lines} = {100 * right_lines / max(lines, 1):.2f} %"
              f"   characters {right_chars}/{chars} = {100 * right_chars / max(chars, 1):.3f} %")


if __name__ == "__main__":
    main()
