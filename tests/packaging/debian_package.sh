#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it without installing it
# on this machine: its dependencies (found by dpkg-shlibdeps, and the listed
# ones), its files, lintian's verdict where lintian is installed, and the
# programs unpacked into a throw-away root running from there.
#   debian_package.sh BUILD_DIR WORK_DIR
set -u
build=$1
work=$2
fail() {
    echo "debian package: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work" || fail "no work folder"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB failed"
}
debs=("$work"/dravo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one dravo_*.deb in $work"
deb=${debs[0]}
echo "debian package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for need in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins \
    fonts-dejavu-core xdg-utils shared-mime-info desktop-file-utils; do
    grep -qxF "$need" <<<"$names" || fail "Depends lacks $need"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in ./usr/bin/dravo ./usr/bin/dravo-cli ./usr/share/applications/dravo.desktop \
    ./usr/share/mime/packages/dravo.xml ./usr/share/metainfo/org.dravo.dravo.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/dravo.png ./usr/share/man/man1/dravo.1.gz \
    ./usr/share/man/man1/dravo-cli.1.gz ./usr/share/bash-completion/completions/dravo-cli \
    ./usr/share/doc/dravo/copyright; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
# The desktop's caches are made on the user's machine by the triggers.
if grep -E '^\./usr/share/mime/(mime\.cache|text/)' <<<"$contents"; then
    fail "the package carries a compiled MIME database"
fi

if command -v lintian >/dev/null; then
    # Run as root here: lintian refuses that unless told.
    lintian --allow-root --fail-on error "$deb" || fail "lintian found errors"
else
    echo "debian package: lintian not installed, not run"
fi

# What apt would do with it on this system, without doing it.
if apt-cache policy libqt6core6 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    apt-get -s -q install "$deb" >"$work/apt.log" 2>&1 || {
        cat "$work/apt.log" >&2
        fail "apt-get cannot install the package here"
    }
    grep -q '^Inst dravo ' "$work/apt.log" || fail "apt-get would not install dravo: $(cat "$work/apt.log")"
else
    echo "debian package: no package lists here, apt-get not asked"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "cannot unpack"
"$root/usr/bin/dravo-cli" help >/dev/null || fail "the packaged dravo-cli does not run"
"$root/usr/bin/dravo" --version | grep -q '^dravo ' || fail "the packaged dravo does not run"
echo "debian package: ok"
