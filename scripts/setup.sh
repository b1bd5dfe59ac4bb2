#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the sample run need. Idempotent and quick when
# everything is there: apt-get runs only for what is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  clang clang-format
  # Cookbook files are JSON; the terminal front end draws with ncursesw and is tested under tmux.
  nlohmann-json3-dev libncurses-dev tmux
  # Text is brought to NFC (composed characters) where it enters ORTA.
  libutf8proc-dev
  # Editors and desktop programs reach the engine through the ispell pipe mode and the Enchant provider;
  # their tests run the real clients.
  libenchant-2-dev enchant-2 emacs-nox
  # The Enchant tests mount the built provider in a namespace of their own (unshare, mount); as root,
  # tests read files as another user through setpriv.
  util-linux mount
  # Sources of the main dictionaries (dicts/sources.tsv, dicts/build.sh): the SCOWL lists for English,
  # Debian's word lists and the Aspell dictionaries for the other languages; iconv (libc-bin) converts
  # the older lists.
  scowl aspell
  wfrench wcatalan wdanish wdutch wngerman wogerman wswiss witalian wnorwegian wbrazilian wportuguese
  wspanish wswedish wirish wgaelic wgalician-minimos wfaroese
  aspell-fr aspell-ca aspell-da aspell-nl aspell-de aspell-de-1901 aspell-it aspell-no aspell-pt-br
  aspell-pt-pt aspell-es aspell-sv aspell-ga aspell-gl-minimos aspell-eu aspell-is aspell-fo aspell-et
  # The American English word list some tests compare with.
  wamerican
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
