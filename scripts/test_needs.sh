#!/usr/bin/env bash
# Says, in one block before the suites run, what the tests need that this machine could not be given
# and which tests skip for it (and so fail under ORTA_REQUIRE_ALL). scripts/test.sh runs it once both
# builds and the dictionaries are made: test_needs.sh BUILD DICTS. Exits 1 when anything is missing.
set -uo pipefail
build=$1
dicts=$2

unmet=()
lack() { unmet+=("$1"); }

# The dictionaries the tests use by name (dicts/sources.tsv says what each is made from; dicts/build.sh
# tells in <code>.log, or on its own output, why one was not made), and what needs them.
for entry in "am:every test on the American English dictionary (tools, pipe, Emacs, Enchant, dialogs, plug-in)" \
             "br:the pipe's choice of main dictionary" \
             "fr:the pipe's choice of main dictionary, the Enchant provider's French listing"; do
  code=${entry%%:*}
  tests=${entry#*:}
  [ -s "$dicts/$code.lex" ] && continue
  if [ -s "$dicts/$code.log" ]; then
    why="dicts/build.sh made none: $(tail -n 1 "$dicts/$code.log")"
  else
    why="dicts/build.sh made none (a source is missing: it says which)"
  fi
  lack "no $dicts/$code.lex ($why): $tests"
done
# Every dictionary is checked against its sources, each case skipping when its dictionary is not there.
for code in $(grep -v -e '^#' -e '^[[:space:]]*$' "$(dirname "$0")/../dicts/sources.tsv" | cut -d' ' -f1); do
  [ -s "$dicts/$code.lex" ] || lack "no $dicts/$code.lex: its check against its sources (MainDictionary/$code)"
done

# Programs that tests run as their users would.
command -v tmux >/dev/null 2>&1 ||
  lack "no tmux: the tests in a real terminal (the check, the dictionary editor, the recipe host)"
command -v emacs >/dev/null 2>&1 || lack "no emacs (package emacs-nox): the Emacs client test"

# The Enchant provider: built only where Enchant's development files were found; its tests run Enchant's
# tools with the module mounted over Enchant's module directory in a private mount namespace.
if [ ! -e "$build/enchant/enchant_orta.so" ]; then
  lack "no Enchant provider in $build (enchant-2 not found when it was configured; package libenchant-2-dev): the Enchant provider tests"
elif ! command -v enchant-2 >/dev/null 2>&1 || ! command -v enchant-lsmod-2 >/dev/null 2>&1; then
  lack "no enchant-2 or enchant-lsmod-2 (package enchant-2): the Enchant provider tests"
else
  # The same two tries as the tests make: as root, or else as a user namespace's root.
  errors=$(mktemp)
  if ! unshare --mount true 2>"$errors"; then
    why="unshare --mount: $(tail -n 1 "$errors")"
    if ! unshare --user --map-root-user --mount true 2>"$errors"; then
      why="$why; unshare --user --map-root-user --mount: $(tail -n 1 "$errors")"
      for knob in kernel/unprivileged_userns_clone:0 user/max_user_namespaces:0 \
                  kernel/apparmor_restrict_unprivileged_userns:1; do
        file=/proc/sys/${knob%:*}
        [ -r "$file" ] && [ "$(cat "$file")" = "${knob#*:}" ] && why="$why; ${knob%:*} is ${knob#*:}"
      done
      lack "no private mount namespace ($why): the Enchant provider tests"
    fi
  fi
  rm -f "$errors"
fi

# Tests that act as another user need root; as root, the tool's message test reads as another user
# through setpriv.
if [ "$(id -u)" -ne 0 ]; then
  lack "not root: the tests that act as another user or give a file away (file layer, locks, write policy)"
elif ! command -v setpriv >/dev/null 2>&1; then
  lack "root, but no setpriv (package util-linux): the tool's test of files another user may not read"
fi

if [ ${#unmet[@]} -eq 0 ]; then
  echo "=== the tests have everything they need here: none should skip"
  exit 0
fi
echo "=== NOT ARRANGED: these tests will skip (and fail under ORTA_REQUIRE_ALL=1):"
for line in "${unmet[@]}"; do
  echo "  - $line"
done
exit 1
