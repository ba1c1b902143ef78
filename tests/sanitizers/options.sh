# Sanitizer settings for the sanitized test run (scripts/test) and the fuzz
# targets (scripts/fuzz). Source it; do not run it.
SKETRA_SANITIZER_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Leaks are checked at every process end; only the platform libraries'
# leaks listed in lsan.supp are forgiven.
export ASAN_OPTIONS="detect_leaks=1"
# use_tls=0: the leak checker does not take thread-local storage as roots.
# gcc 12's checker records the dynamic TLS blocks of the GL driver's
# dlopened modules with bogus bounds now and then (a block "at
# 0x1051-0x1800002153") and crashes scanning them ("Tracer caught signal
# 11"). Without TLS roots nothing can be hidden, only more reported: the
# platform memory that only TLS points to is listed in lsan.supp. SKETRA
# keeps nothing in thread-local storage.
export LSAN_OPTIONS="suppressions=$SKETRA_SANITIZER_DIR/lsan.supp:print_suppressions=0:use_tls=0"
# Undefined behaviour stops the process with a stack trace.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
