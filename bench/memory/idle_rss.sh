#!/bin/sh
# The resident memory of the sample game, idle after launch: `morna run` of the built sample
# (headless, null audio, the network unreachable) paced at its 45 frames per second, read
# after 300 frames (7 s), always the same way. Prints VmRSS and the smaps_rollup breakdown,
# then the mappings that hold the most resident memory.
#   bench/memory/idle_rss.sh [BUILD_DIR]   (default: build)
set -eu
build=${1:-build}
storage=$(mktemp -d)
trap 'rm -rf "$storage"' EXIT
"$build/morna" run "$build/game" --storage "$storage" --frames 100000 --dt 0.0222222 \
  --set AD_LINK_SERVICE=http://127.0.0.1:9/link \
  --set UPDATE_URL=http://127.0.0.1:9/update_control.txt >/dev/null 2>&1 &
pid=$!
sleep 7
grep -E '^(VmRSS|RssAnon|RssFile|RssShmem)' "/proc/$pid/status"
grep -E '^(Rss|Pss|Private_Dirty|Anonymous)' "/proc/$pid/smaps_rollup"
echo "largest resident mappings (KiB):"
awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6} /^Rss:/{rss[name]+=$2} END{for (n in rss) print rss[n], n}' \
  "/proc/$pid/smaps" | sort -rn | head -15
kill "$pid"
wait "$pid" 2>/dev/null || true
