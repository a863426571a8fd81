#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing KELVO need,
# and only those that are missing: one dpkg query lists which of them are installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  # The linker of every build (the default one where it is missing).
  mold
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libxext-dev libxrandr-dev libxtst-dev libpng-dev
  # PNG files are written through libspng (loaded when the first is written); libpng reads them in tests.
  libspng-dev
  # Text: outlines, the font for each character, shaping and bidirectional order; DejaVu Sans with
  # Chinese and Devanagari faces for the characters it lacks.
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev
  fonts-dejavu-core fonts-wqy-microhei fonts-lohit-deva
  libgif-dev imagemagick netpbm
  nlohmann-json3-dev libcli11-dev
  # The unversioned runtime package follows the unversioned clang, so the two move to a new
  # version together (the sanitizer and libFuzzer runtimes must match the compiler).
  clang libclang-rt-dev
  # llvm-cov and llvm-profdata, for the fuzz inputs' line coverage (fuzz/run --coverage).
  llvm
  # x11-xserver-utils: xrdb, for the desktop at 200 %.
  xvfb xdotool x11-utils x11-xserver-utils openbox fluxbox i3-wm wmctrl
  # The Wayland desktop of the tests: weston (its X11 backend on an Xvfb) with Xwayland, and the
  # decoration plugin libdecor loads for the title bars of Wayland windows.
  weston xwayland libdecor-0-plugin-1-cairo
)

# Packages dpkg has never heard of print no line (and make the query fail), so they count as missing.
declare -A installed=()
while read -r name want ok state; do
  if [[ "$want $ok $state" == "install ok installed" ]]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: these Debian packages are missing and installing them needs root: ${missing[*]}" >&2
  echo "       run as root, or ask an administrator to run: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get update -qq || ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "error: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
