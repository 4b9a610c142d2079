#!/usr/bin/env bash
# The release as a user gets it, built twice: once here (scripts/package into build/release
# and dist/) and once from a copy of this tree in another folder, later, with another
# umask, time zone, locale and SOURCE_DATE_EPOCH. Fails unless both give the same zip and
# debug file, byte for byte, and the zip holds exactly SongTicker.dll, SongTicker.txt and
# SHA256SUMS, in that order, with fixed times and permissions; the checksums match; the
# guide is docs/SongTicker.txt with CR LF line ends; the DLL passes the form checks, has
# no time stamp, no debug sections and no build folder in it, and names its debug file
# by a debug link whose CRC matches.
#
# Leaves the packaged files unpacked in build/release/unzipped, for the suites that run
# against the DLL as a user gets it (SONGTICKER_DLL=build/release/unzipped/SongTicker.dll).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

fail=0
check() { if eval "$2"; then echo "ok   package: $1"; else echo "FAIL package: $1" >&2; fail=1; fi; }

version=$(scripts/package --version) || exit 1
base=SongTicker-$version-win32
unzipped=$root/build/release/unzipped

echo "first build: $root"
scripts/package >/dev/null || { echo "FAIL package: scripts/package failed in $root" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/songticker-second-build.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
copy=$tmp/another/folder/SongTicker
mkdir -p "$copy"
# The tree as it is now, committed or not, without the build products and without .git.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$copy"
echo "second build: $copy"
(cd "$copy" && umask 077 && SOURCE_DATE_EPOCH=1700000000 TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
  scripts/package >/dev/null) || { echo "FAIL package: scripts/package failed in $copy" >&2; exit 1; }

for name in "$base.zip" "$base.dll.debug"; do
  first=$(sha256sum <"dist/$name" | cut -d' ' -f1)
  second=$(sha256sum <"$copy/dist/$name" | cut -d' ' -f1)
  echo "     $name: $first (first), $second (second)"
  check "$name the same from both builds" '[ "$first" = "$second" ]'
done

rm -rf "$unzipped"
python3 - "dist/$base.zip" "$unzipped" "docs/SongTicker.txt" "dist/$base.dll.debug" \
  "$base.dll.debug" <<'EOF' || fail=1
import os
import struct
import sys
import zipfile
import zlib

archive_path, out, guide_path, debug_path, debug_name = sys.argv[1:]
failed = False


def check(what, ok, detail=""):
    global failed
    if ok:
        print("ok   package: " + what)
    else:
        failed = True
        print("FAIL package: %s %s" % (what, detail), file=sys.stderr)


with zipfile.ZipFile(archive_path) as archive:
    infos = archive.infolist()
    names = [i.filename for i in infos]
    want = ["SongTicker.dll", "SongTicker.txt", "SHA256SUMS"]
    check("zip entries in order: %s" % want, names == want, "got %s" % names)
    for i in infos:
        check("%s dated 1980-01-01 00:00:00" % i.filename, i.date_time == (1980, 1, 1, 0, 0, 0),
              "got %s" % (i.date_time,))
        check("%s permissions 0644 (unix)" % i.filename,
              i.create_system == 3 and i.external_attr == 0o100644 << 16,
              "got system %d, attributes %o" % (i.create_system, i.external_attr >> 16))
        check("%s without extra fields" % i.filename, i.extra == b"", "got %r" % i.extra)
    check("zip test", archive.testzip() is None)
    os.makedirs(out)
    for name in names:
        with open(os.path.join(out, os.path.basename(name)), "wb") as f:
            f.write(archive.read(name))

with open(os.path.join(out, "SongTicker.txt"), "rb") as f:
    text = f.read()
with open(guide_path, "rb") as f:
    source = f.read()
check("SongTicker.txt is %s with CR LF line ends" % guide_path,
      text == source.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
check("SongTicker.txt: every line ends in CR LF",
      text.endswith(b"\r\n") and text.count(b"\n") == text.count(b"\r\n") == text.count(b"\r"))
check("SongTicker.txt: plain ASCII, no tabs", all(32 <= b < 127 or b in b"\r\n" for b in text))
longest = max(len(line) for line in text.split(b"\r\n"))
check("SongTicker.txt: lines of 78 characters at most", longest <= 78, "longest %d" % longest)

with open(os.path.join(out, "SongTicker.dll"), "rb") as f:
    dll = f.read()
pe = struct.unpack_from("<I", dll, 0x3C)[0]
check("PE signature", dll[pe:pe + 4] == b"PE\0\0")
stamp = struct.unpack_from("<I", dll, pe + 8)[0]
check("PE header time stamp 0", stamp == 0, "got %d" % stamp)

# Section table: after the file header (20 bytes) and the optional header. A name longer
# than 8 characters is "/N": offset N in the string table that follows the symbol table.
sections = struct.unpack_from("<H", dll, pe + 6)[0]
symbols_at, symbol_count, optional_size = struct.unpack_from("<IIH", dll, pe + 12)
strings_at = symbols_at + 18 * symbol_count
table = pe + 24 + optional_size
found = {}
for n in range(sections):
    raw = dll[table + 40 * n:table + 40 * n + 40]
    name = raw[:8].rstrip(b"\0").decode("latin-1")
    if name.startswith("/") and symbols_at:
        at = strings_at + int(name[1:])
        name = dll[at:dll.index(b"\0", at)].decode("latin-1")
    size, offset = struct.unpack_from("<II", raw, 16)
    found[name] = dll[offset:offset + size]
    virtual_size, rva = struct.unpack_from("<II", raw, 8)
    export_rva = struct.unpack_from("<I", dll, pe + 24 + 96)[0]  # data directory entry 0
    if rva <= export_rva < rva + virtual_size:
        export_stamp = struct.unpack_from("<I", dll, offset + export_rva - rva + 4)[0]
        check("export table time stamp 0", export_stamp == 0, "got %d" % export_stamp)
check("no debug sections in the DLL", not [s for s in found if s.startswith((".debug", "/"))],
      "got %s" % sorted(found))
link = found.get(".gnu_debuglink", b"")
end = link.find(b"\0")
linked = link[:end].decode("latin-1") if end > 0 else ""
check("debug link names %s" % debug_name, linked == debug_name, "got %r" % linked)
with open(debug_path, "rb") as f:
    debug = f.read()
crc_at = (end + 4) & ~3
got_crc = struct.unpack_from("<I", link, crc_at)[0] if len(link) >= crc_at + 4 else None
check("debug link CRC matches the debug file", got_crc == zlib.crc32(debug) & 0xFFFFFFFF,
      "got %r, file %08x" % (got_crc, zlib.crc32(debug) & 0xFFFFFFFF))
check("debug file holds the debug information", b".debug_info" in debug)
sys.exit(1 if failed else 0)
EOF

if [ -d "$unzipped" ]; then
  sums=bad
  (cd "$unzipped" && sha256sum --check --strict --quiet SHA256SUMS) && sums=good
  check "SHA256SUMS checks out (sha256sum --check)" '[ "$sums" = good ]'
  tests/wine/check_dll_form.sh "$unzipped/SongTicker.dll" | sed 's/^/     /' || fail=1
  for file in "$unzipped/SongTicker.dll" "dist/$base.dll.debug"; do
    check "no build folder in $(basename "$file")" \
      '! strings -a "$file" | grep -qF -e "$root" -e "$tmp"'
  done
  dll_size=$(stat -c %s "$unzipped/SongTicker.dll")
  echo "     SongTicker.dll $dll_size bytes stripped, $base.zip $(stat -c %s "dist/$base.zip") bytes"
fi
exit $fail
