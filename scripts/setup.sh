#!/usr/bin/env bash
# Installs every Debian package the project builds, tests, benchmarks and fuzzes with (the
# browser build's own tool chain is installed by scripts/web.sh, through scripts/web/setup.sh).
# Installs only what is missing, so a machine that has everything is left untouched.
set -euo pipefail

PACKAGES=(
  cmake g++ make ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev
  libsdl2-dev libglew-dev libimgui-dev libstb-dev
  libglm-dev nlohmann-json3-dev libpugixml-dev
  zlib1g-dev libssl-dev libgmp-dev libsqlite3-dev libcli11-dev
  xvfb xauth libgl1-mesa-dri libgl-dev fonts-dejavu-core
  clang libclang-rt-14-dev clang-format clang-tidy
  chromium
)
# The browser test runs on Node.js with npm packages; a node already on PATH (from any source)
# will do, so Debian's is installed only when there is none.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
