#!/usr/bin/env bash
# dravo-cli's command dispatch: usage errors exit 2 with the usage on
# standard error and nothing on standard output; help lists the commands.
set -u
cli=$1
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
fail() {
    echo "cli dispatch: $*" >&2
    exit 1
}
check() { # expected-status args...
    local want=$1
    shift
    out=$("$cli" "$@" 2>"$errfile")
    rc=$?
    err=$(cat "$errfile")
    [ "$rc" -eq "$want" ] || fail "'$*' exited $rc, not $want"
}
check 2
[ -z "$out" ] || fail "usage error wrote to standard output"
grep -q "^usage: dravo-cli" <<<"$err" || fail "no usage on standard error"
check 2 no-such-command
[ -z "$out" ] || fail "unknown command wrote to standard output"
grep -q "unknown command 'no-such-command'" <<<"$err" || fail "unknown command not named"
check 2 --verbose
check 0 --version
grep -q "^dravo-cli [0-9]" <<<"$out" || fail "--version printed no version"
for form in help --help; do
    check 0 $form
    grep -q "^  dravo-cli help$" <<<"$out" || fail "$form does not list the commands"
    [ -z "$err" ] || fail "$form wrote to standard error"
done
check 0 --verbose help
check 0 -V
grep -q "^dravo-cli [0-9]" <<<"$out" || fail "-V printed no version"
check 2 --debug
# an unknown option is named, with the command's usage
check 2 cards some-file --colour
grep -q "unknown option --colour" <<<"$err" || fail "unknown option not named"
grep -q "^usage: dravo-cli cards" <<<"$err" || fail "no usage after an unknown option"
[ -z "$out" ] || fail "an unknown option wrote to standard output"
# A program folder deeper than a path may name: told, and the work done
# all the same (the home folder stands in).
deep=$(mktemp -d)
trap 'rm -f "$errfile"; rm -rf "$deep"' EXIT
folder=$deep
while [ ${#folder} -lt 4000 ]; do folder="$folder/$(printf 'd%.0s' $(seq 200))"; done
mkdir -p "$folder" && cp "$cli" "$folder/dravo-cli" || fail "cannot make the deep folder"
printf '\001a\002\001a\002' >"$deep/L"
out=$(HOME="$deep" "$folder/dravo-cli" --debug dedupe "$deep/L" 2>"$errfile")
rc=$?
err=$(cat "$errfile")
[ "$rc" -eq 0 ] || fail "a deep program folder: exit $rc: $err"
grep -q "Can't get my Path" <<<"$err" || fail "a deep program folder was not told"
grep -q "longer than 1023 bytes" <<<"$err" || fail "a deep program folder's reason was not told"
[ "$(od -c <"$deep/L")" = "$(printf '\001a\002' | od -c)" ] || fail "the deep folder's dedupe"
echo "cli dispatch: ok"
