#!/usr/bin/env bash
# Lists the external symbols an archive defines and fails on every one that
# could collide with a name of the program linking it. Only the library's
# prefixes (g_, G_, sketra_), its namespace (sketra::) and the two
# transparency capacities may leave it, in any build type, besides what the
# compiler emits for the C++ library's own templates and inline functions:
# weak or unique (COMDAT) definitions in std:: and __gnu_cxx::, which the
# linker merges with the program's copies (an unoptimised build emits many
# more of them, such as std::_Bit_reference::operator bool, and templates
# whose return type is a decltype expression, such as the difference of two
# std::reverse_iterator), whose namespace is read from the mangled name,
# whatever the template arguments and return type hold, weak inline
# operator new and delete from <new>, and DW.ref.__gxx_personality_v0. A
# strong definition in std:: is the library's own and is refused. In the
# sanitized build AddressSanitizer's ODR indicators of the library's
# globals (__odr_asan.NAME) stand for the variable they name.
#
#   exported_symbols.sh ARCHIVE [NM]
set -uo pipefail

archive="$1"
nm_tool="${2:-nm}"

[ -f "$archive" ] || { echo "FAIL: no archive at $archive"; exit 1; }
listing="$("$nm_tool" -C -g --defined-only "$archive")" || { echo "FAIL: $nm_tool could not read $archive"; exit 1; }
# The same symbols in the same order, mangled.
mangled_listing="$("$nm_tool" -g --defined-only "$archive")" || { echo "FAIL: $nm_tool could not read $archive"; exit 1; }

# Demangled names: "ADDRESS TYPE NAME". The name that matters is the
# qualified name of the entity, without template arguments, return type
# or parameter list ("int* sketra::allocate<int>(unsigned long)" is
# sketra::allocate; "vtable for G_X" is G_X; an ODR indicator stands for
# the variable it names, whose mangled name nm leaves as it is). An
# operator's name ends at the word "operator": what follows it (the type
# of a conversion, "new[]") may hold blanks ("std::X::operator bool",
# "operator unsigned long") and belongs to no scope.
entity_name() {
  sed -e ':a' -e 's/<[^<>]*>//g' -e 'ta' \
      -e 's/^\(vtable\|typeinfo\|typeinfo name\|guard variable\|VTT\|construction vtable\) for //' \
      -e 's/\<operator\>.*$/operator/' \
      -e 's/(.*$//' -e 's/.* //' -e 's/^__odr_asan\(_gen_\|[.]\)//'
}

library='^(g_|G_|sketra_|sketra::|_ZN6sketra|TRIANGLE_BUFFER_SIZE$|TEMPORARY_TRIANGLE_BUFFER_SIZE$)'
runtime='^(std::|__gnu_cxx::)'
# The same namespaces in a mangled name: after _Z, an optional prefix of a
# vtable, VTT, typeinfo, typeinfo name, guard variable or thread-local
# wrapper and an optional local-entity mark, an unscoped name in std (St)
# or a nested name (N, with its const, volatile and reference qualifiers)
# that starts in std (St, or one of the abbreviations Sa, Sb, Ss, Si, So,
# Sd, which all name std:: classes) or in __gnu_cxx.
runtime_mangled='^_Z(T[VTIS]|GV|TH|TW)?Z?(N[rVK]*[RO]?)?(St|Sa|Sb|Ss|Si|So|Sd|9__gnu_cxx)'

# One symbol a line as "TYPE<tab>NAME", then each line's entity name beside it.
symbols="$(printf '%s\n' "$listing" | sed -n 's/^[0-9a-fA-F ]* \([A-Za-z]\) /\1\t/p')"
mangled="$(printf '%s\n' "$mangled_listing" | sed -n 's/^[0-9a-fA-F ]* \([A-Za-z]\) //p')"
count=$(printf '%s\n' "$symbols" | grep -c .)
if [ "$count" -ne "$(printf '%s\n' "$mangled" | grep -c .)" ]; then
  echo "FAIL: $nm_tool listed the symbols of $archive differently with and without demangling"
  exit 1
fi
offenders="$(paste -d '\t' <(printf '%s\n' "$symbols") \
                           <(printf '%s\n' "$symbols" | cut -f 2- | entity_name) \
                           <(printf '%s\n' "$mangled") |
  awk -F '\t' -v library="$library" -v runtime="$runtime" -v runtime_mangled="$runtime_mangled" '
    { weak = $1 ~ /^[WVu]$/ }
    $3 ~ library { next }
    weak && ($3 ~ runtime || $4 ~ runtime_mangled) { next }
    weak && $2 ~ /^operator (new|delete)(\[\])?\(/ { next }
    $1 == "V" && $2 == "DW.ref.__gxx_personality_v0" { next }
    { print $1 " " $2 }')"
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
  echo "FAIL: $bad of $count external symbols of $archive lack the library's prefix" \
       "(type letters as nm prints them: W, V and u are weak or unique)"
  exit 1
fi
echo "ok: $count external symbols of $archive, all with the library's prefixes"
