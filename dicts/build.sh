#!/usr/bin/env bash
# Builds the main dictionaries (compressed lexicons) from the Debian word lists that scripts/setup.sh
# installs, with the `orta mklex` of a build tree, into that tree's dicts/ folder: dicts/build.sh [BUILD]
# (default: build/). Quick when everything is up to date: a dictionary is remade only when its list, the
# writer or this script changed since it was made. The built files are never committed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
tool="$build/tools/orta/orta"
out="$build/dicts"
lists=/usr/share/dict

# Language code (as the sentinel-line table names it), word list under /usr/share/dict, Debian package.
# Left out: Polish (wpolish), whose list loses about half its words to code page 1252; Czech, Finnish,
# Hungarian and Russian, for which Debian ships no list.
table=(
  "am american-english wamerican"
  "br british-english wbritish"
  "fr french wfrench"
  "sc catalan wcatalan"
  "da danish wdanish"
  "du dutch wdutch"
  "ge ngerman wngerman"
  "it italian witalian"
  "cb bokmaal wnorwegian"
  "cd nynorsk wnorwegian"
  "pb brazilian wbrazilian"
  "po portuguese wportuguese"
  "sp spanish wspanish"
  "sw swedish wswedish"
)
# A list that loses more than this share of its words to code page 1252 makes no dictionary.
max_loss_percent=3

[ -x "$tool" ] || { echo "dicts: no orta tool at $tool; build first (scripts/build.sh)" >&2; exit 1; }
mkdir -p "$out"

# What a dictionary depends on besides its list: whatever decides the bytes written.
inputs=("$top/dicts/build.sh" "$top/lexicon/compressed_writer.cpp" "$top/lexicon/compressed_writer.h"
        "$top/lexicon/compressed_format.h" "$top/tools/orta/mklex.cpp" "$top/platform/text/cp1252.cpp")
inputs_signature=$(stat -c '%n %s %Y' "${inputs[@]}")

# Makes one dictionary; its report goes to $out/<code>.log. Runs in the background, one per language.
make_one() {
  local code=$1 list=$2 log="$out/$1.log" source=$2
  # Some lists are still in ISO 8859-1; mklex reads UTF-8.
  if ! iconv -f UTF-8 -t UTF-8 "$list" >/dev/null 2>&1; then
    source="$out/$code.utf8.tmp"
    iconv -f ISO-8859-1 -t UTF-8 "$list" >"$source"
  fi
  if ! "$tool" mklex --lang "$code" "$source" "$out/$code.lex.tmp" >"$log" 2>&1; then
    rm -f "$out/$code.lex.tmp" "$out/$code.utf8.tmp"
    return 1
  fi
  rm -f "$out/$code.utf8.tmp"
  local words dropped
  words=$(sed -n 's/^wrote [^:]*: \([0-9]*\) words.*/\1/p' "$log")
  dropped=$(sed -n 's/^dropped \([0-9]*\) words.*/\1/p' "$log")
  if [ $((dropped * 100)) -gt $((max_loss_percent * (words + dropped))) ]; then
    echo "left out: $dropped of $((words + dropped)) words do not fit code page 1252" >>"$log"
    rm -f "$out/$code.lex.tmp"
    return 2
  fi
  mv -f "$out/$code.lex.tmp" "$out/$code.lex"
}

pids=() codes=() kept=0 made=0 failed=0
for row in "${table[@]}"; do
  read -r code file package <<<"$row"
  list="$lists/$file"
  if [ ! -f "$list" ]; then
    echo "dicts: no $code.lex: $list is missing (Debian package $package; scripts/setup.sh installs it)" >&2
    failed=$((failed + 1))
    continue
  fi
  signature="$(stat -L -c '%s %Y %i' "$list") $inputs_signature"
  if [ -f "$out/$code.lex" ] && [ -f "$out/$code.stamp" ] && [ "$(cat "$out/$code.stamp")" = "$signature" ]; then
    kept=$((kept + 1))
    continue
  fi
  rm -f "$out/$code.stamp"
  printf '%s' "$signature" >"$out/$code.stamp.new"
  make_one "$code" "$list" &
  pids+=($!) codes+=("$code")
done

for i in "${!pids[@]}"; do
  code=${codes[$i]}
  if wait "${pids[$i]}"; then
    mv -f "$out/$code.stamp.new" "$out/$code.stamp"
    made=$((made + 1))
    echo "dicts: $code.lex: $(head -1 "$out/$code.log" | sed 's/^wrote [^:]*: //')"
  else
    rm -f "$out/$code.stamp.new" "$out/$code.lex"
    failed=$((failed + 1))
    echo "dicts: $code.lex not made:" >&2
    sed 's/^/  /' "$out/$code.log" >&2
  fi
done

summary="$made made, $kept up to date"
[ "$failed" -eq 0 ] || summary="$summary, $failed missing or failed"
echo "dicts: $((kept + made)) dictionaries in $out ($summary)"
[ "$failed" -eq 0 ]
