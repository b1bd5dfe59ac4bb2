#!/usr/bin/env python3
"""What each signal of the Best ranking buys: its figures with all signals, then with each turned off in
turn, on the held-out halves of the English and French misspelling lists and on the misspellings
planted in recipe texts (checked first, so that the session's signals are there):

    ablation.py [--build BUILD]

Prints one table of % correct first / top 5 / top 10. Turning a signal off sets its weights (those of
engine/suggest_int.h) through --weight. The held-out halves are measured, never read one by one.
Runs the built bench/orta_compare_bench and bench/planted_suggest; exit status 0, or 2 with a message.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import quality  # noqa: E402

# Each row: its name and the weights that turn the signal off.
ROWS = [
    ("all signals", []),
    ("no weighted edits (every edit 100)", ["%s=100" % w for w in
                                            ("change", "accent", "neighbour", "vowel", "extra", "omitted",
                                             "doubled", "joiner", "swap")]),
    ("no keyboard neighbours", ["neighbour=%d" % 112]),
    ("no sound", ["sameSound=0"]),
    ("no commonness", ["commonStep=0"]),
    ("no words of the session's texts", ["seenWord=0"]),
    ("no language of the session's texts", ["mainLanguage=0"]),
]


def planted(program, lexes, text, plants, weights, options=()):
    cmd = [program] + [x for l in lexes for x in ("--lex", l)] + [x for o in options for x in ("--set", o)]
    cmd += ["--ranking", "best"] + [x for w in weights for x in ("--weight", w)] + [text, plants]
    done = subprocess.run(cmd, capture_output=True, text=True)
    m = re.search(r"first_pct=([\d.]+) top5_pct=([\d.]+) top10_pct=([\d.]+)", done.stdout)
    if done.returncode != 0 or not m:
        sys.exit("ablation: %s failed: %s" % (" ".join(cmd), done.stderr.strip()))
    return tuple(float(x) for x in m.groups())


def main():
    p = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    p.add_argument("--build", default=os.path.join(TOP, "build"))
    a = p.parse_args()
    compare = os.path.join(a.build, "bench", "orta_compare_bench")
    plant = os.path.join(a.build, "bench", "planted_suggest")
    dicts = os.path.join(a.build, "dicts")
    data = os.path.join(a.build, "bench-compare", "data")
    lists = [("en held-out", os.path.join(data, "misspellings-held.tsv"), "am"),
             ("fr held-out", os.path.join(HERE, "fr-misspellings-held.tsv"), "fr")]
    texts = [("planted en-US", ["am"], "en-US", []),
             ("planted en-US, am+fr", ["am", "fr"], "en-US", []),
             ("planted fr", ["fr"], "fr", ["SplitContractedWords"])]
    for path in [compare, plant] + [l[1] for l in lists]:
        if not os.path.exists(path):
            sys.exit("ablation: %s does not exist (bash bench/run.sh makes the lists, cmake the programs)" % path)
    columns = [l[0] for l in lists] + [t[0] for t in texts]
    print("%-40s" % "first / top 5 / top 10, %" + "".join("  %-20s" % c for c in columns))
    for name, weights in ROWS:
        cells = []
        for _, path, lex in lists:
            got = quality.measure(compare, os.path.join(dicts, lex + ".lex"), path, "best", 50, [], False, weights)
            cells.append((got["first_pct"], got["top5_pct"], got["top10_pct"]))
        for _, lexes, stem, options in texts:
            cells.append(planted(plant, [os.path.join(dicts, l + ".lex") for l in lexes],
                                 os.path.join(HERE, "planted", stem + ".txt"),
                                 os.path.join(HERE, "planted", stem + ".tsv"), weights, options))
        print("%-40s" % name + "".join("  %-20s" % ("%.1f / %.1f / %.1f" % c) for c in cells), flush=True)


if __name__ == "__main__":
    main()
