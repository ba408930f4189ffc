#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Idempotent: when all
# are present it does nothing, so the README's commands and CI can call it every time.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld ccache clang-format clang-tidy
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbz2-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev openssl ca-certificates
  libpugixml-dev libsodium-dev libpixman-1-dev libfftw3-dev libpango1.0-dev libcairo2-dev python3
  curl
  fonts-roboto-unhinted fonts-dejavu-core libfreetype-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev
  libflac-dev libmad0-dev libmp3lame-dev libgsl-dev libsamplerate0-dev libfmt-dev libsndfile1-dev
  libsdl2-dev xvfb xauth libxtst-dev libx11-dev libxfixes-dev openbox
  tesseract-ocr tesseract-ocr-eng imagemagick
  libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri libglew-dev libglu1-mesa-dev
  libspdlog-dev libboost-dev
  libglib2.0-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
