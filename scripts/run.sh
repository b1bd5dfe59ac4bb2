#!/usr/bin/env bash
# Sets up and builds everything, then runs the main job on the bundled sample: the recipe host loads the
# plug-in and checks the sample cookbook in this terminal (a fresh copy of it each time, in
# build/sample-cookbook.json, so the sample keeps its misspellings). Without a terminal it shows what
# the check would report, with `orta list`, instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" normal
"$top/dicts/build.sh" "$top/build"
cp "$top/samples/cookbook.json" "$top/build/sample-cookbook.json"
if [ -t 0 ] && [ -t 1 ]; then
  exec "$top/build/apps/recipe-host/recipe-host" "$top/build/sample-cookbook.json" "$@"
fi
echo "run.sh: no terminal; the words the check of samples/recipe.txt reports:"
# The bundled recipe is French: check it against the French dictionary, with elisions (l'ail) cut at
# their apostrophe and doubled words reported. `orta list` exits 1 when it reports something.
status=0
"$top/build/tools/orta/orta" list --lex fr --set SplitContractedWords --set ReportDoubledWords \
  --format tsv "$top/samples/recipe.txt" || status=$?
[ "$status" -le 1 ] || exit "$status"
