#!/usr/bin/env bash
# GBK and BIG5 locales for the code-page tests (only C and C.UTF-8 ship).
# Tests use them with LOCPATH=$OUT/locale LC_ALL=zh_CN.GBK (or zh_TW.BIG5).
set -euo pipefail
mkdir -p "$OUT/locale"
[ -d "$OUT/locale/zh_CN.GBK" ] || localedef -i zh_CN -f GBK "$OUT/locale/zh_CN.GBK" 2>/dev/null || [ -d "$OUT/locale/zh_CN.GBK" ]
[ -d "$OUT/locale/zh_TW.BIG5" ] || localedef -i zh_TW -f BIG5 "$OUT/locale/zh_TW.BIG5" 2>/dev/null || [ -d "$OUT/locale/zh_TW.BIG5" ]
# Chinese UTF-8 locales: the language and territory choose the text mode.
[ -d "$OUT/locale/zh_CN.UTF-8" ] || localedef -i zh_CN -f UTF-8 "$OUT/locale/zh_CN.UTF-8" 2>/dev/null || [ -d "$OUT/locale/zh_CN.UTF-8" ]
[ -d "$OUT/locale/zh_TW.UTF-8" ] || localedef -i zh_TW -f UTF-8 "$OUT/locale/zh_TW.UTF-8" 2>/dev/null || [ -d "$OUT/locale/zh_TW.UTF-8" ]
