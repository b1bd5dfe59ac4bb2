#!/usr/bin/env python3
"""Makes the French misspelling list, fr-misspellings.tsv, and its halves (fr-misspellings-fit.tsv,
fr-misspellings-held.tsv), from the word lists in fr-sources/ and bench/cooking/fr.txt:

    make_fr.py [--tool ORTA] [--dicts DIR] [--hunspell DICT]

Four groups, each under a comment line naming it (see README.md):
  accents   every accent of a word dropped, or one accent dropped or changed (été -> ete, etè)
  doubling  one double consonant undoubled, or one consonant between vowels doubled
  keyboard  one typo of a word: an AZERTY neighbour for a letter, a letter left out, or two swapped
  real      the hand-written list fr-sources/real.tsv
The generated groups are seeded, so a rerun makes the same list. A pair is kept only when every
correction is a word of ORTA's French dictionary and the misspelling is reported both by ORTA and by
Hunspell's fr_FR (so that it is no correct word either knows). A misspelling made from two words lists
both corrections, and an accent error lists every word of the dictionary that differs from it only in
accents (eleve: élève|élevé), since the writer may have meant any of them. Each pair belongs to one half by a hash of its misspelling (bench/compare/halves.py).
"""
import argparse
import os
import random
import re
import subprocess
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "bench", "compare"))
import halves  # noqa: E402

LETTERS = re.compile(r"^[a-zàâäçéèêëîïôöùûüÿ]+$")
# How many pairs each generated group offers before the checks (what survives is a little less).
WANTED = {"accents": 170, "doubling": 150, "keyboard": 230}

# AZERTY letter keys by row, with each row's offset in key widths.
ROWS = (("azertyuiop", 0.0), ("qsdfghjklm", 0.25), ("wxcvbn", 0.75))
KEY_AT = {k: (i + off, r) for r, (keys, off) in enumerate(ROWS) for i, k in enumerate(keys)}


def neighbours(letter):
    """The letter keys touching letter's key on an AZERTY keyboard (same row: one key away; the rows
    above and below: within three quarters of a key)."""
    if letter not in KEY_AT:
        return []
    x, y = KEY_AT[letter]
    return sorted(k for k, (kx, ky) in KEY_AT.items()
                  if k != letter and ((ky == y and abs(kx - x) <= 1) or (abs(ky - y) == 1 and abs(kx - x) <= 0.75)))


def read_words(path):
    words = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                words += line.split()
    return [w for w in words if LETTERS.match(w)]


def strip(c):
    return unicodedata.normalize("NFD", c)[0]


def bare(word):
    return "".join(strip(c) for c in word)


ACCENTED = "àâäçéèêëîïôöùûüÿ"
# Wrong accents a writer puts for the right one.
WRONG_ACCENT = {"é": "è", "è": "é", "ê": "éè", "â": "à", "î": "ï", "ï": "î", "û": "ù", "ù": "û"}


def accent_errors(word, rng):
    """Every accent dropped (half the time), else one accent dropped or changed."""
    at = [i for i, c in enumerate(word) if c in ACCENTED]
    if not at:
        return []
    made = ["".join(strip(c) for c in word)]
    if rng.random() < 0.5:
        return made
    if len(at) > 1:
        made += [word[:i] + strip(word[i]) + word[i + 1:] for i in at]
    made += [word[:i] + w + word[i + 1:] for i in at for w in WRONG_ACCENT.get(word[i], "")]
    return made


VOWELS = set("aeiouyàâäéèêëîïôöùûü")
DOUBLABLE = set("bcdfglmnprst")


def doubling_errors(word):
    made = []
    for i in range(1, len(word)):
        if word[i] == word[i - 1] and word[i] in DOUBLABLE:
            made.append(word[:i] + word[i + 1:])
        elif (word[i] in DOUBLABLE and word[i - 1] in VOWELS and i + 1 < len(word) and word[i + 1] in VOWELS):
            made.append(word[:i] + word[i] + word[i:])
    return made


def keyboard_errors(word, kind):
    made = []
    if kind == "neighbour":
        for i, c in enumerate(word):
            made += [word[:i] + n + word[i + 1:] for n in neighbours(c)]
    elif kind == "omission":
        made = [word[:i] + word[i + 1:] for i in range(1, len(word))]
    else:
        made = [word[:i] + word[i + 1] + word[i] + word[i + 2:] for i in range(len(word) - 1) if word[i] != word[i + 1]]
    return made


