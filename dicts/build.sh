#!/usr/bin/env bash
# Builds the main dictionaries (compressed lexicons) that dicts/sources.tsv lists, from the SCOWL lists,
# Debian's word lists, the Aspell dictionaries and our supplements, with the `orta mklex` of a build tree,
# into that tree's dicts/ folder: dicts/build.sh [BUILD] (default: build/). Installs its sources through
# scripts/setup.sh. Quick when everything is up to date: a dictionary is remade only when one of its
# sources, the writer or this script changed since it was made. The built files are never committed.
#
# For each dictionary <code>: <code>.lex, readable by all; <code>.log, what mklex said; <code>.sources,
# one line per source (the source, how it was taken, how many distinct words it gave) and a last line
# with the words of the union, how many it adds to the first source and its size as a plain list.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
tool="$build/tools/orta/orta"
out="$build/dicts"
table="$top/dicts/sources.tsv"
scowl=/usr/share/dict/scowl
lists=/usr/share/dict
aspell_dir=/usr/lib/aspell

# SCOWL sizes up to the one its author recommends for spell checking, and the sub-categories taken.
scowl_sizes=(10 20 35 40 50 55 60)
scowl_parts=(words upper proper-names contractions abbreviations)
# An Aspell dictionary whose affixes would give more words than this (Italian, Catalan, Brazilian
# Portuguese, Estonian and Basque give 10 to 37 million, mostly verb forms with pronouns attached) gives
# its root words alone: so many forms would make a dictionary of tens of megabytes, slow to build and
# to search, for forms a recipe hardly uses.
max_expanded_words=2000000
# A dictionary whose sources lose more than this share of their words to code page 1252 is not made.
max_loss_percent=3

"$top/scripts/setup.sh"
[ -x "$tool" ] || { echo "dicts: no orta tool at $tool; build first (scripts/build.sh)" >&2; exit 1; }
command -v aspell >/dev/null || { echo "dicts: no aspell (scripts/setup.sh installs it)" >&2; exit 1; }
mkdir -p "$out"
umask 022

# What every dictionary depends on besides its sources: whatever decides the bytes written.
inputs=("$top/dicts/build.sh" "$table" "$top/lexicon/compressed_writer.cpp" "$top/lexicon/compressed_writer.h"
        "$top/lexicon/compressed_format.h" "$top/tools/orta/mklex.cpp" "$top/platform/text/cp1252.cpp"
        "$(command -v aspell)")
common_signature=$(stat -L -c '%n %s %Y' "${inputs[@]}")

# The SCOWL files one variant takes, each with its size: lines of "size path".
scowl_files() {
  local variant=$1 category part size
  for category in english "$variant" special; do
    for part in "${scowl_parts[@]}"; do
      for size in "${scowl_sizes[@]}"; do
        [ -f "$scowl/$category-$part.$size" ] && echo "$size $scowl/$category-$part.$size"
      done
    done
    if [ "$category" = special ]; then
      for size in "${scowl_sizes[@]}"; do
        for f in "$scowl"/special-*."$size"; do [ -f "$f" ] && echo "$size $f"; done
      done
    fi
  done
  return 0
}

# An Aspell dictionary file and, for a .multi file, the files it adds, recursively.
aspell_files() {
  local name=$1 depth=${2:-0}
  [ -e "$aspell_dir/$name" ] || return 0
  echo "$aspell_dir/$name"
  [ "$depth" -lt 4 ] || return 0
  case "$name" in
    *.multi) sed -n 's/^add \(.*\)$/\1/p' "$aspell_dir/$name" | while read -r added; do
               aspell_files "$added" $((depth + 1))
             done ;;
  esac
}

# The files a source is read from, for the up-to-date signature; nothing when the source is missing.
source_files() {
  local kind=${1%%:*} arg=${1#*:}
  case "$kind" in
    scowl) scowl_files "$arg" | cut -d' ' -f2 ;;
    list) [ -e "$lists/$arg" ] && echo "$lists/$arg" ;;
    aspell) aspell_files "${arg%%:*}.multi"; ls "$aspell_dir/${arg#*:}".dat "$aspell_dir/${arg#*:}"_*.dat 2>/dev/null || true ;;
    aspell-sizes)
      local base lang sizes size
      IFS=: read -r base lang sizes <<<"$arg"
      for size in ${sizes//,/ }; do aspell_files "$base-$size.multi"; done
      ls "$aspell_dir/$lang".dat "$aspell_dir/$lang"_*.dat 2>/dev/null || true ;;
    supplement) echo "$top/dicts/supplement-${arg%%:*}.txt" ;;
  esac
}

