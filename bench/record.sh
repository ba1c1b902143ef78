#!/usr/bin/env bash
# Writes one section of bench/RESULTS.md: the table of a run, the machine and
# the date. Called by ./scripts/bench --record and ./scripts/soak --record.
#
#   bench/record.sh figures|soak TABLE_FILE BENCH_BINARY COMMAND
#
# Each section lives between <!-- NAME:begin --> and <!-- NAME:end --> and is
# replaced whole; everything outside the markers (the notes) is kept.
set -euo pipefail
section="$1" table="$2" bench="$3" command="$4"
results="$(cd "$(dirname "$0")" && pwd)/RESULTS.md"

cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
cores=$(nproc)
memory=$(free -g | awk '/^Mem:/ {print $2 " GiB"}')
gl=$("$bench" --gl-info 2>/dev/null || echo "unknown")

block=$(mktemp)
updated=$(mktemp)
trap 'rm -f "$block" "$updated"' EXIT
{
  echo "<!-- $section:begin -->"
  echo "Run on $(date -u '+%Y-%m-%d %H:%M UTC') with \`$command\`, Release build."
  echo
  echo "Machine: $cpu, $cores cores, $memory; $(uname -sr); GL: $gl."
  echo
  cat "$table"
  echo "<!-- $section:end -->"
} >"$block"

if [ ! -f "$results" ]; then
  printf '# Benchmark results\n\n## Figures against floors\n\n<!-- figures:begin -->\n<!-- figures:end -->\n\n## Soak\n\n<!-- soak:begin -->\n<!-- soak:end -->\n' >"$results"
fi
begin="<!-- $section:begin -->"
end="<!-- $section:end -->"
if ! grep -qF "$begin" "$results" || ! grep -qF "$end" "$results"; then
  printf '\n%s\n%s\n' "$begin" "$end" >>"$results"
fi
awk -v begin="$begin" -v end="$end" -v block="$block" '
  $0 == begin { while ((getline line < block) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0; next }
  !skipping { print }
' "$results" >"$updated"
mv "$updated" "$results"
echo "Recorded the $section in $results"
