#!/usr/bin/env bash
# Installs the build into a staging root as a package would (DESTDIR, prefix
# /usr) and checks the tree: every file in place, icons of their sizes, the
# desktop entry and the metainfo valid, the man pages rendering without a
# warning, the bash completion offering the commands and option values.
#   staged_install.sh BUILD_DIR STAGE
set -u
build=$1
stage=$2
fail() {
    echo "staged install: $*" >&2
    exit 1
}
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
usr=$stage/usr
share=$usr/share

expected=(
    bin/dravo bin/dravo-cli
    share/applications/dravo.desktop
    share/mime/packages/dravo.xml
    share/metainfo/org.dravo.dravo.metainfo.xml
    share/man/man1/dravo.1.gz share/man/man1/dravo-cli.1.gz
    share/bash-completion/completions/dravo-cli
    share/doc/dravo/copyright share/doc/dravo/changelog.gz
    share/dravo/translations/dravo_en.qm
)
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/dravo.png")
    for type in text-x-dv_data text-x-dv_report; do
        expected+=("share/icons/hicolor/${size}x${size}/mimetypes/$type.png")
    done
done
for f in "${expected[@]}"; do
    [ -f "$usr/$f" ] || fail "missing /usr/$f"
done
# Nothing else: a file nobody listed is a file nobody checks.
found=$(cd "$usr" && find . -type f | sed 's|^\./||' | sort)
listed=$(printf '%s\n' "${expected[@]}" | sort)
extra=$(comm -23 <(echo "$found") <(echo "$listed"))
[ -z "$extra" ] || fail "files nobody expects: $extra"
# The types as the desktop will know them once the package is in.
out=$(update-mime-database "$share/mime" 2>&1) || fail "update-mime-database refused the package: $out"
for program in dravo dravo-cli; do
    [ -x "$usr/bin/$program" ] || fail "$program is not executable"
done
for png in "$share"/icons/hicolor/*/*/*.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file -b "$png" | grep -q "^PNG image data, ${size/x/ x }," || fail "$png is not a ${size} PNG"
done

desktop-file-validate "$share/applications/dravo.desktop" || fail "desktop entry refused"
appstreamcli validate --no-net --pedantic "$share/metainfo/org.dravo.dravo.metainfo.xml" ||
    fail "metainfo refused"
appstreamcli validate-tree --no-net "$stage" || fail "installed tree refused by appstreamcli"

# F1's help window shows the manual compiled into the program: the
# installed one holds the installed page's NAME line.
name=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/dravo.1.gz" 2>/dev/null |
    sed -n '/^NAME$/{n;s/^ *//p;q}')
[ -n "$name" ] && grep -qaF -- "$name" "$usr/bin/dravo" ||
    fail "the installed dravo does not hold its manual ('$name')"
for page in dravo dravo-cli; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
done

# The completion as bash runs it on Tab.
complete_words() { # words of the line, the last one being completed
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _dravo_cli dravo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
if [ -f /usr/share/bash-completion/bash_completion ]; then
    # shellcheck disable=SC1091
    source /usr/share/bash-completion/bash_completion
    # shellcheck disable=SC1091
    source "$share/bash-completion/completions/dravo-cli"
    PATH="$usr/bin:$PATH"
    got=$(complete_words dravo-cli import-d)
    [ "$got" = "import-dbase " ] || fail "completion of 'import-d' gave '$got'"
    got=$(complete_words dravo-cli --verbose ded)
    [ "$got" = "dedupe " ] || fail "completion after --verbose gave '$got'"
    got=$(complete_words dravo-cli report list rep --target "")
    [ "$got" = "browser editor printer " ] || fail "completion of --target gave '$got'"
    got=$(complete_words dravo-cli search list '*x*' --)
    [ "$got" = "--count --debug --field --fields --format --invert --lower --no-header --tagged --verbose --where " ] ||
        fail "completion of search options gave '$got'"
    got=$(complete_words dravo-cli cards list --format "")
    [ "$got" = "csv json raw table tsv " ] || fail "completion of --format gave '$got'"
    # the captions of the file on the line
    printf 'Name,City,Zip Code\nA,B,1\n' >"$stage/in.csv"
    "$usr/bin/dravo-cli" import-csv "$stage/in.csv" "$stage/Places" >/dev/null
    got=$(complete_words dravo-cli count "$stage/Places" --by C)
    [ "$got" = "City " ] || fail "completion of --by gave '$got'"
    got=$(complete_words dravo-cli cards "$stage/Places" --fields Name,)
    [ "$got" = "Name,City Name,Name Name,Zip Code " ] || fail "completion of a --fields list gave '$got'"
    got=$(complete_words dravo-cli search "$stage/Places" '*' --where Z)
    [ "$got" = "Zip Code= " ] || fail "completion of --where gave '$got'"
else
    echo "staged install: no bash-completion here, completion not checked"
fi
echo "staged install: ok"
