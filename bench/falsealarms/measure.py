#!/usr/bin/env python3
"""False alarms on correct recipe text, and planted misspellings found, for ORTA, Aspell and Hunspell.

    measure.py [--build BUILD] [--tool ORTA] [--dicts DIR] [--json]
    measure.py --show LANG        # ORTA's false alarms on LANG's dev file, with counts by word

Words are counted as a plain whitespace split of each file (numbers, units and addresses included), and
alarms are the words each checker's list mode prints (every occurrence). A planted misspelling counts as
found when the checker prints that word, punctuation around it aside (by word: as many times as it was
planted, at most).
Exit status 2, with a message, when a checker, a dictionary or a file is missing or a checker fails.
"""
import argparse
import collections
import json
import os
import shutil
import subprocess
import sys

# ORTA's options for each language. `orta list` takes the options of the dictionary's language by itself
# (quantities and addresses passed over in every language, contracted words split for French), so the
# dictionary is all it needs; an older tool needed --set SplitContractedWords for French.
ORTA_OPTIONS = {
    "en-US": ["--lex", "am"],
    "en-GB": ["--lex", "br"],
    "fr": ["--lex", "fr"],
}
# The peers' dictionaries for each language: Aspell's name, Hunspell's file under HUNSPELL_DIR.
PEER_DICTS = {
    "en-US": ("en_US", "en_US"),
    "en-GB": ("en_GB", "en_GB"),
    "fr": ("fr", "fr_FR"),
}
HUNSPELL_DIR = "/usr/share/hunspell"
PUNCTUATION = ".,;:!?()[]\"'\u2019\u00ab\u00bb-"
PARTS = ("dev", "held")
HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


class Failure(Exception):
    """A checker, dictionary or file that is missing or that failed: no figure can be given."""


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except (OSError, UnicodeDecodeError) as e:
        raise Failure("cannot read %s: %s" % (path, e))


def run(cmd, text, ok_codes=(0,)):
    """The lines a checker prints for text on its standard input."""
    try:
        done = subprocess.run(cmd, input=text.encode("utf-8"), capture_output=True)
    except OSError as e:
        raise Failure("cannot run %s: %s" % (cmd[0], e))
    if done.returncode not in ok_codes:
        raise Failure("%s exited %d: %s" % (" ".join(cmd), done.returncode,
                                           done.stderr.decode("utf-8", "replace").strip()))
    return [w for w in done.stdout.decode("utf-8", "replace").splitlines() if w]


def need_program(name):
    if shutil.which(name) is None:
        raise Failure("%s is not installed (bash bench/run.sh installs it)" % name)


def aspell_cmd(lang):
    need_program("aspell")
    name = PEER_DICTS[lang][0]
    installed = run(["aspell", "dump", "dicts"], "")
    if name not in installed:
        raise Failure("Aspell has no dictionary %s (Debian package aspell-%s)" % (name, lang[:2]))
    return ["aspell", "list", "-d", name, "--encoding=utf-8"]


def hunspell_cmd(lang):
    need_program("hunspell")
    base = os.path.join(HUNSPELL_DIR, PEER_DICTS[lang][1])
    for suffix in (".dic", ".aff"):
        if not os.path.isfile(base + suffix):
            raise Failure("Hunspell has no dictionary %s%s (Debian package hunspell-%s)" %
                          (base, suffix, lang.lower()))
    return ["hunspell", "-l", "-i", "utf-8", "-d", base]


def orta_cmd(lang, tool, dicts):
    if not os.access(tool, os.X_OK):
        raise Failure("no orta tool at %s (build it first: scripts/build.sh)" % tool)
    lex = ORTA_OPTIONS[lang][ORTA_OPTIONS[lang].index("--lex") + 1]
    if not os.path.isfile(os.path.join(dicts, lex + ".lex")):
        raise Failure("no %s.lex in %s (make it: dicts/build.sh)" % (lex, dicts))
    return [tool, "list", "--dicts", dicts] + ORTA_OPTIONS[lang]


def checkers(lang, tool, dicts):
    """{checker: (command, exit statuses that mean it ran)}, every one checked to be there."""
    return {
        "ORTA": (orta_cmd(lang, tool, dicts), (0, 1)),  # 1: it reported something
        "Aspell": (aspell_cmd(lang), (0,)),
        "Hunspell": (hunspell_cmd(lang), (0,)),
    }


def corpus_path(lang, part):
    return os.path.join(HERE, "%s-%s.txt" % (lang, part))


