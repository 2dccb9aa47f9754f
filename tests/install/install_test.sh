#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed programs from an empty
# directory with an empty HOME: they must need nothing from the source or build tree.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"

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

mkdir "$tmp/empty" "$tmp/home"
cd "$tmp/empty"
run() {
  env -i HOME="$tmp/home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
# Each case: a description, the command, a text its standard output must hold.
check() {
  local what=$1 expected=$2
  shift 2
  local output
  if ! output=$(run "$@" 2>"$tmp/stderr"); then
    fail "$what: exit status not 0: $(cat "$tmp/stderr")"
  elif [[ $output != *"$expected"* ]]; then
    fail "$what: no \"$expected\" in: $output"
  fi
}
check "zentra --version" "zentra $version" "$prefix/bin/zentra" --version
check "zentra show" "TWOWAY" "$prefix/bin/zentra" show "$prefix/share/zentra/XFILES/TWOWAY.MOD"
check "vantorex three-way order 3" "mH" "$prefix/bin/vantorex" design --ways 3 --order 3 \
  --lower 300 --higher 3000 --impedance 8,8,8 --parts
[[ -z $(ls -A "$tmp/empty") ]] || fail "the programs left files in the current directory"

[[ $failures -eq 0 ]] || exit 1
echo "installed tree and programs: ok"
