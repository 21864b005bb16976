#!/usr/bin/env bash
# make install and make uninstall:
#   packaging/install.sh install|uninstall BUILD PREFIX [DESTDIR]
# install puts under PREFIX (inside DESTDIR when given) what the Debian
# package installs, stripped as there; uninstall removes those files again,
# and the program's own folders once they are empty. Into a live prefix (no
# DESTDIR) both refresh the icon theme's and the desktop entries' caches, as
# the package's triggers do; a staged tree is left for its packager.
set -euo pipefail
action=$1 build=$2 prefix=$3 destdir=${4:-}

refresh_caches() {
  local icons=$prefix/share/icons/hicolor applications=$prefix/share/applications
  if [ -d "$icons" ]; then
    # The folder's new time tells the toolkits to read it again; a cache
    # there would still be believed, so it is rebuilt.
    touch "$icons"
    if [ -f "$icons/icon-theme.cache" ] || [ -f "$icons/index.theme" ]; then
      if command -v gtk-update-icon-cache > /dev/null; then
        gtk-update-icon-cache -q -t -f "$icons"
      else
        rm -f "$icons/icon-theme.cache"
      fi
    fi
  fi
  # Which programs open which file types (here SQLite files).
  if [ -d "$applications" ] && command -v update-desktop-database > /dev/null; then
    update-desktop-database -q "$applications"
  fi
}

case $action in
install)
  DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" --strip
  ;;
uninstall)
  # The files are those an install would put there now.
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" > /dev/null
  while IFS= read -r -d '' file; do
    rm -fv "$destdir${file#.}"
  done < <(cd "$stage" && find . ! -type d -print0)
  while IFS= read -r -d '' folder; do
    rmdir --ignore-fail-on-non-empty "$destdir${folder#.}" 2> /dev/null || true
  done < <(cd "$stage" && find . -depth -type d -name orderquery -print0)
  ;;
*)
  echo "usage: $0 install|uninstall BUILD PREFIX [DESTDIR]" >&2
  exit 2
  ;;
esac
[ -n "$destdir" ] || refresh_caches
