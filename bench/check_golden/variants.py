"""Writes a text made from the first 3 MB of a corpus with the word shapes checking treats apart: capitals,
capital initials, hyphenated pairs, both possessive apostrophes, a letter dropped, run-together words,
doubled words, digits and a word of mixed case. Seeded, so every run writes the same bytes.
   python3 variants.py CORPUS OUTPUT"""
import random
import sys


def main():
    random.seed(7)
    words = open(sys.argv[1], encoding="utf-8").read()[:3000000].split()
    out = []
    for i, w in enumerate(words):
        r = random.random()
        if r < 0.03:
            w = w.upper()
        elif r < 0.05:
            w = w.capitalize()
        elif r < 0.06:
            w = w + "-" + random.choice(words)
        elif r < 0.07:
            w = w + "'s"
        elif r < 0.075:
            w = w + "\u2019s"
        elif r < 0.08 and len(w) > 3:
            w = w[:2] + w[3:]
        elif r < 0.085:
            w = w + random.choice(words).lower()
        elif r < 0.09:
            w = w + " " + w
        elif r < 0.092:
            w = "mcDonald"
        elif r < 0.094:
            w = w + "3"
        out.append(w)
        if i % 13 == 0:
            out.append("\n")
    open(sys.argv[2], "w", encoding="utf-8").write(" ".join(out))


main()
