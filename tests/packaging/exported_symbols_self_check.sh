#!/usr/bin/env bash
# Checks exported_symbols.sh itself on archives planted here, compiled
# without optimisation (as a Debug build is, so that inline functions and
# the C++ library's templates are emitted as weak definitions): what the
# library may export passes, and every kind of foreign name is named.
#
#   exported_symbols_self_check.sh CXX AR [NM]
set -uo pipefail

cxx="$1"
ar_tool="$2"
nm_tool="${3:-nm}"
checker="$(dirname "$0")/exported_symbols.sh"
work="$(mktemp -d /tmp/sketra-symbols-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# Names the library may export, and the C++ library's weak instantiations
# that come with them (std::vector<bool> brings std::_Bit_reference's
# conversion operator; the difference of two reverse iterators and a copy
# through move iterators bring templates whose return type is a decltype
# expression holding parentheses).
cat >"$work/allowed.cpp" <<'CPP'
#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <vector>
struct G_PLANTED_POINT { double x, y; };
long g_planted_span(std::vector<G_PLANTED_POINT>& points) { return points.rbegin() - points.rend(); }
void g_planted_move(std::vector<G_PLANTED_POINT>& from, std::vector<G_PLANTED_POINT>& to) {
    std::copy(std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()), to.begin());
}
namespace sketra { int helper(int x) { return x + 1; } }
struct G_PLANTED { operator bool() const; int n = 0; };
G_PLANTED::operator bool() const { return n != 0; }
int TRIANGLE_BUFFER_SIZE = 4;
bool g_planted_call(int n) {
    std::vector<bool> bits(static_cast<size_t>(n));
    bits[0] = true;
    std::vector<std::string> words{"a", "b"};
    words.push_back("c");
    int* p = new (std::nothrow) int(sketra::helper(n));
    bool first = bits[0];
    delete p;
    return first && words.size() == 3;
}
CPP

# One foreign name of each kind, and the line the checker must print for it.
cat >"$work/foreign.cpp" <<'CPP'
#include <cstdlib>
#include <new>
int planted_helper() { return 1; }
inline int planted_inline(int x) { return x + 2; }
int g_uses_inline(int x) { return planted_inline(x); }
template <class T> auto planted_twice(T x) -> decltype(x + x) { return x + x; }
int g_uses_template(int x) { return planted_twice(x); }
namespace std { int planted_in_std() { return 2; } }
struct Planted { operator bool() const; };
Planted::operator bool() const { return true; }
int planted_count = 3;
void* operator new(std::size_t n) { return std::malloc(n ? n : 1); }
CPP
expected_foreign="$(cat <<'TXT'
exported without the library's prefix: T planted_helper()
exported without the library's prefix: W planted_inline(int)
exported without the library's prefix: W decltype ({parm#1}+{parm#1}) planted_twice<int>(int)
exported without the library's prefix: T std::planted_in_std()
exported without the library's prefix: T Planted::operator bool() const
exported without the library's prefix: D planted_count
exported without the library's prefix: T operator new(unsigned long)
TXT
)"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

for name in allowed foreign; do
  "$cxx" -std=c++17 -O0 -c "$work/$name.cpp" -o "$work/$name.o" || fail "cannot compile $name.cpp"
done
"$ar_tool" qc "$work/allowed.a" "$work/allowed.o"
"$ar_tool" qc "$work/both.a" "$work/allowed.o" "$work/foreign.o"

if ! "$nm_tool" -C "$work/allowed.a" | grep ' W std::_Bit_reference::operator bool() const' >/dev/null; then
  fail "the planted archive has no weak std::_Bit_reference::operator bool; nothing is checked"
fi
if ! "$nm_tool" -C "$work/allowed.a" | grep ' W decltype (.*) std::operator-<' >/dev/null; then
  fail "the planted archive has no weak std::operator- returning a decltype; nothing is checked"
fi
out="$(bash "$checker" "$work/allowed.a" "$nm_tool")" || fail "allowed names refused:"$'\n'"$out"

out="$(bash "$checker" "$work/both.a" "$nm_tool")" && fail "foreign names accepted:"$'\n'"$out"
named="$(printf '%s\n' "$out" | grep "^exported without" | sort)"
if [ "$named" != "$(printf '%s\n' "$expected_foreign" | sort)" ]; then
  fail "the foreign names listed differ; expected:"$'\n'"$expected_foreign"$'\n'"listed:"$'\n'"$named"
fi

[ "$failed" -eq 0 ] && echo "ok: allowed names pass, each foreign name is listed"
exit "$failed"
