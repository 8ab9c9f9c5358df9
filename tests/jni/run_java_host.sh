#!/bin/sh
# Compiles the Java host and its test driver, then runs the driver with
# -Xcheck:jni against libVoEng.so. Fails when the driver fails, when the JVM
# reports JNI misuse ("WARNING in native method", which does not change the
# exit status) or when the driver did not finish.
#
# run_java_host.sh <javac> <java> <java source root> <work dir> <libVoEng dir>
#                  <test library> <res dir> <doc dir>
# Environment: JNI_TEST_PRELOAD, when set, is put in LD_PRELOAD for the JVM
# (the sanitizer runtime of a sanitizer build).
set -u
JAVAC=$1 JAVA=$2 SRC=$3 WORK=$4 LIBDIR=$5 TESTLIB=$6 RES=$7 DOC=$8

CLASSES=$WORK/classes
LOG=$WORK/java-host.log
PREFIX=$WORK/capture-
rm -rf "$CLASSES" "$PREFIX"* "$LOG"
mkdir -p "$CLASSES" "$DOC" || exit 1

# shellcheck disable=SC2046
"$JAVAC" -Xlint:all -Werror -d "$CLASSES" $(find "$SRC" -name '*.java') || exit 1

if [ -n "${JNI_TEST_PRELOAD:-}" ]; then
  LD_PRELOAD=$JNI_TEST_PRELOAD
  export LD_PRELOAD
fi
"$JAVA" -Xcheck:jni -Djava.library.path="$LIBDIR" -cp "$CLASSES" \
  com.quorvel.VoEngTest.JniHostTest "$TESTLIB" "$RES" "$DOC" "$PREFIX" >"$LOG" 2>&1
rc=$?
unset LD_PRELOAD
cat "$LOG"

fail=0
if [ $rc -ne 0 ]; then
  echo "run_java_host: java exited with $rc"
  for f in "$PREFIX"*; do
    [ -f "$f" ] && { echo "---- captured before the end: $f"; cat "$f"; }
  done
  fail=1
fi
if grep -q "WARNING in native method" "$LOG" "$PREFIX"* 2>/dev/null; then
  echo "run_java_host: JNI misuse reported by -Xcheck:jni"
  fail=1
fi
if ! grep -q "^JniHostTest: all checks passed" "$LOG"; then
  echo "run_java_host: the driver did not report success"
  fail=1
fi
exit $fail
