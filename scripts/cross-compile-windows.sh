#!/usr/bin/env bash
# Compiles every unit of the core (and the entry) for Windows with MinGW-w64, links two check
# programs from the units that need no outside library, and runs them under Wine when Wine is
# available (in a throw-away Wine prefix, so no real user settings are touched):
#   windows_pathreg_check.exe  PATH registration in the registry, the PATH membership test
#   windows_core_check.exe     UTF-8 command line, console code page, the per-user folder,
#                              the writability probe, a log file in a Chinese-named folder
#
# CLI11 and nlohmann-json are header-only and compile as they are. The units that call
# libcurl or libyaml compile against this machine's headers of those libraries; linking them
# needs their Windows builds (vcpkg on Windows), and so does the window, which needs Qt.
#
#   scripts/cross-compile-windows.sh [--install-wine] [OUT_DIR]
#
# --install-wine  install Debian's wine64 when no Wine is found (needs root)
# OUT_DIR         where objects and the check programs go (default: build/windows-cross)
#
# Exit status: non-zero when a unit does not compile, or when a check program ran and a
# check failed. A missing Wine is reported and is not a failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
install_wine=0
out=""
for arg in "$@"; do
    case "$arg" in
        --install-wine) install_wine=1 ;;
        -h|--help) sed -n '2,20p' "${BASH_SOURCE[0]}"; exit 0 ;;
        *) out="$arg" ;;
    esac
done
out="${out:-$root/build/windows-cross}"
# The POSIX-threads flavour: the run log and the configuration use std::mutex, which the
# win32-threads flavour of Debian's MinGW lacks (MSVC has it).
cxx=x86_64-w64-mingw32-g++-posix

apt_install() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "need root to install $*; install it by hand" >&2
        return 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "== installing g++-mingw-w64-x86-64"
    apt_install g++-mingw-w64-x86-64
fi
echo "== compiler: $("$cxx" --version | head -n 1)"

# The libraries' headers as this machine's packages ship them, in a folder of their own so
# that nothing else of the host's include tree reaches the Windows compiler.
inc="$out/include"
mkdir -p "$inc"
header_source() {
    for candidate in "$@"; do
        if [ -e "$candidate" ]; then
            echo "$candidate"
            return 0
        fi
    done
    echo "missing: $* (scripts/install-deps.sh installs it)" >&2
    return 1
}
ln -sfn "$(header_source /usr/include/CLI)" "$inc/CLI"
ln -sfn "$(header_source /usr/include/nlohmann)" "$inc/nlohmann"
ln -sfn "$(header_source /usr/include/yaml.h)" "$inc/yaml.h"
ln -sfn "$(header_source /usr/include/curl /usr/include/*-linux-gnu/curl)" "$inc/curl"

# Every source unit but the tests, the stand-ins for other systems and the Qt window. The
# character-set unit needs GNU libiconv's Windows headers, which Debian does not package
# (vcpkg brings them on Windows).
units=()
for f in "$root"/{util,runlog,system,config,http,crawl,pathreg,app}/*.cpp "$root"/gui/no_gui.cpp "$root"/gui/no_window.cpp; do
    f="${f#"$root"/}"
    case "$f" in
        *_test.cpp|*_posix.cpp|pathreg/registry_standin.cpp|util/charset.cpp) continue ;;
    esac
    units+=("$f")
done

mkdir -p "$out"
for unit in "${units[@]}"; do
    obj="$out/$(echo "${unit%.cpp}" | tr / _).o"
    echo "== $unit"
    "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -O1 -DNOMINMAX -I"$root" -isystem "$inc" \
        -c "$root/$unit" -o "$obj"
done
echo "== compiled for Windows: ${#units[@]} units (not the Qt window in gui/, which needs Qt for Windows)"

link_check() {
    local name="$1"
    shift
    local objs=()
    for unit in "$@"; do objs+=("$out/$(echo "${unit%.cpp}" | tr / _).o"); done
    echo "== linking $name.exe"
    "$cxx" -std=c++20 -Wall -Wextra -Werror -O1 -DNOMINMAX -I"$root" -static \
        "$root/scripts/$name.cpp" "${objs[@]}" -lshell32 -o "$out/$name.exe"
}
# The registry variant and the membership test, not the console dialogue (which would pull
# in the run log and the program folder).
link_check windows_pathreg_check system/path_membership.cpp util/files.cpp util/text.cpp util/wide_text_win32.cpp \
    pathreg/windows_path.cpp pathreg/registry_win32.cpp
link_check windows_core_check system/console_win32.cpp system/data_dir.cpp system/data_dir_win32.cpp \
    system/program_dir.cpp system/program_dir_win32.cpp runlog/runlog.cpp runlog/clock.cpp util/files.cpp util/home_dir.cpp util/text.cpp \
    util/wide_text_win32.cpp

wine_bin=""
find_wine() {
    for w in wine64 /usr/lib/wine/wine64 wine; do
        if command -v "$w" >/dev/null 2>&1; then
            wine_bin="$(command -v "$w")"
            return 0
        fi
    done
    return 1
}
if ! find_wine && [ "$install_wine" -eq 1 ]; then
    echo "== installing wine64"
    apt_install wine64 && find_wine || true
fi
if [ -z "$wine_bin" ]; then
    echo "== wine not found: compiled only (run again with --install-wine to run the check)"
    exit 0
fi

prefix="$(mktemp -d "${TMPDIR:-/tmp}/ksdl-wineprefix.XXXXXX")"
cleanup() {
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all
echo "== running under $wine_bin ($("$wine_bin" --version 2>/dev/null || echo unknown version))"
timeout 300 "$wine_bin" wineboot --init >/dev/null 2>&1 || true
status=0
echo "== windows_pathreg_check.exe"
timeout 300 "$wine_bin" "$out/windows_pathreg_check.exe" || status=1
# Wine hands the words over through a UTF-8 locale, as a Chinese Windows user would type them.
echo "== windows_core_check.exe"
LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 300 "$wine_bin" "$out/windows_core_check.exe" "用户甲" "a b" || status=1
exit "$status"
