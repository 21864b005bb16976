#!/usr/bin/env bash
# Checks of the Debian package and of the program as installed from it:
#   check.sh build BUILD VERSION        makes the package, unpacks it into BUILD/package-root
#   check.sh lintian|hardening|licence|desktop|metainfo|command-line|install BUILD VERSION
#   check.sh smoke BUILD VERSION PLUGINS
# The last runs the unpacked program on Qt's offscreen platform with the smoke
# plugin in PLUGINS: its default database is made from the installed script,
# the default query shows its rows, and a second start keeps the user's file.
# ORDERQUERY_SOURCE names the source folder (LICENSE, packaging/install.sh).
set -euo pipefail
check=$1 build=$(cd "$2" && pwd) version=$3
source=${ORDERQUERY_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
deb=$build/orderquery_${version}_amd64.deb
root=$build/package-root
program=$root/usr/bin/orderquery

fail() { echo "FAIL: $*" >&2; exit 1; }

case $check in
build)
  rm -f "$deb"
  (cd "$build" && cpack -G DEB)
  [ -f "$deb" ] || fail "no $deb"
  rm -rf "$root"
  dpkg-deb -x "$deb" "$root"
  for f in usr/bin/orderquery usr/share/applications/orderquery.desktop usr/share/man/man1/orderquery.1.gz \
           usr/share/icons/hicolor/scalable/apps/orderquery.svg usr/share/icons/hicolor/16x16/apps/orderquery.png \
           usr/share/icons/hicolor/256x256/apps/orderquery.png usr/share/orderquery/order.sql \
           usr/share/doc/orderquery/copyright usr/share/doc/orderquery/changelog.gz; do
    [ -f "$root/$f" ] || fail "the package has no /$f"
  done
  ls "$root"/usr/share/metainfo/*.metainfo.xml > /dev/null || fail "the package has no metainfo"
  dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks Qt: $(dpkg-deb -f "$deb" Depends)"
  ;;
lintian)
  # Not even an informational tag; the one false alarm is overridden in the package.
  lintian --fail-on error,warning,info "$deb"
  ;;
hardening)
  # Debian 12's hardening=+all has no control-flow protection. Fortify has
  # nothing to check at run time here (every size is known when compiled; see
  # the package's lintian override), so hardening-check finds no __*_chk:
  # that the program was compiled with it is read from the build instead.
  hardening-check --nocfprotection --nofortify "$program"
  unhardened=$(grep '"command"' "$build/compile_commands.json" | grep -E '/(app|ui|data|sql)/[^ ]*\.cpp' |
               grep -v -- '-D_FORTIFY_SOURCE=2.*-fstack-protector-strong' || true)
  [ -z "$unhardened" ] || fail "compiled without Debian's flags: $unhardened"
  ! readelf -S "$program" | grep -q '\.comment' || fail "the program keeps its .comment section"
  ;;
licence)
  copyright=$root/usr/share/doc/orderquery/copyright
  [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not machine-readable"
  grep -qx 'Files: \*' "$copyright" && grep -qx 'License: Expat' "$copyright" &&
    grep -qx 'Copyright: 2026 orderquery developers' "$copyright" || fail "the copyright file names no licence for the files"
  # The licence's text in the stanza, as LICENSE has it.
  awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$copyright" |
    sed -e 's/^ //' -e 's/^\.$//' > "$build/package-licence.txt"
  sed -n '/^Permission/,$p' "$source/LICENSE" | diff - "$build/package-licence.txt" || fail "the copyright file's licence is not LICENSE's"
  grep -q 'Copyright (c) 2026 orderquery developers' "$source/LICENSE" || fail "LICENSE names no copyright holder"
  grep -q '<project_license>MIT</project_license>' "$root"/usr/share/metainfo/*.metainfo.xml || fail "the metainfo names no licence"
  ;;
desktop)
  desktop-file-validate "$root/usr/share/applications/orderquery.desktop"
  ;;
metainfo)
  appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml
  ! grep -qE 'https?://[^"<]*example' "$root"/usr/share/metainfo/*.metainfo.xml "$root/usr/share/applications/orderquery.desktop" ||
    fail "an address that is only an example"
  [ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a home page the project does not have"
  ;;
command-line)
  home=$(mktemp -d /tmp/orderquery-home.XXXXXX)
  trap 'rm -rf "$home"' EXIT
  export HOME=$home
  unset XDG_DATA_HOME
  out=$("$program" --version)
  [ "$out" = "orderquery $version" ] || fail "--version printed '$out'"
  usage='用法：orderquery [選項] [--] [資料庫]'
  [ "$("$program" --help | head -n 1)" = "$usage" ] || fail "--help printed no usage"
  # The man page's synopsis is the same line.
  synopsis=$(zcat "$root/usr/share/man/man1/orderquery.1.gz" | MANWIDTH=200 man -l - 2> /dev/null | sed -n '/^SYNOPSIS/{n;p;q}' | sed 's/^ *//')
  [ "用法：$synopsis" = "$usage" ] || fail "the man page's synopsis is '$synopsis'"
  # Installed, the default database lies in the user's data folder; asking makes nothing.
  "$program" --help | grep -qxF "未指定時開啟 $home/.local/share/orderquery/ORDER.db" ||
    fail "--help does not name the user's database"
  [ -z "$(ls -A "$home")" ] || fail "--help left files in the home folder"
  status=0
  out=$("$program" --no-such-option 2> "$build/package-usage.txt") || status=$?
  [ "$status" -eq 2 ] || fail "an unknown option ended with status $status"
  [ -z "$out" ] || fail "an unknown option printed to stdout: $out"
  grep -qxF "$usage" "$build/package-usage.txt" || fail "an unknown option printed no usage on stderr"
  ;;