# Why a source cannot be read, or nothing.
source_missing() {
  local kind=${1%%:*} arg=${1#*:}
  case "$kind" in
    scowl) [ -n "$(scowl_files "$arg")" ] || echo "no SCOWL lists for $arg under $scowl (package scowl)" ;;
    list) [ -f "$lists/$arg" ] || echo "$lists/$arg is missing (a Debian word list package)" ;;
    aspell) [ -f "$aspell_dir/${arg%%:*}.multi" ] || echo "no Aspell dictionary ${arg%%:*} (an aspell-* package)" ;;
    aspell-sizes)
      local base lang sizes size
      IFS=: read -r base lang sizes <<<"$arg"
      for size in ${sizes//,/ }; do
        [ -f "$aspell_dir/$base-$size.multi" ] || { echo "no Aspell dictionary $base-$size (an aspell-* package)"; break; }
      done ;;
    supplement) [ -f "$top/dicts/supplement-${arg%%:*}.txt" ] || echo "dicts/supplement-${arg%%:*}.txt is missing" ;;
    *) echo "unknown kind of source '$1' in $table" ;;
  esac
}

# "word TAB class" lines in, each word once with its smallest class out, sorted.
smallest_class() {
  awk -F '\t' '!($1 in m) || $2 < m[$1] { m[$1] = $2 } END { for (w in m) print w "\t" m[w] }' | LC_ALL=C sort
}

# Writes the words of the Aspell dictionary $1 (language $2) to $3, one a line, and prints how they were
# taken: expanded, or the root words alone where the expansion would be too large.
aspell_words() {
  local dict=$1 lang=$2 words=$3
  # Reading stops one word past the limit, so the expansion ends on a broken pipe: only an empty result
  # is a failure.
  set +o pipefail
  aspell -d "$dict" --encoding=utf-8 dump master | aspell -l "$lang" --encoding=utf-8 expand |
    tr ' ' '\n' | head -n $((max_expanded_words + 1)) >"$words"
  set -o pipefail
  [ -s "$words" ] || { echo "aspell gave no words for $dict" >&2; return 1; }
  if [ "$(wc -l <"$words")" -gt "$max_expanded_words" ]; then
    aspell -d "$dict" --encoding=utf-8 dump master | sed 's:/.*$::' >"$words"
    echo "root words (affixes would give more than $max_expanded_words)"
  else
    echo "expanded"
  fi
}

# Writes a source's words, UTF-8, one a line, to $2 (with, for a source that gives commonness, "word TAB
# class" lines to $3), and prints how the source was taken.
take_source() {
  local spec=$1 words=$2 classes=$3 kind=${1%%:*} arg=${1#*:}
  case "$kind" in
    scowl)
      # Each word's class is the smallest size that lists it; the lists are UTF-8 (most are ASCII).
      scowl_files "$arg" | while read -r size file; do
        awk -v size="$size" 'NF { print $0 "\t" size }' "$file"
      done | smallest_class >"$classes"
      cut -f1 "$classes" >"$words"
      echo "sizes ${scowl_sizes[0]}-${scowl_sizes[-1]}" ;;
    list)
      # Some lists are still in ISO 8859-1; everything after this reads UTF-8.
      if iconv -f UTF-8 -t UTF-8 "$lists/$arg" >/dev/null 2>&1; then
        cp "$lists/$arg" "$words"
        echo "UTF-8"
      else
        iconv -f ISO-8859-1 -t UTF-8 "$lists/$arg" >"$words"
        echo "ISO 8859-1"
      fi ;;
    aspell) aspell_words "${arg%%:*}" "${arg#*:}" "$words" ;;
    aspell-sizes)
      # The dictionaries BASE-SIZE of each size, nested: each word's class is the smallest size that has it.
      local base lang sizes size how=""
      IFS=: read -r base lang sizes <<<"$arg"
      : >"$classes.all"
      for size in ${sizes//,/ }; do
        how=$(aspell_words "$base-$size" "$lang" "$words") || return 1
        awk -v size="$size" 'NF { print $0 "\t" size }' "$words" >>"$classes.all"
      done
      smallest_class <"$classes.all" >"$classes"
      rm -f "$classes.all"
      cut -f1 "$classes" >"$words"
      echo "sizes ${sizes//,/ }, $how" ;;
    supplement)
      # A group headed "# <tag> only" belongs to the dictionaries whose source names that tag; it runs
      # to the next such heading or the end of the file. Lines before the first belong to every one.
      local lang=${arg%%:*} variant=""
      [ "$arg" != "$lang" ] && variant=${arg#*:}
      awk -v variant="$variant" '
        /^# [a-z][a-z]-[A-Z][A-Z] only$/ { group = $2; next }
        /^#/ || /^[[:space:]]*$/ { next }
        group == "" || group == variant' "$top/dicts/supplement-$lang.txt" >"$words"
      echo "ours" ;;
  esac
}

