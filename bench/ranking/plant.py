#!/usr/bin/env python3
"""Makes the planted-in-text benchmark of the session signals: each recipe text of bench/falsealarms
(en-US.txt, en-GB.txt, fr.txt) with PLANTS words misspelt at one of their places, each such word
occurring correctly elsewhere in the same text, so a ranking that uses what the session has checked can
find it there.

    plant.py      # rewrites planted/LANG.txt and planted/LANG.tsv (byte offset, planted, original)

A word is chosen among the lower-case words of five letters or more that the text holds at least twice;
one of its places, chosen with a fixed seed, gets a misspelling (a letter dropped, doubled, or swapped
with the next; seeded) that Aspell and Hunspell both report, so it is no other valid word; ORTA is not
asked. The American text also gets `chiken` for one of its chickens (with English and French
dictionaries together, the French chien is as near). Offsets are in bytes of the planted UTF-8 file.
"""
import collections
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "falsealarms"))
import measure  # noqa: E402
from plant import WORD, misspellings, line_of, write  # noqa: E402

PLANTS = 40
LANGS = ("en-US", "en-GB", "fr")
# Misspellings planted whatever the seed picks: (language, original, planted).
FORCED = (("en-US", "chicken", "chiken"),)


def plant(lang, peers):
    text = measure.read(os.path.join(measure.HERE, lang + ".txt"))
    known = {w.lower() for w in re.findall(r"[^\W\d_]+", text)}
    rng = random.Random("ranking-%s" % lang)
    spots = [m for m in WORD.finditer(text)
             if m.group(1) == m.group(1).lower() and not re.search(r"https?:|www\.|@", line_of(text, m.start()))]
    places = collections.defaultdict(list)
    for m in spots:
        places[m.group(1)].append(m)
    forced = {right: wrong for l, right, wrong in FORCED if l == lang}
    words = sorted(w for w, ms in places.items() if len(ms) >= 2 and w not in forced)
    rng.shuffle(words)
    words = sorted(forced) + words
    tries = [(w, [forced[w]] if w in forced else
              [x for x in misspellings(w, rng) if x.lower() not in known][:4]) for w in words]
    asked = "\n".join(x for _, xs in tries for x in xs) + "\n"
    reported = [set(measure.run(cmd, asked, ok)) for cmd, ok in peers]
    chosen = []
    for word, xs in tries:
        good = [x for x in xs if all(x in r for r in reported)]
        if good:
            m = rng.choice(places[word])
            chosen.append((m.start(1), m.end(1), good[0], word))
        if len(chosen) == PLANTS:
            break
    if len(chosen) < PLANTS:
        raise measure.Failure("%s: only %d plantable words" % (lang, len(chosen)))
    chosen.sort()
    out, listing, at = [], [], 0
    for start, end, wrong, right in chosen:
        out.append(text[at:start])
        listing.append("%d\t%s\t%s\n" % (len("".join(out).encode("utf-8")), wrong, right))
        out.append(wrong)
        at = end
    out.append(text[at:])
    os.makedirs(os.path.join(HERE, "planted"), exist_ok=True)
    write(os.path.join(HERE, "planted", lang + ".txt"), "".join(out))
    write(os.path.join(HERE, "planted", lang + ".tsv"),
          "# byte offset in %s.txt\tplanted\toriginal\n" % lang + "".join(listing))


def main():
    try:
        for lang in LANGS:
            plant(lang, [(measure.aspell_cmd(lang), (0,)), (measure.hunspell_cmd(lang), (0,))])
    except measure.Failure as e:
        print("plant: %s" % e, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
