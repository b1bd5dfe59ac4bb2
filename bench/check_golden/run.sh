#!/usr/bin/env bash
# Writes every word `orta list --format tsv` reports (offsets, flags, other words, exit statuses) for the
# benchmark corpus, a text made from it with every case form, possessives, hyphens, run-together words,
# doubled words, digits and small damage, and the bundled recipe text, under eight sets of dictionaries
# and options, one file a set, into OUTPUT. Two runs over different builds must give identical files:
# it is how a change meant only to make checking faster is shown to change no result.
#   bash bench/check_golden/run.sh ORTA_TOOL OUTPUT [CORPUS]
# CORPUS defaults to the one bench/run.sh prepares (build/bench-compare/data/corpus.txt).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
orta=$1
out=$2
corpus=${3:-$top/build/bench-compare/data/corpus.txt}
export ORTA_DICTS=${ORTA_DICTS:-$top/build/dicts}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$top/bench/check_golden/variants.py" "$corpus" "$work/variants.txt"
cat "$top/bench/cooking/en.txt" "$top/samples/recipe.txt" > "$work/recipes.txt"
# A user dictionary with every action, read only (each run opens it afresh).
printf '#LID 24941\r\nLORD\te\r\nthee\taye\r\nThou\tAYOU\r\nunto\tcto\r\nshalt\tCWILL\r\nbegat\r\nsaith\ti\r\n' \
  > "$work/user.tlx"
sets=(
  "default|"
  "nocase|--clear CaseSensitive"
  "split|--set SplitWords --set SplitContractedWords --set ReportDoubledWords"
  "report|--set ReportMixedCase --set ReportMixedDigits --set ReportUncappedWords --set ReportDoubledWords --clear StripPossessives"
  "ignore|--set IgnoreCappedWords --set IgnoreAllCapsWords --set IgnoreMixedCase --set IgnoreMixedDigits --clear SplitHyphenatedWords"
  "user|--lex am --lex $work/user.tlx --set ReportDoubledWords"
  "usernocase|--lex $work/user.tlx --lex am --clear CaseSensitive --set SplitWords"
  "british|--lex br --lex au"
)
for entry in "${sets[@]}"; do
  name=${entry%%|*}
  read -r -a args <<< "${entry#*|}"
  for text in "$corpus" "$work/variants.txt" "$work/recipes.txt"; do
    status=0
    "$orta" list --format tsv "${args[@]}" "$text" || status=$?
    echo "exit $status"
  done > "$out/$name.tsv" 2>&1
done
echo "check_golden: wrote $(ls "$out" | wc -l) files into $out" >&2
