#!/usr/bin/env bash
# Builds the Debian package from the build folder into a temporary folder, runs lintian on it
# and checks that it holds the programs, the man pages, the completions, the share files and
# the licence.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
for tool in lintian dpkg-shlibdeps dpkg-deb; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (tools/setup.sh installs it)"
    exit 77
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log") || {
  cat "$tmp/cpack.log" >&2
  exit 1
}
debs=("$tmp"/zentra_*.deb)
[[ -f ${debs[0]} ]] || {
  echo "FAIL: no zentra_*.deb in the cpack output" >&2
  exit 1
}
deb=${debs[0]}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

dpkg-deb -c "$deb" >"$tmp/contents"
expected=(./usr/bin/zentra ./usr/bin/vantorex
  ./usr/share/man/man1/zentra.1.gz ./usr/share/man/man1/vantorex.1.gz
  ./usr/share/bash-completion/completions/zentra ./usr/share/bash-completion/completions/vantorex
  ./usr/share/doc/zentra/copyright ./usr/share/doc/zentra/LICENSE ./usr/share/doc/zentra/README.md
  ./usr/share/doc/zentra/changelog.gz)
while IFS= read -r file; do
  expected+=("./usr/share/zentra/${file#./}")
done < <(cd "$source_dir/share" && find . -type f | sort)
for path in "${expected[@]}"; do
  grep -q -- " $path\$" "$tmp/contents" || fail "not in the package: $path"
done
# Owner root, directories and programs 0755, other files 0644.
while read -r mode owner _ _ _ path _; do
  [[ $owner == root/root ]] || fail "$path belongs to $owner"
  case $mode in
    d*) [[ $mode == drwxr-xr-x ]] || fail "$path has $mode" ;;
    -*) case $path in
          ./usr/bin/*) [[ $mode == -rwxr-xr-x ]] || fail "$path has $mode" ;;
          *) [[ $mode == -rw-r--r-- ]] || fail "$path has $mode" ;;
        esac ;;
  esac
done <"$tmp/contents"
dpkg-deb -f "$deb" Depends | grep -q console-data || fail "Depends lacks console-data"

[[ $failures -eq 0 ]] || exit 1
echo "package $(basename "$deb"): ok"
