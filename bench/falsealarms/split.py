#!/usr/bin/env python3
"""Splits each written corpus (LANG.txt, recipes separated by a line "* * *") into LANG-dev.txt and
LANG-held.txt by recipe, taking turns: the 1st, 3rd, 5th... recipe to dev, the others to held-out.

    split.py            # rewrites every LANG-dev.txt and LANG-held.txt beside this script
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LANGS = ("en-US", "en-GB", "fr")
SEPARATOR = "* * *"


def recipes(text):
    parts, current = [], []
    for line in text.splitlines():
        if line.strip() == SEPARATOR:
            parts.append("\n".join(current).strip("\n"))
            current = []
        else:
            current.append(line)
    parts.append("\n".join(current).strip("\n"))
    return [p for p in parts if p]


def write(path, text):
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main():
    for lang in LANGS:
        with open(os.path.join(HERE, lang + ".txt"), encoding="utf-8") as f:
            parts = recipes(f.read())
        if len(parts) < 2:
            sys.exit("split: %s.txt holds fewer than two recipes" % lang)
        joiner = "\n\n%s\n\n" % SEPARATOR
        write(os.path.join(HERE, lang + "-dev.txt"), joiner.join(parts[0::2]) + "\n")
        write(os.path.join(HERE, lang + "-held.txt"), joiner.join(parts[1::2]) + "\n")


if __name__ == "__main__":
    main()
