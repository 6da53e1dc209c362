#!/bin/sh
# Sets up, in DIR, a Wine that runs 32-bit Windows programs on a machine whose kernel runs no
# 32-bit code: Debian's 32-bit Wine loader under QEMU's user-mode i386 emulator, with the native
# 64-bit loader for Wine's own services. Then makes or updates the prefix that WINEPREFIX names.
# What it builds is kept and reused while DIR/lib/wine/wine exists.
# Usage: wine32.sh DIR   (with WINEPREFIX and the rest of Wine's environment set)
#
# Wine starts every new process (the command interpreter behind PAUSE, say) through the file
# called wine or wine64 in the directory of its own loader, so the loaders are copied into
# DIR/lib/wine beside a script called wine that runs the 32-bit one under the emulator. Links to
# Debian's library and data folders sit where the copied loaders look for them, one level up.
set -eu
dir=$(realpath -m "$1")
loaders=$dir/lib/wine

if [ ! -x "$loaders/wine" ]; then
  for needed in qemu-i386 gcc /usr/lib/wine/wine /usr/lib/wine/wine64; do
    command -v "$needed" >/dev/null || {
      echo "wine32.sh: $needed is missing (apt-get install qemu-user gcc wine64 wine32:i386)" >&2
      exit 1
    }
  done
  rm -rf "$dir"
  mkdir -p "$loaders" "$dir/sysroot/etc"
  cp /usr/lib/wine/wine "$loaders/wine-i386"
  cp /usr/lib/wine/wine64 "$loaders/wine64"
  ln -s /usr/lib/wine/wineserver "$loaders/wineserver"
  ln -s /usr/lib/i386-linux-gnu "$dir/lib/i386-linux-gnu"
  ln -s /usr/lib/x86_64-linux-gnu "$dir/lib/x86_64-linux-gnu"
  ln -s /usr/share "$dir/share"

  # The emulated C library reads its preload list inside the emulator's root (-L).
  gcc -m32 -O2 -fPIC -shared -nostdlib -ffreestanding -Wall -Wextra -Werror \
    -o "$dir/map_noreplace.so" "$(dirname "$0")/map_noreplace.c"
  echo "$dir/map_noreplace.so" >"$dir/sysroot/etc/ld.so.preload"

  # The loader re-executes its preloader unless told not to, which fails under the emulator;
  # -0 gives it the name wine, from which it names the loaders of the processes it starts.
  cat >"$loaders/wine.new" <<SCRIPT
#!/bin/sh
WINELOADERNOEXEC=1 exec qemu-i386 -L "$dir/sysroot" -0 "$loaders/wine" "$loaders/wine-i386" "\$@"
SCRIPT
  chmod +x "$loaders/wine.new"
  mv "$loaders/wine.new" "$loaders/wine"
fi

# A 64-bit prefix, made natively, keeps Wine's own services out of the emulator: only the
# program under test and the command interpreter it starts run emulated.
exec "$loaders/wine64" wineboot --init