def planted_paths(lang, part):
    base = os.path.join(HERE, "planted", "%s-%s" % (lang, part))
    return base + ".txt", base + ".tsv"


def read_plants(path):
    """The planted words of a plant list (byte offset, planted word, original word a line)."""
    words = []
    for number, line in enumerate(read(path).splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 3 or not fields[0].isdigit():
            raise Failure("%s:%d: not offset<TAB>planted<TAB>original" % (path, number))
        words.append(fields[1])
    if not words:
        raise Failure("%s lists no planted words" % path)
    return words


def found(plants, reported):
    """How many of the planted words (a list, repeats allowed) the reported words hold. A reported word
    is taken without the punctuation around it: Hunspell's French dictionary counts a full stop after a
    word as part of it (for abbreviations), and prints "word." for a word that ends a sentence."""
    have = collections.Counter(w.strip(PUNCTUATION) for w in reported)
    return sum(min(n, have[w]) for w, n in collections.Counter(plants).items())


def measure(tool, dicts):
    figures = {}
    for lang in ORTA_OPTIONS:
        cmds = checkers(lang, tool, dicts)
        figures[lang] = {}
        for part in PARTS:
            text = read(corpus_path(lang, part))
            words = len(text.split())
            entry = {"words": words, "alarms": {}, "per_1000": {}}
            for name, (cmd, ok) in cmds.items():
                n = len(run(cmd, text, ok))
                entry["alarms"][name] = n
                entry["per_1000"][name] = round(1000.0 * n / words, 2)
            planted_text, plant_list = planted_paths(lang, part)
            plants = read_plants(plant_list)
            ptext = read(planted_text)
            entry["planted"] = len(plants)
            entry["planted_found"] = {name: found(plants, run(cmd, ptext, ok)) for name, (cmd, ok) in cmds.items()}
            figures[lang][part] = entry
    return figures


def print_table(figures):
    names = ("ORTA", "Aspell", "Hunspell")
    rows = [["figure"] + list(names)]
    for lang, parts in figures.items():
        for part, e in parts.items():
            label = "held-out" if part == "held" else part
            rows.append(["false alarms per 1,000 words, %s %s (%d words)" % (lang, label, e["words"])] +
                        ["%.2f (%d)" % (e["per_1000"][n], e["alarms"][n]) for n in names])
    for lang, parts in figures.items():
        for part, e in parts.items():
            label = "held-out" if part == "held" else part
            rows.append(["planted misspellings reported, %s %s" % (lang, label)] +
                        ["%d/%d" % (e["planted_found"][n], e["planted"]) for n in names])
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    line = lambda r: "  ".join(c.ljust(widths[0]) if i == 0 else c.rjust(widths[i]) for i, c in enumerate(r))
    print("words: whitespace-separated; alarms: every word printed, per 1,000 words (count in brackets)")
    print(line(rows[0]))
    print("  ".join("-" * w for w in widths))
    for r in rows[1:]:
        print(line(r))


def show(lang, tool, dicts):
    cmd, ok = checkers(lang, tool, dicts)["ORTA"]
    path = corpus_path(lang, "dev")
    text = read(path)
    alarms = collections.Counter(run(cmd, text, ok))
    print("ORTA's false alarms on %s: %d in %d words (%s)" %
          (path, sum(alarms.values()), len(text.split()), " ".join(cmd)))
    for word, n in sorted(alarms.items(), key=lambda kv: (-kv[1], kv[0])):
        print("%5d  %s" % (n, word))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(TOP, "build"), help="build tree (default: the worktree's build/)")
    p.add_argument("--tool", help="the orta tool (default: BUILD/tools/orta/orta)")
    p.add_argument("--dicts", help="folder of ORTA's dictionaries (default: BUILD/dicts)")
    p.add_argument("--json", action="store_true", help="print the figures as JSON")
    p.add_argument("--show", metavar="LANG", choices=sorted(ORTA_OPTIONS),
                   help="list ORTA's false alarms on LANG's dev file, by word (never the held-out file)")
    a = p.parse_args()
    tool = a.tool or os.path.join(a.build, "tools", "orta", "orta")
    dicts = a.dicts or os.path.join(a.build, "dicts")
    try:
        if a.show:
            show(a.show, tool, dicts)
            return 0
        figures = measure(tool, dicts)
    except Failure as e:
        print("falsealarms: %s" % e, file=sys.stderr)
        return 2
    if a.json:
        json.dump(figures, sys.stdout, indent=1)
        print()
    else:
        print_table(figures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
