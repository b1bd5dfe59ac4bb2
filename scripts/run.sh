#!/usr/bin/env bash
# Sets up and builds everything, then runs ORTA on the bundled sample recipe.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" normal
"$top/dicts/build.sh" "$top/build"
# The bundled recipe is French: check it against the French dictionary, with elisions (l'ail) cut at
# their apostrophe and doubled words reported. `orta list` exits 1 when it reports something.
status=0
"$top/build/tools/orta/orta" list --lex fr --set SplitContractedWords --set ReportDoubledWords \
  --format tsv "$top/samples/recipe.txt" || status=$?
[ "$status" -le 1 ] || exit "$status"