def generated(words, rng):
    """{group: [(misspelling, correction)]}: each word gives at most one pair to each group, in a seeded
    order of the words, until the group has what WANTED asks."""
    groups = {g: [] for g in WANTED}
    order = list(words)
    rng.shuffle(order)
    kinds = ("neighbour", "omission", "transposition")
    for n, word in enumerate(order):
        for group, errors in (("accents", accent_errors(word, rng)), ("doubling", doubling_errors(word)),
                              ("keyboard", keyboard_errors(word, kinds[n % 3]) if len(word) >= 4 else [])):
            errors = [e for e in errors if e != word and e not in words]
            if errors and len(groups[group]) < WANTED[group]:
                groups[group].append((rng.choice(errors), word))
    return groups


def reported(cmd, words):
    """The words of words that the checker cmd reports (one word a line on its standard input)."""
    done = subprocess.run(cmd, input="".join(w + "\n" for w in words).encode("utf-8"), capture_output=True)
    if done.returncode not in (0, 1):
        sys.exit("make_fr: %s failed: %s" % (" ".join(cmd), done.stderr.decode("utf-8", "replace")))
    return set(done.stdout.decode("utf-8").split())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", default=os.path.join(TOP, "build", "tools", "orta", "orta"))
    p.add_argument("--dicts", default=os.path.join(TOP, "build", "dicts"))
    p.add_argument("--hunspell", default="/usr/share/hunspell/fr_FR")
    a = p.parse_args()

    words = sorted(set(read_words(os.path.join(HERE, "fr-sources", "everyday.txt")) +
                       read_words(os.path.join(TOP, "bench", "cooking", "fr.txt"))))
    groups = generated(set(words), random.Random("fr-misspellings"))
    real = []
    with open(os.path.join(HERE, "fr-sources", "real.tsv"), encoding="utf-8") as f:
        for line in f:
            if "\t" in line and not line.startswith("#"):
                wrong, right = line.rstrip("\n").split("\t")
                real += [(wrong, r) for r in right.split("|")]
    groups["real"] = real

    # Every word of the dictionary by its accent-free form, for the accent errors' corrections.
    dump = subprocess.run([a.tool, "dump", "--words", os.path.join(a.dicts, "fr.lex")], capture_output=True)
    if dump.returncode != 0:
        sys.exit("make_fr: cannot list the words of %s" % os.path.join(a.dicts, "fr.lex"))
    lines = dump.stdout.decode("utf-8").splitlines()
    by_bare = {}
    for line in lines[lines.index("words:") + 1:]:
        word = line.split("\t")[0]
        by_bare.setdefault(bare(word), []).append(word)
    groups["accents"] = [(wrong, r) for wrong, right in groups["accents"]
                         for r in [right] + sorted(set(by_bare.get(bare(wrong), [])) - {right})]

    every = {w for pairs in groups.values() for pair in pairs for w in pair}
    orta = reported([a.tool, "list", "--dicts", a.dicts, "--lex", "fr", "-"], sorted(every))
    hunspell = reported(["hunspell", "-l", "-i", "utf-8", "-d", a.hunspell], sorted(every))
    out, seen, dropped = [], {}, []
    for group in ("accents", "doubling", "keyboard", "real"):
        out.append("# %s" % group)
        for wrong, right in groups[group]:
            if not LETTERS.match(wrong) or right in orta or wrong not in orta or wrong not in hunspell:
                dropped.append("%s: %s -> %s" % (group, wrong, right))
                continue
            if wrong in seen:
                if right not in out[seen[wrong]]:
                    out[seen[wrong]] += "|" + right
                continue
            seen[wrong] = len(out)
            out.append(wrong + "\t" + right)
    path = os.path.join(HERE, "fr-misspellings.tsv")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write("".join(l + "\n" for l in out))
    os.replace(path + ".tmp", path)
    parts = halves.write_halves(path, os.path.join(HERE, "fr-misspellings"))
    counts = {g: 0 for g in groups}
    group = None
    for line in out:
        if line.startswith("# "):
            group = line[2:]
        else:
            counts[group] += 1
    print("make_fr: %d pairs (%s); %d dropped by the checks; halves %s" % (
        len(seen), ", ".join("%s %d" % kv for kv in counts.items()), len(dropped),
        ", ".join("%s %s" % (h, os.path.basename(p)) for h, p in parts.items())))
    for d in dropped:
        print("  dropped " + d, file=sys.stderr)


if __name__ == "__main__":
    main()
