#!/bin/sh
# Makes docs/web-page.png, the README's picture of the demo host's web
# page, with the browser test's own run of the demo home. Run from the
# source tree after a build into ./build (or OQLST_BUILD=DIR):
#
#   tests/web/screenshot.sh
set -eu
cd "$(dirname "$0")"
[ -d node_modules ] || npm ci --no-audit --no-fund
OQLST_SCREENSHOT="$(cd ../../docs && pwd)/web-page.png" \
  node --test --test-name-pattern='the demo page loads' page.test.mjs
