#!/usr/bin/env bash
# Fails unless the DLL is what the host can load on a machine without a compiler runtime:
# PE32 for i386, exactly the host's exports under their plain names, and imports from
# system libraries only.
set -euo pipefail
dll=${1:?usage: check_dll_form.sh SongTicker.dll}
want_exports=(Initialize ParseCommand ParseTag PublishInfo ReceiveNotify Uninitialize)
allowed_imports='^(KERNEL32|USER32|ADVAPI32|OLEAUT32|SHELL32|msvcrt)\.dll$'
if [ -n "${SONGTICKER_EXPORTS:-}" ]; then read -r -a want_exports <<<"$SONGTICKER_EXPORTS"; fi

dump=$(i686-w64-mingw32-objdump -p "$dll")
fail=0
check() { if ! eval "$2"; then echo "FAIL dll form: $1" >&2; fail=1; else echo "ok   dll form: $1"; fi; }

check "file format pei-i386" 'grep -q "file format pei-i386" <<<"$dump"'
check "PE32 optional header (magic 010b)" 'grep -Eq "^Magic\s+010b" <<<"$dump"'

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
expected=$(printf '%s\n' "${want_exports[@]}" | sort)
check "exports exactly: ${want_exports[*]} (got: $(echo $exports))" '[ "$exports" = "$expected" ]'

imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump")
for lib in $imports; do
  check "import $lib is a system library" '[[ "$lib" =~ $allowed_imports ]]'
done
check "imports KERNEL32 and USER32" 'grep -qx KERNEL32.dll <<<"$imports" && grep -qx USER32.dll <<<"$imports"'
check "carries a version resource" 'i686-w64-mingw32-objdump -h "$dll" | grep -q "\.rsrc"'

exit $fail
