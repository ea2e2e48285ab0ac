"""The program's two conversion passes, in Python, for the table generator
and the accuracy check: the character table over encoded bytes, then the
greedy phrase-fix pass (src/text/fix_list.cpp does the same in C++)."""


def is_lead(byte):
    return 0x81 <= byte <= 0xFE


def table_convert(text, table, lead_range, trail_ok, index):
    """The character-table pass over encoded bytes (as the program does it)."""
    out = bytearray(text)
    i = 0
    while i < len(out):
        lead = out[i]
        if is_lead(lead) and i + 1 < len(out) and trail_ok(out[i + 1]):
            if lead_range[0] <= lead <= lead_range[1]:
                at = 2 * index(lead, out[i + 1])
                out[i:i + 2] = table[at:at + 2]
            i += 2
        else:
            i += 1
    return bytes(out)


def gbk_index(lead, trail):
    return (lead - 0x81) * 190 + (trail - 0x40 if trail <= 0x7E else trail - 0x41)


def big5_index(lead, trail):
    return (lead - 0xA1) * 157 + (trail - 0x40 if trail <= 0x7E else trail - 0x62)


def gbk_table_convert(text, table):
    return table_convert(text, table, (0x81, 0xFE),
                         lambda t: 0x40 <= t <= 0x7E or 0x80 <= t <= 0xFE, gbk_index)


def big5_table_convert(text, table):
    return table_convert(text, table, (0xA1, 0xF9),
                         lambda t: 0x40 <= t <= 0x7E or 0xA1 <= t <= 0xFE, big5_index)


class FixPass:
    """A fix list as the program indexes it: the pairs grouped by their first
    character in list order; at each character the first pair whose
    before-text matches is replaced and the scan goes on after it."""

    def __init__(self, pairs):
        self.after = {}
        self.by_key = {}
        for before, after in pairs:
            self.after.setdefault(before, after)
        for before, _ in pairs:
            self.by_key.setdefault(before[:2], []).append(before)

    def apply(self, text):
        out = bytearray(text)
        i = 0
        while i < len(out):
            if not is_lead(out[i]):
                i += 1
                continue
            step = 2
            for before in self.by_key.get(bytes(out[i:i + 2]), ()):
                if out[i:i + len(before)] == before:
                    after = self.after[before]
                    out[i:i + len(after)] = after
                    step = len(after)
                    break
            i += step
        return bytes(out)


def read_fix_list(path):
    """The (before, after) pairs of a fix list file, in file order."""
    pairs = []
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")[2:]
    for line in lines:
        line = line.rstrip(b"\r")
        if b"," in line:
            before, after = line.split(b",", 1)
            pairs.append((before, after))
    return pairs
