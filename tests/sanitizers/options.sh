# Sanitizer settings for the sanitized test run (scripts/test) and the fuzz
# targets (scripts/fuzz). Source it; do not run it.
SKETRA_SANITIZER_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Leaks are checked at every process end; only the platform libraries'
# leaks listed in lsan.supp are forgiven.
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$SKETRA_SANITIZER_DIR/lsan.supp:print_suppressions=0"
# Undefined behaviour stops the process with a stack trace.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
