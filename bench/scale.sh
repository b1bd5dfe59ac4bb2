#!/usr/bin/env bash
# Scale figures, apart from the comparison table (bench/compare/run.py) and from the tests:
#  1. throughput of `orta list` on the benchmark corpus from 1 to min(8, cores) jobs;
#  2. how time and peak memory grow with the input, at 1x, 2x, 4x and 8x the corpus, for `orta list`
#     (one job and one a core), the editors' pipe (`orta -a`, each line sent as "^line") and the check
#     of a whole cookbook (`orta-dialogs selections`, the plug-in's check of every recipe).
#
#   bench/scale.sh [BUILD] [CORPUS]
#
# BUILD defaults to build/, CORPUS to BUILD/bench-compare/data/corpus.txt (bench/run.sh makes it). Each
# figure is the best of three runs (RUNS=N: of N) (a fresh process each), peak memory from /usr/bin/time's %M. A file
# is at most 64 MiB for orta, so an input larger than that is given to `orta list` as that many copies
# of the corpus, one file each (said in its row). A shell script rather than a mode of run.py: it
# compares ORTA with itself only, and wants the peak memory of each command, which /usr/bin/time gives.
# The cookbook is made from the corpus with every word that `orta list` reports left out, so that
# the headless check (which stops at the first report that would need a person) walks all of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
corpus=${2:-$build/bench-compare/data/corpus.txt}
dicts=${ORTA_DICTS:-$build/dicts}
orta=$build/tools/orta/orta
dialogs=$build/tools/orta_dialogs/orta-dialogs
[ -f "$corpus" ] || { echo "scale.sh: no corpus at $corpus (bench/run.sh makes it)" >&2; exit 2; }
[ -x "$orta" ] || { echo "scale.sh: no $orta (build first)" >&2; exit 2; }
[ -f /usr/bin/time ] || { echo "scale.sh: /usr/bin/time is needed (Debian: time)" >&2; exit 2; }
export ORTA_DICTS=$dicts
cores=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/orta-scale-XXXXXX")
trap 'rm -rf "$work"' EXIT

# best_of3 STDIN COMMAND...: "seconds peak-KiB" of the fastest of $RUNS runs (three unless told).
runs=${RUNS:-3}
best_of3() {
    local in=$1 best="" line
    shift
    for ((r = 0; r < runs; r++)); do
        /usr/bin/time -o "$work/time" -f "%e %M" "$@" <"$in" >/dev/null 2>/dev/null || true
        line=$(tail -1 "$work/time")
        if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best=$line
        fi
    done
    echo "$best"
}

bytes=$(stat -c %s "$corpus")
echo "cores: $cores; corpus: $corpus, $bytes bytes"
echo
echo "orta list throughput on the corpus"
printf "%-6s %10s %10s %10s\n" jobs seconds "MB/s" "peak KiB"
for ((j = 1; j <= (cores < 8 ? cores : 8); j++)); do
    read -r s kib < <(best_of3 /dev/null "$orta" list --jobs "$j" "$corpus")
    printf "%-6s %10s %10.1f %10s\n" "$j" "$s" "$(awk -v b="$bytes" -v s="$s" 'BEGIN { print b / 1e6 / s }')" "$kib"
done

# The inputs: N copies of the corpus, as one file and as the pipe's lines; the correct cookbook.
python3 - "$corpus" "$work" "$orta" <<'EOF'
import json, re, subprocess, sys
corpus, work, orta = sys.argv[1:4]
text = open(corpus, encoding="utf-8").read()
reported = set(subprocess.run([orta, "list", "--set", "ReportDoubledWords", corpus],
                              capture_output=True, text=True).stdout.split())
def correct(paragraph):
    kept = []
    for w in paragraph.split():
        bare = re.sub(r"[^\w']", "", w)
        if not bare or bare in reported or w in reported:
            continue
        if kept and re.sub(r"\W", "", kept[-1]).lower() == bare.lower():
            continue  # no doubled pair either
        kept.append(w)
    return " ".join(kept)
paragraphs = [correct(p) for p in re.split(r"\n\s*\n", text) if p.strip()]
recipes = [{"title": "Recipe %d" % (i // 20 + 1), "description": "", "ingredients": [],
            "directions": paragraphs[i:i + 20]} for i in range(0, len(paragraphs), 20)]
for n in (1, 2, 4, 8):
    with open("%s/corpus%d.txt" % (work, n), "w", encoding="utf-8") as f:
        f.write(text * n)
    with open("%s/pipe%d.txt" % (work, n), "w", encoding="utf-8") as f:
        for line in (text * n).splitlines():
            f.write("^" + line + "\n")
    book = {"format": "orta-cookbook", "sections": [{"name": "Corpus", "recipes": recipes * n}]}
    with open("%s/cookbook%d.json" % (work, n), "w", encoding="utf-8") as f:
        json.dump(book, f, ensure_ascii=False)
EOF
# The cookbook check's settings: the built dictionaries, a user dictionary in the work folder.
sed -e "s#^MainLexPath=.*#MainLexPath=$dicts#" -e "s#^UserLexPath=.*#UserLexPath=$work#" \
    "$build/tools/orta/ORTA.INI" >"$work/ORTA.INI"

echo
echo "growth with the input (best of $runs; seconds, peak KiB)"
printf "%-5s %-44s %10s %10s %12s\n" size command bytes seconds "peak KiB"
limit=$((64 << 20))
for n in 1 2 4 8; do
    file=$work/corpus$n.txt
    size=$(stat -c %s "$file")
    list_args=("$file")
    how=""
    if [ "$size" -gt "$limit" ]; then
        list_args=()
        for ((k = 0; k < n; k++)); do list_args+=("$work/corpus1.txt"); done
        how=" ($n files)"
    fi
    for j in 1 "$cores"; do
        read -r s kib < <(best_of3 /dev/null "$orta" list --jobs "$j" "${list_args[@]}")
        printf "%-5s %-44s %10s %10s %12s\n" "${n}x" "orta list --jobs $j$how" "$size" "$s" "$kib"
    done
    read -r s kib < <(best_of3 "$work/pipe$n.txt" "$orta" -a -d en_US --dicts "$dicts")
    printf "%-5s %-44s %10s %10s %12s\n" "${n}x" "orta -a (^line)" "$(stat -c %s "$work/pipe$n.txt")" "$s" "$kib"
    if [ -x "$dialogs" ]; then
        book=$work/cookbook$n.json
        read -r s kib < <(best_of3 /dev/null "$dialogs" --settings "$work/ORTA.INI" selections "$book")
        printf "%-5s %-44s %10s %10s %12s\n" "${n}x" "orta-dialogs selections (whole cookbook)" "$(stat -c %s "$book")" "$s" "$kib"
    fi
done
