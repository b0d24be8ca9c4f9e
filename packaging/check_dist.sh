#!/usr/bin/env bash
# Checks a release that make_dist.sh wrote into OUT, as a sysop would meet it:
#   check_dist.sh archives OUT VERSION   each archive: one folder with what it must hold, a short
#                                        enough FILE_ID.DIZ, programs linked statically that start
#                                        and print the version (the ARM ones under qemu)
#   check_dist.sh packages OUT VERSION   each .deb: its fields and file list, its programs
#                                        extracted and started, lintian
#   check_dist.sh sums OUT VERSION       SHA256SUMS names every file and verifies
# Every failure is one line on standard error; the status is 1 after the first check that fails.
set -euo pipefail

what=$1
out=$(cd "$2" && pwd)
version=$3
targets=(${DUSTMARROW_DIST_TARGETS:-linux-x86_64 linux-arm64 linux-armhf})
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

emulator() {
  case $1 in
    linux-x86_64 | amd64) echo "" ;;
    linux-arm64 | arm64) echo "qemu-aarch64" ;;
    linux-armhf | armhf) echo "qemu-arm" ;;
  esac
}
elf_machine() {
  case $1 in
    linux-x86_64 | amd64) echo "x86-64" ;;
    linux-arm64 | arm64) echo "ARM aarch64" ;;
    linux-armhf | armhf) echo "ARM, EABI5" ;;
  esac
}

# The programs of a release: the one list of them, packaging/programs.
programs() {
  grep -v -e '^#' -e '^$' "$(dirname "$0")/programs"
}

# A program of the release: statically linked for its machine, and it answers --version.
check_program() {
  local path=$1 target=$2 name
  name=$(basename "$path")
  local described
  described=$(file -b "$path")
  [[ $described == *"$(elf_machine "$target")"* ]] || fail "$path: not for $target: $described"
  [[ $described == *"statically linked"* ]] || fail "$path: not statically linked: $described"
  local needed
  needed=$(readelf -d "$path" 2>/dev/null | grep NEEDED || true)
  [ -z "$needed" ] || fail "$path: needs shared libraries: $(tr -s ' ' <<<"$needed")"
  local answer
  # Run outside any game directory: --version must not need one.
  answer=$(cd "$scratch" && $(emulator "$target") "$path" --version </dev/null 2>&1) ||
    fail "$path --version ended with $?: $answer"
  [[ $answer == *" $version" ]] || fail "$path --version said '$answer', not $version"
}

