#!/usr/bin/env bash
# A short libFuzzer run of every RTF fuzz target: SECONDS_PER_TARGET each (default 30, 2 minutes in
# all). Skips, with exit status 0, when clang or its libFuzzer runtime is missing. Builds a clang
# tree of its own (KARNOWEX_FUZZ_BUILD_DIR, default build-fuzz beside the sources). Exits non-zero
# if a target found a crash, a hang or a leak; the input is left in the build tree and should be
# kept in tests/data/rtf/crashers/ under a name that says what it does.
set -euo pipefail

seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KARNOWEX_FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${KARNOWEX_FUZZ_CXX:-clang++}
cc=${KARNOWEX_FUZZ_CC:-clang}

if ! command -v "$cxx" >/dev/null; then
    echo "fuzz: $cxx not found, skipped"
    exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "fuzz: $cxx has no libFuzzer runtime (libclang-rt-dev), skipped"
    exit 0
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
    -DKARNOWEX_BUILD_FUZZERS=ON -DKARNOWEX_BUILD_TESTS=OFF -DKARNOWEX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target rtf_load_fuzzer rtf_tokenizer_fuzzer rtf_text_fuzzer viewer_fuzzer \
    rtf_segments_fuzzer

seeds=("$root/fuzz/corpus")
[ -d "$root/tests/data/rtf/crashers" ] && seeds+=("$root/tests/data/rtf/crashers")

status=0
for target in rtf_load_fuzzer rtf_tokenizer_fuzzer rtf_text_fuzzer viewer_fuzzer rtf_segments_fuzzer; do
    # The seeds stay untouched; what the fuzzer learns goes to a corpus in the build tree.
    corpus="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    echo "fuzz: $target for ${seconds}s"
    if ! QT_QPA_PLATFORM=offscreen "$build/fuzz/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
        -dict="$root/fuzz/rtf.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus" "${seeds[@]}"; then
        status=1
        echo "fuzz: $target found a problem; inputs in $artifacts:"
        ls -l "$artifacts"
    fi
done
exit $status
