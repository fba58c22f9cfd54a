#!/usr/bin/env bash
# Times FindInstruments over 8 boards of 30 instruments on the simulated bus
# (both adaptor builds) beside the same driver calls on the bus alone.
#
#   bench/gpib/run_bench.sh [benchmark options]
#
# BUILD (default build/default) is the build folder; it is built first.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/default}
(cd "$root" && cmake --build "$build" --target gpib_search_bench >/dev/null)
export LD_LIBRARY_PATH="$build/platform/gpib_driver/drivers${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
exec "$build/bench/gpib/gpib_search_bench" "$@"