check_archives() {
  for target in "${targets[@]}"; do
    local archive="$out/dustmarrow-$version-$target.tar.gz"
    local top="dustmarrow-$version-$target"
    [ -f "$archive" ] || { fail "no $archive"; continue; }
    local tops
    tops=$(tar -tzf "$archive" | cut -d/ -f1 | sort -u)
    [ "$tops" = "$top" ] || fail "$archive: not one folder $top: $tops"
    rm -rf "$scratch/unpacked" && mkdir -p "$scratch/unpacked"
    tar -xzf "$archive" -C "$scratch/unpacked"
    local root="$scratch/unpacked/$top"
    for file in guns.dat DUSTM.TXT OPEN1.ANS OPEN1.ASC README.md CHANGELOG.md FILE_ID.DIZ \
      install-xtrn.ini man/dustmarrow.6 man/dustmaint.6 man/dustguns.6 man/dustadmin.1 \
      examples/synchronet-door.sh examples/dustmaint.service examples/dustmaint.timer; do
      [ -s "$root/$file" ] || fail "$archive: no $file"
    done
    for program in $(programs); do
      [ -x "$root/bin/$program" ] || { fail "$archive: no bin/$program"; continue; }
      check_program "$root/bin/$program" "$target"
    done
    local extra
    extra=$(comm -13 <(programs | sort) <(ls "$root/bin" | sort))
    [ -z "$extra" ] || fail "$archive: bin/ holds what no release has: $extra"
    # File areas show at most ten lines of 45 characters.
    local lines
    lines=$(wc -l <"$root/FILE_ID.DIZ")
    [ "$lines" -le 10 ] || fail "$archive: FILE_ID.DIZ has $lines lines"
    if awk '{ sub(/\r$/, ""); if (length($0) > 45) exit 1 }' "$root/FILE_ID.DIZ"; then :; else
      fail "$archive: FILE_ID.DIZ has a line over 45 characters"
    fi
    grep -q "$version" "$root/FILE_ID.DIZ" || fail "$archive: FILE_ID.DIZ names no $version"
    grep -q '^\[prog:' "$root/install-xtrn.ini" || fail "$archive: install-xtrn.ini has no door"
    grep -q '^\[event:' "$root/install-xtrn.ini" || fail "$archive: install-xtrn.ini has no event"
    for page in "$root"/man/*; do
      head -1 "$page" | grep -q "\"Dustmarrow $version\"" ||
        fail "$page: its heading names another version: $(head -1 "$page")"
    done
    # No licence has been chosen: the release must not pretend otherwise.
    local licences
    licences=$(find "$root" -iname 'LICEN[CS]E*' -o -iname 'COPYING*')
    [ -z "$licences" ] || fail "$archive: holds a licence file: $licences"
  done
  [ -f "$out/dustmarrow-$version-source.tar.gz" ] || fail "no source archive"
  if [ -f "$out/dustmarrow-$version-source.tar.gz" ]; then
    tar -tzf "$out/dustmarrow-$version-source.tar.gz" >"$scratch/source-list"
    grep -qx "dustmarrow-$version/CMakeLists.txt" "$scratch/source-list" ||
      fail "the source archive has no dustmarrow-$version/CMakeLists.txt"
  fi
}

check_packages() {
  for target in "${targets[@]}"; do
    local arch
    case $target in
      linux-x86_64) arch=amd64 ;;
      linux-arm64) arch=arm64 ;;
      linux-armhf) arch=armhf ;;
    esac
    local deb="$out/dustmarrow_${version}_$arch.deb"
    [ -f "$deb" ] || { fail "no $deb"; continue; }
    [ "$(dpkg-deb -f "$deb" Package)" = dustmarrow ] || fail "$deb: not the package dustmarrow"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: not version $version"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb: not for $arch"
    local listed
    listed=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
    for path in /usr/share/games/dustmarrow/guns.dat /usr/share/games/dustmarrow/DUSTM.TXT \
      /usr/share/games/dustmarrow/OPEN1.ANS /usr/share/games/dustmarrow/OPEN1.ASC \
      /usr/share/man/man6/dustmarrow.6.gz /usr/share/man/man6/dustmaint.6.gz \
      /usr/share/man/man6/dustguns.6.gz /usr/share/man/man1/dustadmin.1.gz \
      /usr/share/doc/dustmarrow/README.md /usr/share/doc/dustmarrow/changelog.gz \
      /usr/share/doc/dustmarrow/examples/synchronet-door.sh \
      /usr/lib/systemd/system/dustmaint.service /usr/lib/systemd/system/dustmaint.timer; do
      grep -qx "$path" <<<"$listed" || fail "$deb: no $path"
    done
    for program in $(programs); do
      grep -qx "/usr/games/$program" <<<"$listed" || fail "$deb: no /usr/games/$program"
    done
    # Nothing outside the package's own places: no game directory, no /etc, nothing enabled.
    local stray
    stray=$(grep -v -E '^/(usr/games|usr/share/(games/dustmarrow|man|doc/dustmarrow|lintian/overrides)|usr/lib/systemd/system)(/|$)|^/$|^/usr/?$|^/usr/(share|lib)/?$|^/usr/share/(doc|games|lintian)/?$|^/usr/lib/systemd/?$' <<<"$listed" || true)
    [ -z "$stray" ] || fail "$deb: files outside the package's places: $stray"
    dpkg-deb --ctrl-tarfile "$deb" | tar -t >"$scratch/control-list"
    if grep -qE '^\./(postinst|preinst|postrm|prerm)$' "$scratch/control-list"; then
      fail "$deb: has a maintainer script"
    fi
    rm -rf "$scratch/deb" && dpkg-deb -x "$deb" "$scratch/deb"
    for program in $(programs); do
      [ -x "$scratch/deb/usr/games/$program" ] && check_program "$scratch/deb/usr/games/$program" "$arch"
    done
    # lintian: every error or warning it still has is a failure; the overrides explain the rest.
    local report
    report=$(lintian --no-tag-display-limit "$deb" 2>&1 || true)
    if grep -E '^[EW]: ' <<<"$report"; then fail "$deb: lintian: see above"; fi
  done
}

check_sums() {
  [ -f "$out/SHA256SUMS" ] || { fail "no SHA256SUMS"; return; }
  (cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
  for file in "$out"/dustmarrow-*.tar.gz "$out"/dustmarrow_*.deb; do
    grep -q " $(basename "$file")\$" "$out/SHA256SUMS" || fail "SHA256SUMS lacks $(basename "$file")"
  done
}

case $what in
  archives) check_archives ;;
  packages) check_packages ;;
  sums) check_sums ;;
  *)
    echo "usage: check_dist.sh archives|packages|sums OUT VERSION" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "$what: every check passed"
