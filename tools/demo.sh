#!/usr/bin/env bash
# Builds everything and runs the program's main job on its built-in demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/gcc -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
cmake --build build/gcc -j "$(nproc)"
if [ -x build/gcc/app/veltrane ]; then
  exec build/gcc/app/veltrane --demo
fi
echo "Built the framework libraries. The program's entry (app/) is not there yet, so there is nothing to run."
