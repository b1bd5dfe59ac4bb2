"""The split of a misspelling list into a fit half and a held-out half.

A pair belongs to a half by a hash of its misspelling alone, so the split does not depend on the order or
the length of the list, and a pair keeps its half when others are added or removed. Weights are fitted on
the fit half only; the held-out half says whether they carry over.
"""
import hashlib

HALVES = ("fit", "held")


def half_of(wrong):
    """'fit' or 'held' for the misspelling wrong (the first byte of its SHA-1, even or odd)."""
    return HALVES[hashlib.sha1(wrong.encode("utf-8")).digest()[0] & 1]


def split_lines(lines):
    """{half: [line...]} for the lines "misspelling<TAB>corrections"; lines without a tab (comments,
    blank lines) go to neither half."""
    halves = {h: [] for h in HALVES}
    for line in lines:
        if "\t" in line and not line.startswith("#"):
            halves[half_of(line.split("\t", 1)[0])].append(line)
    return halves


def write_halves(path, stem):
    """Writes STEM-fit.tsv and STEM-held.tsv from the list at path; {half: output path}."""
    import os
    with open(path, encoding="utf-8") as f:
        halves = split_lines(f.read().splitlines())
    paths = {}
    for half, lines in halves.items():
        out = "%s-%s.tsv" % (stem, half)
        with open(out + ".tmp", "w", encoding="utf-8") as f:
            f.write("".join(l + "\n" for l in lines))
        os.replace(out + ".tmp", out)
        paths[half] = out
    return paths
