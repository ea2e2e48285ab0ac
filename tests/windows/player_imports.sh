#!/usr/bin/env bash
# lumo.exe loads at its start only the DLLs its window needs before it
# shows; every other one is delay-loaded at its first use (under wine each
# DLL loaded at the start delays the window):
#   player_imports.sh LUMO_EXE OBJDUMP
set -euo pipefail
imports=$("$2" -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
wanted="GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL "
if [ "$imports" != "$wanted" ]; then
  echo "player_imports: lumo.exe imports ${imports}(wanted: $wanted)"
  exit 1
fi
echo "player_imports: lumo.exe imports $imports"
