#!/usr/bin/env bash
# Lists the external symbols an archive defines and fails on every one that
# could collide with a name of the program linking it: only the library's
# prefixes (g_, G_, sketra_), its namespace (sketra::), the two transparency
# capacities may leave it, besides what the C++
# runtime emits for them (std:: instantiations, vtables and typeinfo of G_
# types, guard variables, inline operator new and delete from <new>,
# DW.ref.__gxx_personality_v0) and AddressSanitizer's ODR indicators of the
# library's globals (__odr_asan.NAME, in the sanitized build).
#
#   exported_symbols.sh ARCHIVE [NM]
set -uo pipefail

archive="$1"
nm_tool="${2:-nm}"

[ -f "$archive" ] || { echo "FAIL: no archive at $archive"; exit 1; }
listing="$("$nm_tool" -C -g --defined-only "$archive")" || { echo "FAIL: $nm_tool could not read $archive"; exit 1; }

# Demangled names: "ADDRESS TYPE NAME". The name that matters is the
# qualified name of the entity, without template arguments, return type
# or parameter list ("int* sketra::allocate<int>(unsigned long)" is
# sketra::allocate; "vtable for G_X" is G_X; an ODR indicator stands for
# the variable it names, whose mangled name nm leaves as it is).
entity_name() {
  sed -e ':a' -e 's/<[^<>]*>//g' -e 'ta' \
      -e 's/^\(vtable\|typeinfo\|typeinfo name\|guard variable\|VTT\|construction vtable\) for //' \
      -e 's/(.*$//' -e 's/.* //' -e 's/^__odr_asan\(_gen_\|[.]\)//'
}

allowed='^(g_|G_|sketra_|sketra::|std::|__gnu_cxx::|_ZN6sketra|DW[.]ref[.]__gxx_personality_v0$|TRIANGLE_BUFFER_SIZE$|TEMPORARY_TRIANGLE_BUFFER_SIZE$)'

# One symbol a line, without address and type letter, then each line's
# entity name beside it.
symbols="$(printf '%s\n' "$listing" | sed -n 's/^[0-9a-fA-F ]* [A-Za-z] //p')"
count=$(printf '%s\n' "$symbols" | grep -c .)
offenders="$(paste -d '\t' <(printf '%s\n' "$symbols") <(printf '%s\n' "$symbols" | entity_name) |
  awk -F '\t' -v allowed="$allowed" '
    $1 ~ /^operator (new|delete)\(/ { next }
    $2 !~ allowed { print $1 }')"
bad=0
if [ -n "$offenders" ]; then
  bad=$(printf '%s\n' "$offenders" | grep -c .)
  printf '%s\n' "$offenders" | sed "s/^/exported without the library's prefix: /"
fi

if [ "$count" -eq 0 ]; then
  echo "FAIL: $archive defines no external symbols"
  exit 1
fi
if [ "$bad" -ne 0 ]; then
  echo "FAIL: $bad of $count external symbols of $archive lack the library's prefix"
  exit 1
fi
echo "ok: $count external symbols of $archive, all with the library's prefixes"
