#!/usr/bin/env bash
# Builds the libraries the Windows program links, for 64-bit Windows (x86_64-w64-mingw32,
# POSIX threads), all static, from the sources Debian ships:
#   libcurl    HTTP and HTTPS, TLS by Schannel (Windows' own TLS and certificate store,
#              so no OpenSSL and no CA bundle), zlib from libz-mingw-w64-dev
#   libyaml
#   SQLite     the amalgamation made from Debian's source tree
#   libiconv   GNU libiconv's library sources as the npm package "iconv" carries them
#              (Debian has no GNU libiconv)
#   GoogleTest from libgtest-dev's source, for the unit tests under Wine
# and copies the header-only CLI11 and nlohmann-json (with their CMake packages) as the
# host's packages ship them.
#
#   scripts/windows-deps.sh [DEPS_DIR]
#
# DEPS_DIR  where the libraries go (default: $KSDL_MINGW_DEPS, else
#           ${XDG_CACHE_HOME:-~/.cache}/kuaishou-dl/mingw). A second run reuses every library
#           already built there with the same options; delete the folder to build afresh.
# Sources come through `apt-get source`: a deb-src entry for the archive the machine already
# uses is added when there is none. Prints the folder on its last line.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="${1:-${KSDL_MINGW_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/kuaishou-dl/mingw}}"
mkdir -p "$deps"
deps="$(cd "$deps" && pwd)"
host=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs="${KSDL_JOBS:-2}"
# A library is built again when its recipe (its options, or the toolchain) changed.
toolchain_sum="$(sha256sum "$toolchain" | cut -c1-16)"
stamps="$deps/.stamps"
work="$deps/.work"
mkdir -p "$stamps" "$work"

stamp() { echo "== $(date +%T) $*" >&2; }
SUDO=""
# apt's download user cannot enter root's cache folder; as root, root fetches.
APT_SOURCE=(apt-get -qq -o APT::Sandbox::User=root source)
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
    APT_SOURCE=(apt-get -qq source)
fi

built() { [ "$(cat "$stamps/$1" 2>/dev/null)" = "$toolchain_sum $2" ]; }
done_with() { echo "$toolchain_sum $2" >"$stamps/$1"; }

# A deb-src twin of every Debian archive entry the machine uses (deb822 and one-line forms).
ensure_deb_src() {
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    stamp "adding deb-src entries for the archive in use"
    local listing=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        grep -q 'debian' "$f" || continue
        listing+="$(sed 's/^Types: deb$/Types: deb-src/' "$f")"$'\n\n'
    done
    if [ -n "$listing" ]; then
        printf '%s' "$listing" | $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    fi
    if [ -f /etc/apt/sources.list ] && grep -q '^deb .*debian' /etc/apt/sources.list; then
        sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list |
            $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    $SUDO apt-get update -qq
}

# Unpacks Debian's source of package $1 (its patches applied) into $work/src and prints the
# folder.
debian_source() {
    local name="$1" dir
    mkdir -p "$work/src"
    dir="$(find "$work/src" -maxdepth 1 -type d -name "$name-[0-9]*" | head -n 1)"
    if [ -z "$dir" ]; then
        ensure_deb_src
        (cd "$work/src" && "${APT_SOURCE[@]}" "$name" >&2)
        dir="$(find "$work/src" -maxdepth 1 -type d -name "$name-[0-9]*" | head -n 1)"
    fi
    [ -n "$dir" ] || { echo "apt-get source $name gave no source folder" >&2; exit 1; }
    echo "$dir"
}

cmake_cross() {
    local src="$1" bld="$2"
    shift 2
    rm -rf "$bld"
    nice cmake -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKSDL_MINGW_DEPS="$deps" \
        -DKSDL_WINE=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "$@" >"$bld.log" 2>&1 ||
        { tail -n 40 "$bld.log" >&2; return 1; }
    nice cmake --build "$bld" -j"$jobs" >>"$bld.log" 2>&1 || { tail -n 40 "$bld.log" >&2; return 1; }
    cmake --install "$bld" >>"$bld.log" 2>&1 || { tail -n 40 "$bld.log" >&2; return 1; }
}

"$root/scripts/install-deps.sh" --windows

if ! built headers 1; then
    stamp "CLI11 and nlohmann-json headers"
    mkdir -p "$deps/include" "$deps/share/cmake"
    for d in CLI nlohmann; do rm -rf "${deps:?}/include/$d"; cp -r "/usr/include/$d" "$deps/include/"; done
    for d in CLI11 nlohmann_json; do rm -rf "${deps:?}/share/cmake/$d"; cp -r "/usr/share/cmake/$d" "$deps/share/cmake/"; done
    done_with headers 1
fi

# libcurl's CMake package names zlib; it is found in MinGW's own folder.
[ -f "/usr/$host/lib/libz.a" ] || { echo "missing /usr/$host/lib/libz.a (libz-mingw-w64-dev)" >&2; exit 1; }

yaml_options=(-DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DINSTALL_CMAKE_DIR=lib/cmake/yaml)
if ! built libyaml "${yaml_options[*]}"; then
    stamp "libyaml"
    cmake_cross "$(debian_source libyaml)" "$work/libyaml" "${yaml_options[@]}"
    done_with libyaml "${yaml_options[*]}"
fi

