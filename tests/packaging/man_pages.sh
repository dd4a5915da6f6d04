#!/usr/bin/env bash
# The man pages cannot drift from the programs: the synopsis of dravo-cli(1)
# is, line for line, what "dravo-cli help" prints; every command has its
# entry and every option its mention; dravo(1) names the options of
# "dravo --help", the version of "dravo --version", and every DRAVO_
# variable the sources read.
#   man_pages.sh SOURCE_DIR DRAVO DRAVO_CLI
set -u
src=$1
dravo=$2
cli=$3
fail() {
    echo "man pages: $*" >&2
    exit 1
}
render() { # page: its text, one paragraph a line
    LC_ALL=C.UTF-8 MANWIDTH=2000 man -l "$src/packaging/man/$1" 2>/dev/null | sed 's/^ *//'
}
section() { # text heading: the lines of one section
    sed -n "/^$2\$/,/^[A-Z][A-Z ]*\$/p" <<<"$1" | sed '1d;$d' | grep -v '^$'
}

help=$("$cli" help) || fail "dravo-cli help failed"
want=$(sed -n 's/^usage: //p; s/^  \(dravo-cli .*\)/\1/p' <<<"$help" | tr -s ' ')
page=$(render dravo-cli.1)
got=$(section "$page" SYNOPSIS | tr -s ' ')
[ "$want" = "$got" ] || fail "the synopsis of dravo-cli(1) is not 'dravo-cli help':
$(diff <(echo "$want") <(echo "$got"))"

commands=$(section "$page" COMMANDS)
for command in $(sed -n 's/^  dravo-cli \([^ ]*\).*/\1/p' <<<"$help"); do
    grep -qE "^$command( |\$)" <<<"$commands" || fail "no entry for '$command' in COMMANDS"
done
body=$(sed '/^SYNOPSIS$/,/^DESCRIPTION$/d' <<<"$page")
for option in $(grep -oE -- '--[a-z-]+' <<<"$help" | sort -u); do
    grep -qF -- "$option" <<<"$body" || fail "option $option is not described"
done

page=$(render dravo.1)
usage=$("$dravo" --help) || fail "dravo --help failed"
for option in $(grep -oE -- '--[a-z-]+' <<<"$usage" | sort -u); do
    section "$page" OPTIONS | grep -qE -- "^$option( |\$)" || fail "dravo(1) lacks $option"
done
version=$("$dravo" --version) || fail "dravo --version failed"
for man in dravo.1 dravo-cli.1; do
    grep -q "^\.TH .*\"Dravo ${version#dravo }\"" "$src/packaging/man/$man" ||
        fail "$man is not of '$version'"
done
environment=$(section "$page" ENVIRONMENT)
for variable in $(cd "$src" && grep -rhoE 'getenv\("DRAVO_[A-Z_]+"\)' app platform store import report ui cli |
    sed 's/getenv("\(.*\)")/\1/' | sort -u); do
    grep -qx "$variable" <<<"$environment" || fail "dravo(1) does not explain $variable"
done
echo "man pages: ok"
