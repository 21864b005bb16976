#!/usr/bin/env bash
# Checks of the Debian package and of the program as installed from it:
#   check.sh build BUILD VERSION        makes the package, unpacks it into BUILD/package-root
#   check.sh lintian|desktop|metainfo|command-line BUILD VERSION
#   check.sh smoke BUILD VERSION PLUGINS
# The last runs the unpacked program on Qt's offscreen platform with the smoke
# plugin in PLUGINS: its default database is made from the installed script,
# the default query shows its rows, and a second start keeps the user's file.
set -euo pipefail
check=$1 build=$(cd "$2" && pwd) version=$3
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
  lintian --fail-on error "$deb"
  ;;
desktop)
  desktop-file-validate "$root/usr/share/applications/orderquery.desktop"
  ;;
metainfo)
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
  ;;
command-line)
  out=$("$program" --version)
  [ "$out" = "orderquery $version" ] || fail "--version printed '$out'"
  usage='用法：orderquery [選項] [--] [資料庫]'
  [ "$("$program" --help | head -n 1)" = "$usage" ] || fail "--help printed no usage"
  # The man page's synopsis is the same line.
  synopsis=$(zcat "$root/usr/share/man/man1/orderquery.1.gz" | MANWIDTH=200 man -l - 2> /dev/null | sed -n '/^SYNOPSIS/{n;p;q}' | sed 's/^ *//')
  [ "用法：$synopsis" = "$usage" ] || fail "the man page's synopsis is '$synopsis'"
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
  # The program's own output, its window driven by the smoke plugin.
  shown_rows() {
    env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
        QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=orderquerysmoke \
        timeout 60 "$program" | sed -n 's/^rows: //p'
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
*)
  fail "unknown check $check"
  ;;
esac
echo "ok: $check"
