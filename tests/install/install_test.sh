#!/usr/bin/env bash
# Installs the build into a DESTDIR with the /usr layout a package has, checks the tree, then runs
# the installed programs' cases (install_tests: from an empty directory with an empty HOME, they
# must need nothing from the source or build tree).
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
cases=$(realpath "$4")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
destdir=$tmp/root
prefix=$destdir/usr
DESTDIR=$destdir cmake --install "$build" --prefix /usr >"$tmp/install.log"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for path in bin/zentra bin/vantorex share/man/man1/zentra.1.gz share/man/man1/vantorex.1.gz \
  share/bash-completion/completions/zentra share/bash-completion/completions/vantorex \
  share/doc/zentra/LICENSE share/doc/zentra/README.md share/doc/zentra/copyright \
  share/doc/zentra/changelog.gz; do
  [[ -f $prefix/$path ]] || fail "not installed: $path"
done
for program in zentra vantorex; do
  [[ -x $prefix/bin/$program ]] || fail "not executable: bin/$program"
done
diff -r "$source_dir/share" "$prefix/share/zentra" >/dev/null || fail "share/zentra differs from share/"
for page in zentra vantorex; do
  # The page's heading names the version being installed.
  gzip -dc "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"zentra $version\"" ||
    fail "$page.1.gz: no heading for zentra $version"
done
gzip -dc "$prefix/share/doc/zentra/changelog.gz" | head -1 | grep -qF "zentra ($version)" ||
  fail "changelog.gz: no entry for $version"

# Nothing is installed outside the prefix.
[[ $(ls -A "$destdir") == usr ]] || fail "installed outside /usr: $(ls -A "$destdir")"

ZENTRA_INSTALLED_ROOT=$destdir "$cases" --gtest_brief=1 || fail "the installed programs' cases"

[[ $failures -eq 0 ]] || exit 1
echo "installed tree and programs: ok"