# Makes one dictionary; runs in the background, one per dictionary. Its report goes to $out/<code>.log.
make_one() {
  local code=$1; shift
  local work="$out/$code.work" log="$out/$code.log" i=0 spec how classes_option=()
  rm -rf "$work"; mkdir -p "$work"
  : >"$work/sources"
  for spec in "$@"; do
    i=$((i + 1))
    how=$(take_source "$spec" "$work/$i.words" "$work/$i.classes") || { echo "$spec could not be read" >"$log"; rm -rf "$work"; return 1; }
    LC_ALL=C sort -u -o "$work/$i.words" "$work/$i.words"
    printf '%s\t%s\t%s\n' "$spec" "$how" "$(wc -l <"$work/$i.words")" >>"$work/sources"
    [ -s "$work/$i.classes" ] && classes_option=(--commonness "$work/$i.classes")
  done
  LC_ALL=C sort -u -m "$work"/*.words >"$work/union"
  local union first_count
  union=$(wc -l <"$work/union")
  first_count=$(wc -l <"$work/1.words")
  printf 'union\t%s\tadds %s\t%s bytes as a plain list\n' "$union" "$((union - first_count))" \
    "$(wc -c <"$work/union")" >>"$work/sources"
  if ! "$tool" mklex --lang "$code" "${classes_option[@]}" "$work/union" "$out/$code.lex.tmp" >"$log" 2>&1; then
    rm -rf "$out/$code.lex.tmp" "$work"
    return 1
  fi
  mv -f "$work/sources" "$out/$code.sources"
  rm -rf "$work"
  local words dropped
  words=$(sed -n 's/^wrote [^:]*: \([0-9]*\) words.*/\1/p' "$log")
  dropped=$(sed -n 's/^dropped \([0-9]*\) words.*/\1/p' "$log")
  if [ $((dropped * 100)) -gt $((max_loss_percent * (words + dropped))) ]; then
    echo "left out: $dropped of $((words + dropped)) words do not fit code page 1252" >>"$log"
    rm -f "$out/$code.lex.tmp"
    return 2
  fi
  chmod a+r "$out/$code.lex.tmp"
  mv -f "$out/$code.lex.tmp" "$out/$code.lex"
}

pids=() codes=() kept=0 made=0 failed=0
while read -r code specs; do
  case "$code" in ''|'#'*) continue ;; esac
  read -r -a sources <<<"$specs"
  why=""
  for spec in "${sources[@]}"; do
    why=$(source_missing "$spec")
    [ -n "$why" ] && break
  done
  if [ -n "$why" ]; then
    echo "dicts: no $code.lex: $why; scripts/setup.sh installs the sources" >&2
    rm -f "$out/$code.lex" "$out/$code.stamp"
    failed=$((failed + 1))
    continue
  fi
  files=()
  for spec in "${sources[@]}"; do
    mapfile -t -O "${#files[@]}" files < <(source_files "$spec")
  done
  signature="$specs
$(stat -L -c '%n %s %Y %i' "${files[@]}")
$common_signature"
  if [ -f "$out/$code.lex" ] && [ -f "$out/$code.stamp" ] && [ "$(cat "$out/$code.stamp")" = "$signature" ]; then
    kept=$((kept + 1))
    continue
  fi
  rm -f "$out/$code.stamp"
  printf '%s' "$signature" >"$out/$code.stamp.new"
  make_one "$code" "${sources[@]}" &
  pids+=($!) codes+=("$code")
done <"$table"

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
