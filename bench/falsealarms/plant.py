#!/usr/bin/env python3
"""Makes the planted copies: each dev and held-out text with PLANTS ordinary words misspelt by a swap of
two letters, a dropped letter or a doubled one, chosen with a fixed seed, so that reruns make the same.

    plant.py      # rewrites planted/LANG-PART.txt and planted/LANG-PART.tsv (offset, planted, original)

A misspelling is kept only when Aspell and Hunspell both report it, so that it is no other valid word;
ORTA is not asked, so the choice does not lean towards what it finds. Offsets are in bytes of the
planted UTF-8 file, where the planted word starts.
"""
import os
import random
import re
import sys

import measure

PLANTS = 60
# An ordinary word: letters only, lower case, not part of an address, a contraction or a compound.
WORD = re.compile(r"(?<![\w'’@./-])([^\W\d_]{5,})(?![\w'’@/-])(?!\.\w)")


def misspellings(word, rng):
    """A few misspellings of word in a seeded order: swaps, drops and doublings past its first letter."""
    made = []
    for i in range(1, len(word)):
        made.append(word[:i] + word[i + 1:])  # drop
        if word[i] != word[i - 1] and (i + 1 == len(word) or word[i] != word[i + 1]):
            made.append(word[:i] + word[i] + word[i:])  # double
        if i + 1 < len(word) and word[i] != word[i + 1]:
            made.append(word[:i] + word[i + 1] + word[i] + word[i + 2:])  # swap
    rng.shuffle(made)
    return made


def plant(lang, part, peers):
    text = measure.read(measure.corpus_path(lang, part))
    known = {w.lower() for w in re.findall(r"[^\W\d_]+", text)}
    rng = random.Random("%s-%s" % (lang, part))
    spots = [m for m in WORD.finditer(text)
             if m.group(1) == m.group(1).lower() and not re.search(r"https?:|www\.|@", line_of(text, m.start()))]
    rng.shuffle(spots)
    # One try for each distinct word, the first few misspellings of each asked of both peers at once.
    tries, seen = [], set()
    for m in spots:
        if m.group(1) in seen:
            continue
        seen.add(m.group(1))
        tries.append((m, [w for w in misspellings(m.group(1), rng) if w.lower() not in known][:4]))
    asked = "\n".join(w for _, ws in tries for w in ws) + "\n"
    reported = [set(measure.run(cmd, asked, ok)) for cmd, ok in peers]
    chosen = []
    for m, ws in tries:
        good = [w for w in ws if all(w in r for r in reported)]
        if good:
            chosen.append((m.start(1), m.end(1), good[0], m.group(1)))
        if len(chosen) == PLANTS:
            break
    if len(chosen) < PLANTS:
        raise measure.Failure("%s-%s: only %d plantable words" % (lang, part, len(chosen)))
    chosen.sort()
    out, listing, at = [], [], 0
    for start, end, wrong, right in chosen:
        out.append(text[at:start])
        offset = len("".join(out).encode("utf-8"))
        out.append(wrong)
        listing.append("%d\t%s\t%s\n" % (offset, wrong, right))
        at = end
    out.append(text[at:])
    folder = os.path.join(measure.HERE, "planted")
    os.makedirs(folder, exist_ok=True)
    planted_text, plant_list = measure.planted_paths(lang, part)
    write(planted_text, "".join(out))
    write(plant_list, "# byte offset in %s\tplanted\toriginal\n" % os.path.basename(planted_text) + "".join(listing))


def line_of(text, at):
    return text[text.rfind("\n", 0, at) + 1:text.find("\n", at) if text.find("\n", at) >= 0 else len(text)]


def write(path, text):
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main():
    try:
        for lang in measure.ORTA_OPTIONS:
            peers = [(measure.aspell_cmd(lang), (0,)), (measure.hunspell_cmd(lang), (0,))]
            for part in measure.PARTS:
                plant(lang, part, peers)
    except measure.Failure as e:
        print("plant: %s" % e, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
