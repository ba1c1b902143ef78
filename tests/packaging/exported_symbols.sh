#!/usr/bin/env bash
# Lists the external symbols an archive defines and fails on every one that
# could collide with a name of the program linking it: only the library's
# prefixes (g_, G_, sketra_), its namespace (sketra::), the two transparency
# capacities and update_input_key_state may leave it, besides what the C++
# runtime emits for them (std:: instantiations, vtables and typeinfo of G_
# types, guard variables, inline operator new and delete from <new>,
# DW.ref.__gxx_personality_v0).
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
# sketra::allocate; "vtable for G_X" is G_X).
entity_name() {
  sed -e ':a' -e 's/<[^<>]*>//g' -e 'ta' \
      -e 's/^\(vtable\|typeinfo\|typeinfo name\|guard variable\|VTT\|construction vtable\) for //' \
      -e 's/(.*$//' -e 's/.* //'
}

allowed='^(g_|G_|sketra_|sketra::|std::|__gnu_cxx::|DW\.ref\.__gxx_personality_v0$|TRIANGLE_BUFFER_SIZE$|TEMPORARY_TRIANGLE_BUFFER_SIZE$|update_input_key_state$)'

count=0
bad=0
while IFS= read -r line; do
  case "$line" in "" | *:) continue ;; esac
  symbol="${line#* }"   # drop the address
  symbol="${symbol#* }" # drop the type letter
  name="$(printf '%s\n' "$symbol" | entity_name)"
  count=$((count + 1))
  case "$symbol" in "operator new("* | "operator delete("*) continue ;; esac
  if ! printf '%s\n' "$name" | grep -Eq "$allowed"; then
    echo "exported without the library's prefix: $symbol"
    bad=$((bad + 1))
  fi
done <<<"$listing"

if [ "$count" -eq 0 ]; then
  echo "FAIL: $archive defines no external symbols"
  exit 1
fi
if [ "$bad" -ne 0 ]; then
  echo "FAIL: $bad of $count external symbols of $archive lack the library's prefix"
  exit 1
fi
echo "ok: $count external symbols of $archive, all with the library's prefixes"
