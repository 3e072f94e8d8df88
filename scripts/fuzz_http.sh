#!/usr/bin/env bash
# Builds the HTTP request parser's fuzz target with clang-16 and runs it.
# Usage: scripts/fuzz_http.sh [seconds]   (default 180)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-180}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTILLORA_BUILD_TESTS=OFF -DTILLORA_BUILD_BENCH=OFF >/dev/null
ninja -C build-fuzz http_request_parser_fuzz
mkdir -p build-fuzz/corpus/http
printf 'GET / HTTP/1.1\r\nHost: x\r\n\r\n' > build-fuzz/corpus/http/get
printf 'POST /a?b=c HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc' > build-fuzz/corpus/http/post
printf 'PUT /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;x\r\nabc\r\n0\r\nT: 1\r\n\r\n' > build-fuzz/corpus/http/chunked
build-fuzz/src/lib/http/fuzz/http_request_parser_fuzz -max_total_time="$seconds" -print_final_stats=1 \
  build-fuzz/corpus/http