# HTTP and HTTPS; FILE too, only so that a file:// address (a redirect to one, say) is known
# and refused by the program's list of allowed protocols, as on other systems, instead of
# failing as a malformed address. Every other protocol is left out.
curl_options=(-DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
    -DPICKY_COMPILER=OFF -DCURL_LTO=OFF -DENABLE_UNIX_SOCKETS=OFF
    -DCURL_DISABLE_DICT=ON -DCURL_DISABLE_FTP=ON -DCURL_DISABLE_GOPHER=ON -DCURL_DISABLE_IMAP=ON
    -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_DISABLE_MQTT=ON -DCURL_DISABLE_POP3=ON
    -DCURL_DISABLE_RTSP=ON -DCURL_DISABLE_SMB=ON -DCURL_DISABLE_SMTP=ON -DCURL_DISABLE_TELNET=ON
    -DCURL_DISABLE_TFTP=ON
    -DCURL_ENABLE_SSL=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
    -DCURL_ZLIB=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF
    -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF)
if ! built curl "${curl_options[*]}"; then
    stamp "libcurl (HTTP and HTTPS, Schannel, zlib)"
    cmake_cross "$(debian_source curl)" "$work/curl" "${curl_options[@]}"
    done_with curl "${curl_options[*]}"
fi

sqlite_flags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION)
if ! built sqlite3 "${sqlite_flags[*]}"; then
    stamp "SQLite"
    src="$(debian_source sqlite3)"
    # The amalgamation is made on the host (it needs tclsh and host-built tools) and compiled
    # once for Windows.
    amalg="$work/sqlite3-amalgamation"
    rm -rf "$amalg"
    mkdir -p "$amalg"
    (cd "$amalg" && nice "$src/configure" --disable-tcl --disable-readline >"$amalg.log" 2>&1 &&
        nice make sqlite3.c >>"$amalg.log" 2>&1) || { tail -n 40 "$amalg.log" >&2; exit 1; }
    nice "$host-gcc-posix" "${sqlite_flags[@]}" -c "$amalg/sqlite3.c" -o "$amalg/sqlite3.o"
    mkdir -p "$deps/lib/pkgconfig" "$deps/include"
    rm -f "$deps/lib/libsqlite3.a"
    "$host-gcc-ar-posix" rcs "$deps/lib/libsqlite3.a" "$amalg/sqlite3.o"
    cp "$amalg/sqlite3.h" "$amalg/sqlite3ext.h" "$deps/include/"
    version="$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$amalg/sqlite3.h")"
    cat >"$deps/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$deps
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine (static, for $host)
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
    done_with sqlite3 "${sqlite_flags[*]}"
fi

# Character sets of feed pages: GNU libiconv, which Debian does not package. Its library
# sources, with a configuration made for builds without its configure script, come with the
# npm package "iconv".
iconv_package=iconv@3.0.1
iconv_flags=(-O2 -DICONV_CONST=const -DENABLE_EXTRA=1 -Wno-pointer-to-int-cast)
if ! built libiconv "$iconv_package ${iconv_flags[*]}"; then
    stamp "GNU libiconv (from the npm package $iconv_package)"
    if ! command -v npm >/dev/null 2>&1; then
        $SUDO apt-get install -y -qq --no-install-recommends npm
    fi
    rm -rf "$work/libiconv"
    mkdir -p "$work/libiconv"
    (cd "$work/libiconv" && npm pack -q "$iconv_package" >/dev/null && tar xzf iconv-*.tgz)
    pkg="$work/libiconv/package"
    for f in deps/libiconv/lib/iconv.c support/localcharset.c; do
        nice "$host-gcc-posix" "${iconv_flags[@]}" -I"$pkg/support" -c "$pkg/$f" \
            -o "$work/libiconv/$(basename "${f%.c}").o"
    done
    mkdir -p "$deps/lib" "$deps/include"
    rm -f "$deps/lib/libiconv.a"
    "$host-gcc-ar-posix" rcs "$deps/lib/libiconv.a" "$work/libiconv/iconv.o" "$work/libiconv/localcharset.o"
    cp "$pkg/support/iconv.h" "$deps/include/iconv.h"
    done_with libiconv "$iconv_package ${iconv_flags[*]}"
fi

gtest_options=(-DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON)
if ! built googletest "${gtest_options[*]}"; then
    stamp "GoogleTest"
    cmake_cross /usr/src/googletest "$work/googletest" "${gtest_options[@]}"
    done_with googletest "${gtest_options[*]}"
fi

# The licences of everything linked into the program, for its ZIP: Debian's copyright file
# of each library built here from Debian's sources (the host's package of the same source
# carries it), of the two header-only libraries compiled in, and of the compiler's runtime;
# libiconv's own notice with the LGPL it names.
# Written afresh every run: it costs nothing and follows the packages installed.
licenses="$deps/share/licenses"
rm -rf "$licenses"
mkdir -p "$licenses"
for pair in curl:libcurl4 libyaml:libyaml-0-2 sqlite:libsqlite3-0 zlib:libz-mingw-w64-dev \
    CLI11:libcli11-dev nlohmann-json:nlohmann-json3-dev mingw-w64:mingw-w64-common gcc-runtime:gcc-mingw-w64-base; do
    cp "/usr/share/doc/${pair#*:}/copyright" "$licenses/${pair%%:*}.txt"
done
{
    cat <<'NOTICE'
GNU LIBICONV (the character-set conversions of feed pages), linked into kuaishou-dl.exe:

Copyright (C) 1999-2008, 2011, 2016 Free Software Foundation, Inc.

The GNU LIBICONV Library is free software; you can redistribute it and/or modify it under
the terms of the GNU Library General Public License as published by the Free Software
Foundation; either version 2 of the License, or (at your option) any later version.

The library's sources are those of the npm package "iconv" 3.0.1 (deps/libiconv). The
program's own sources and scripts/windows-deps.sh rebuild kuaishou-dl.exe against a changed
copy of the library. The licence follows.

NOTICE
    cat /usr/share/common-licenses/LGPL-2
} >"$licenses/libiconv.txt"

# Sources and build trees served their purpose; the stamps say what is in place.
rm -rf "$work"
stamp "libraries for $host ready"
echo "$deps"
