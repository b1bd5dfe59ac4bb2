#!/usr/bin/env python3
"""ORTA's suggestion quality on a misspelling list, in a second or two, for tuning a ranking:

    quality.py LIST... [--lex DICT] [--ranking specified|best] [--depth N] [--set OPTION]... [--show]
               [--weight NAME=VALUE]... [--build BUILD]

For each LIST ("misspelling<TAB>correction[|correction]", UTF-8) prints the share of misspellings whose
correction ORTA_Suggest puts first, in the first 5 and in the first 10, and the mean time per
suggestion. DICT is a dictionary file, or a name of BUILD/dicts (am, br, fr ...; default am). --show
also lists each misspelling whose correction was not first, with its place (0: not in the ten) and the
ten suggestions; it is refused for a held-out half (a file whose name holds "held"), whose failures
nobody reads. Runs the built bench/orta_compare_bench (cmake --build build).
Exit status 0, or 2 with a message.
"""
import argparse
import os
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def measure(program, lex, path, ranking, depth, options, show, weights=()):
    """{'n', 'first_pct', 'top5_pct', 'top10_pct', 'mean_us', 'ranking_set', 'misses': [line...]}."""
    cmd = [program, lex] + [x for o in options for x in ("--set", o)] + ["--ranking", ranking]
    cmd += [x for w in weights for x in ("--weight", w)]
    cmd += (["--show"] if show else []) + ["suggest", path, str(depth)]
    try:
        done = subprocess.run(cmd, capture_output=True, text=True)
    except OSError as e:
        sys.exit("quality: cannot run %s: %s" % (program, e))
    if done.returncode != 0:
        sys.exit("quality: %s failed: %s" % (" ".join(cmd), done.stderr.strip()))
    got = {"misses": [], "ranking_set": True}
    for line in done.stdout.splitlines():
        if line.startswith("RESULT "):
            got.update({k: float(v) for k, v in (f.split("=") for f in line.split()[1:])})
        elif line.startswith("MISS\t"):
            got["misses"].append(line[len("MISS\t"):])
        elif line.startswith("RANKING ") and line.endswith("set=0"):
            got["ranking_set"] = False
    if "n" not in got:
        sys.exit("quality: no result from " + " ".join(cmd))
    return got


def main():
    p = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    p.add_argument("lists", nargs="+")
    p.add_argument("--lex", default="am")
    p.add_argument("--ranking", choices=("specified", "best"), default="best")
    p.add_argument("--depth", type=int, default=50)
    p.add_argument("--set", action="append", default=[], dest="options")
    p.add_argument("--show", action="store_true")
    p.add_argument("--weight", action="append", default=[], dest="weights",
                   help="NAME=VALUE: a weight of the Best ranking (engine/suggest_int.h), e.g. sameSound=0")
    p.add_argument("--build", default=os.path.join(TOP, "build"))
    a = p.parse_args()
    program = os.path.join(a.build, "bench", "orta_compare_bench")
    lex = a.lex if "/" in a.lex else os.path.join(a.build, "dicts", a.lex + ".lex")
    for path in [program, lex] + a.lists:
        if not os.path.exists(path):
            sys.exit("quality: %s does not exist" % path)
    if a.show and any("held" in os.path.basename(path) for path in a.lists):
        sys.exit("quality: --show is for fit halves only; a held-out half's failures are not to be read")
    for path in a.lists:
        got = measure(program, lex, path, a.ranking, a.depth, a.options, a.show, a.weights)
        note = "" if got["ranking_set"] else " (engine lacks the ranking option: specified)"
        print("%s: %d pairs, %s%s, %s, depth %d: first %.1f%%, top 5 %.1f%%, top 10 %.1f%%, %.0f us/suggestion" % (
            os.path.basename(path), got["n"], a.ranking, note, os.path.basename(lex), a.depth, got["first_pct"],
            got["top5_pct"], got["top10_pct"], got["mean_us"]))
        for m in got["misses"]:
            print("  " + m)


if __name__ == "__main__":
    main()
