#!/bin/bash
# Builds the fuzz targets (the received-line classifier, the backup reader, the sensor readers,
# the configuration reader, the map list and map files, the prefix table, the KISS decoder,
# the APRS-IS line reader, the devices that play a TNC, KISS with losses, track replay)
# with clang, libFuzzer and the address and undefined-behaviour sanitizers, outside the main build:
#   fuzz/build.sh [BUILD_DIR]        (default /tmp/kivo-fuzz)
#   BUILD_DIR/classifier_fuzz -max_total_time=600 BUILD_DIR/corpus fuzz/seeds
#   BUILD_DIR/backup_fuzz -max_total_time=600 BUILD_DIR/backup_corpus fuzz/backup_seeds
#   BUILD_DIR/sensors_fuzz -max_total_time=600 BUILD_DIR/sensors_corpus fuzz/sensors_seeds
#   BUILD_DIR/NAME_fuzz -max_total_time=600 BUILD_DIR/NAME_corpus fuzz/NAME_seeds
#     (NAME: config, maps, prefix, kiss, aprsis, tnc_devices, kiss_loss, track)
# Needs clang and libclang-rt (Debian: clang libclang-rt-14-dev), SDL2 and
# libpng development files, and the console fonts the main build uses.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/kivo-fuzz}
mkdir -p "$out/obj" "$out/corpus"
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -I$here/src -I$here/tools $(pkg-config --cflags sdl2)"
# The fonts become a source file exactly as in the main build.
if [ ! -f "$out/fonts.cpp" ]; then
  clang++ -std=c++20 -O1 -o "$out/psf2cpp" "$here/tools/psf2cpp.cpp"
  gzip -dc /usr/share/consolefonts/Lat15-VGA14.psf.gz > "$out/vga14.psf"
  gzip -dc /usr/share/consolefonts/Lat15-VGA8.psf.gz > "$out/vga8.psf"
  "$out/psf2cpp" "$out/vga14.psf" "$out/vga8.psf" "$out/fonts.cpp"
fi
objs=""
for src in $(find "$here/src" -name '*.cpp' ! -name main.cpp) "$here"/tools/tncsim/*.cpp "$out/fonts.cpp"; do
  obj="$out/obj/$(echo "$src" | sed "s|$here/||; s|/|_|g").o"
  # A changed header rebuilds everything after it: the station value's
  # layout must agree in every object.
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$here/src" "$here/tools" -name '*.h' -newer "$obj" | head -1)" ]; then
    echo "  $src"
    clang++ $flags -c "$src" -o "$obj" &
    # two at a time: the machine is shared
    [ "$(jobs -p | wc -l)" -ge 2 ] && wait -n 2>/dev/null || true
  fi
  objs="$objs $obj"
done
wait
for target in classifier_fuzz backup_fuzz sensors_fuzz config_fuzz maps_fuzz prefix_fuzz kiss_fuzz \
    aprsis_fuzz tnc_devices_fuzz kiss_loss_fuzz track_fuzz; do
  clang++ $flags -fsanitize=fuzzer "$here/fuzz/$target.cpp" $objs -o "$out/$target" \
    $(pkg-config --libs sdl2) -lpng -lutil -lpthread
  echo "built $out/$target"
done
