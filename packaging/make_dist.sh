#!/usr/bin/env bash
# Makes a release in OUT: for every target, its build (static, from its preset) and its tests (the
# ARM ones under qemu), its results held against the x86-64 build's, then
#   dustmarrow-VERSION-TARGET.tar.gz   the programs, the default data, the guide, the manual pages,
#                                      the examples, FILE_ID.DIZ and install-xtrn.ini
#   dustmarrow_VERSION_ARCH.deb        the Debian package
# and beside them dustmarrow-VERSION-source.tar.gz and SHA256SUMS.
#
#   make_dist.sh SOURCE_DIR OUT_DIR VERSION
#
# DUSTMARROW_DIST_TARGETS (blank-separated) builds fewer targets, as a quick try does;
# DUSTMARROW_MAINTAINER names the packages' maintainer.
# The programs that go into a release are those of packaging/programs, as cmake --install puts
# them in bin/; the manual pages, the data and the guide are what it installs.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
out=$2
version=$3
targets=(${DUSTMARROW_DIST_TARGETS:-linux-x86_64 linux-arm64 linux-armhf})

mapfile -t programs < <(grep -v -e '^#' -e '^$' "$source_dir/packaging/programs")

mkdir -p "$out"
out=$(cd "$out" && pwd)
work="$out/.work"
rm -rf "$work" "$out"/dustmarrow[-_]* "$out/SHA256SUMS"
mkdir -p "$work"

# Every archive and package names the time of the commit it was made from, not the time it was
# made: the same commit gives the same bytes.
epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH=$epoch
# The packages' maintainer: DUSTMARROW_MAINTAINER ("Name <address>"), else the author of the commit.
maintainer=${DUSTMARROW_MAINTAINER:-$(git -C "$source_dir" log -1 --format='%an <%ae>')}

deb_arch() {
  case $1 in
    linux-x86_64) echo amd64 ;;
    linux-arm64) echo arm64 ;;
    linux-armhf) echo armhf ;;
  esac
}
strip_tool() {
  case $1 in
    linux-x86_64) echo strip ;;
    linux-arm64) echo aarch64-linux-gnu-strip ;;
    linux-armhf) echo arm-linux-gnueabihf-strip ;;
  esac
}

# tar of one directory, the same bytes for the same files.
pack() {
  local parent=$1 top=$2 archive=$3
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
    --format=gnu -C "$parent" -cf - "$top" | gzip -9n >"$archive"
}

cd "$source_dir"
for target in "${targets[@]}"; do
  echo "== $target: build and tests"
  cmake --preset "$target"
  cmake --build --preset "$target"
  ctest --preset "$target"
done

# The same results on every machine, against the x86-64 build when there is one.
if [ -f build-x86_64/CMakeCache.txt ]; then
  for target in "${targets[@]}"; do
    [ "$target" = linux-x86_64 ] && continue
    echo "== $target: the same results as x86-64"
    python3 tests/cross/compare_machines.py build-x86_64 "build-${target#linux-}"
  done
fi

for target in "${targets[@]}"; do
  build="build-${target#linux-}"
  arch=$(deb_arch "$target")
  strip=$(strip_tool "$target")
  installed="$work/$target-install"
  echo "== $target: archive and package"
  DESTDIR="$installed" cmake --install "$build" --prefix /usr >/dev/null

  # The archive: one folder that is a game directory, the programs in bin/.
  top="dustmarrow-$version-$target"
  stage="$work/$target-archive/$top"
  mkdir -p "$stage/bin" "$stage/man"
  for program in "${programs[@]}"; do
    "$strip" -o "$stage/bin/$program" "$installed/usr/bin/$program"
  done
  cp "$installed"/usr/share/dustmarrow/* "$stage/"
  cp README.md CHANGELOG.md "$stage/"
  cp -r docs "$stage/docs"
  cp man/*.[1-8] "$stage/man/"
  cp -r examples "$stage/examples"
  rm -f "$stage/examples/.gitattributes" "$stage/docs/.gitattributes"
  cp packaging/install-xtrn.ini "$stage/"
  # File areas show FILE_ID.DIZ as DOS text.
  sed -e "s/@VERSION@/$version/" -e "s/@TARGET@/$target/" -e 's/$/\r/' \
    packaging/FILE_ID.DIZ.in >"$stage/FILE_ID.DIZ"
  chmod -R u=rwX,go=rX "$stage"
  pack "$work/$target-archive" "$top" "$out/$top.tar.gz"

  # The Debian package: games in /usr/games, their data in /usr/share/games.
  deb="$work/$target-deb"
  mkdir -p "$deb/DEBIAN" "$deb/usr/games" "$deb/usr/share/games" "$deb/usr/lib/systemd/system" \
    "$deb/usr/share/lintian/overrides"
  for program in "${programs[@]}"; do
    "$strip" --remove-section=.comment --remove-section=.note -o "$deb/usr/games/$program" \
      "$installed/usr/bin/$program"
  done
  cp -r "$installed/usr/share/dustmarrow" "$deb/usr/share/games/dustmarrow"
  cp -r "$installed/usr/share/man" "$installed/usr/share/doc" "$deb/usr/share/"
  # The pages and the guide were filled in for programs in /usr/bin and data in /usr/share.
  find "$deb/usr/share/man" "$deb/usr/share/doc/dustmarrow/README.md" -type f -exec sed -i \
    -e 's|/usr/share/dustmarrow|/usr/share/games/dustmarrow|g' \
    -e 's|/usr/bin/dust|/usr/games/dust|g' {} +
  find "$deb/usr/share/man" -type f -exec gzip -9n {} +
  {
    echo "dustmarrow ($version) unstable; urgency=medium"
    echo
    echo "  * Release $version: see /usr/share/doc/dustmarrow/CHANGELOG.md."
    echo
    echo " -- $maintainer  $(date -R -u -d "@$epoch")"
  } | gzip -9n >"$deb/usr/share/doc/dustmarrow/changelog.gz"
  cp CHANGELOG.md "$deb/usr/share/doc/dustmarrow/"
  cp packaging/debian/dustmaint.service packaging/debian/dustmaint.timer \
    "$deb/usr/lib/systemd/system/"
  cp packaging/debian/lintian-overrides "$deb/usr/share/lintian/overrides/dustmarrow"
  find "$deb" -type d -exec chmod 755 {} +
  find "$deb/usr" -type f -exec chmod 644 {} +
  chmod 755 "$deb"/usr/games/*
  (cd "$deb" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
  chmod 644 "$deb/DEBIAN/md5sums"
  size=$(du -sk --apparent-size "$deb/usr" | cut -f1)
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
    -e "s|@MAINTAINER@|$maintainer|" \
    packaging/debian/control.in >"$deb/DEBIAN/control"
  find "$deb" -exec touch -h -d "@$epoch" {} +
  dpkg-deb --root-owner-group -Zxz --build "$deb" "$out/dustmarrow_${version}_${arch}.deb" >/dev/null
done

echo "== source"
if ! git diff --quiet HEAD 2>/dev/null; then
  echo "make_dist: the source archive is of the last commit; changes not committed are not in it" >&2
fi
git archive --format=tar --prefix="dustmarrow-$version/" HEAD | gzip -9n \
  >"$out/dustmarrow-$version-source.tar.gz"

rm -rf "$work"
(cd "$out" && sha256sum dustmarrow-*.tar.gz dustmarrow_*.deb >SHA256SUMS)
echo "== $out:"
(cd "$out" && ls -l)