smoke)
  plugins=$4
  [ -f "$plugins/generic/liborderquery_smoke.so" ] || fail "no smoke plugin in $plugins"
  home=$(mktemp -d /tmp/orderquery-home.XXXXXX)
  trap 'rm -rf "$home"' EXIT
  database=$home/data/orderquery/ORDER.db
  # The program's own output, its window driven by the smoke plugin; Qt's
  # platform given as Qt's option on its command line.
  shown_rows() {
    env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \
        HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
        QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=orderquerysmoke \
        timeout 60 "$program" -platform offscreen | sed -n 's/^rows: //p'
  }
  script_rows=$(grep -c '^INSERT INTO 訂單 ' "$root/usr/share/orderquery/order.sql")
  [ "$script_rows" -gt 0 ] || fail "the installed script has no orders"

  rows=$(shown_rows) || fail "the program ended with status $?"
  [ -f "$database" ] || fail "no $database was made"
  [ "$rows" = "$script_rows" ] || fail "the window showed '$rows' rows, the script has $script_rows"

  sqlite3 "$database" "INSERT INTO 訂單 (客戶編號, 產品編號, 訂購日期, 數量, 單價)
                       SELECT 客戶編號, 產品編號, 訂購日期, 數量, 單價 FROM 訂單 LIMIT 1"
  rows=$(shown_rows) || fail "the program ended with status $?"
  [ "$rows" = "$((script_rows + 1))" ] || fail "after a row was added the window showed '$rows' rows: the file was made anew"
  ;;
install)
  # make install puts there what the package installs, byte for byte, and
  # make uninstall takes it away again.
  stage=$(mktemp -d /tmp/orderquery-stage.XXXXXX)
  trap 'rm -rf "$stage"' EXIT
  "$source/packaging/install.sh" install "$build" /usr "$stage/root" > /dev/null
  diff -r "$root" "$stage/root" || fail "make install differs from the package"
  "$source/packaging/install.sh" uninstall "$build" /usr "$stage/root" > /dev/null
  left=$(find "$stage/root" ! -type d)
  [ -z "$left" ] || fail "make uninstall left $left"
  [ ! -e "$stage/root/usr/share/orderquery" ] || fail "make uninstall left the program's folder"
  # Into a live prefix the desktop's caches are refreshed, both ways.
  prefix=$stage/prefix
  "$source/packaging/install.sh" install "$build" "$prefix" > /dev/null
  grep -q 'application/vnd.sqlite3=.*orderquery.desktop' "$prefix/share/applications/mimeinfo.cache" ||
    fail "make install did not refresh the desktop entries' cache"
  "$source/packaging/install.sh" uninstall "$build" "$prefix" > /dev/null
  ! grep -q 'orderquery.desktop' "$prefix/share/applications/mimeinfo.cache" ||
    fail "make uninstall left the program in the desktop entries' cache"
  ;;
*)
  fail "unknown check $check"
  ;;
esac
echo "ok: $check"
