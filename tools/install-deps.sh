#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, only
# those that are missing. Not run as root, it uses sudo where there is one;
# without it, it says what to run as root.
#   --with-postgres   also the PostgreSQL server the tests start
#   --with-packaging  also what makes and checks the Debian package
#   --with-fuzz       also clang and its libFuzzer (make fuzz)
set -euo pipefail

packages=(
  build-essential cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libqt6sql6-sqlite
  libsqlite3-dev libpq-dev sqlite3 libgoogle-perftools-dev
  fonts-noto-cjk qt6-translations-l10n
  xvfb xauth imagemagick xdotool
  librsvg2-bin
)
for option in "$@"; do
  case $option in
  --with-postgres) packages+=(postgresql pgbouncer) ;;
  --with-packaging) packages+=(dpkg-dev file binutils lintian devscripts desktop-file-utils appstream sqlite3) ;;
  --with-fuzz) packages+=(clang libclang-rt-dev) ;;
  *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo > /dev/null; then
    sudo="sudo"
  else
    echo "install-deps.sh: missing packages: ${missing[*]}" >&2
    echo "There is no sudo here: install them as root, for example with" >&2
    echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
    exit 1
  fi
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
