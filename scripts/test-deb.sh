#!/usr/bin/env bash
# Builds the .deb in a fresh folder, checks it with lintian (Debian's package checker: any error
# or warning fails), installs it with apt-get the way a user does, checks the installed program,
# its desktop entry and icon, manual page and shell completions, and where an installed program
# keeps its configuration and logs, then removes it again. The machine's set of installed packages is
# the same afterwards (a dependency that the install pulled in is removed with it).
#
#   scripts/test-deb.sh [BUILD_DIR]
#
# BUILD_DIR  package the program already built there (only cpack runs) instead of
#            configuring and building afresh in a temporary folder
#
# Exit status: 0 when every check passed, 1 when one failed, 77 (skipped) when not run as
# root, without apt-get, or when kuaishou-dl is installed on this machine already (it is left
# alone then).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-}"
nobody=65534

skip() {
    echo "skipped: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1 || skip "no apt-get on this machine"

# One run at a time: two runs would install and remove the same package under each other.
exec 9>"${TMPDIR:-/tmp}/kuaishou-dl-test-deb.lock"
flock -w 900 9

is_installed() { dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^ii'; }
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }

is_installed kuaishou-dl && skip "kuaishou-dl is installed on this machine already"

work="$(mktemp -d "${TMPDIR:-/tmp}/ksdl-deb.XXXXXX")"
chmod 755 "$work"
installed_packages >"$work/packages-before"
installed_by_us=0

remove_package() {
    # kuaishou-dl and whatever its install brought in, nothing else.
    local extra
    extra="$(installed_packages | comm -13 "$work/packages-before" - | grep -Evx 'kuaishou-dl(:[a-z0-9]+)?' || true)"
    echo "== removing kuaishou-dl${extra:+ and what its install brought in: $(echo $extra)}"
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kuaishou-dl $extra >/dev/null
    installed_by_us=0
}

cleanup() {
    local status=$?
    if [ "$installed_by_us" -eq 1 ]; then remove_package || status=1; fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

if [ -z "$build_dir" ]; then
    echo "== configuring and building in $work/build"
    if ! { cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKSDL_BUILD_TESTS=OFF &&
        cmake --build "$work/build" -j"$(nproc)"; } >"$work/build.log" 2>&1; then
        cat "$work/build.log"
        exit 1
    fi
    build_dir="$work/build"
fi
echo "== packaging into $work/pkg"
mkdir -p "$work/pkg"
(cd "$work/pkg" && cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/pkg" >/dev/null)

passed=0
failed=0
check() {
    local what="$1"
    shift
    if "$@"; then
        echo "ok   $what"
        passed=$((passed + 1))
    else
        echo "FAIL $what"
        failed=$((failed + 1))
    fi
}
contains() { grep -qF -- "$2" <<<"$1"; }
has_files() { compgen -G "$1" >/dev/null; }

cd "$work/pkg"
# Every error and warning counts; informational and pedantic notes do not. A tag that is wrong
# for this package is overridden inside the package, with the reason, never skipped here.
lintian_clean() {
    if ! command -v lintian >/dev/null 2>&1; then
        echo "     lintian is not installed (scripts/install-deps.sh installs it)"
        return 1
    fi
    local out status=0
    out="$(lintian --fail-on error,warning kuaishou-dl_*.deb 2>&1)" || status=$?
    out="$(grep -v '^running with root privileges is not recommended!$' <<<"$out" || true)"
    [ -z "$out" ] || sed 's/^/     /' <<<"$out"
    [ "$status" -eq 0 ] && ! grep -q '^[EW]: ' <<<"$out"
}
check "lintian reports no error and no warning" lintian_clean

echo "== apt-get install -y ./$(echo kuaishou-dl_*.deb)"
installed_by_us=1
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y -qq ./kuaishou-dl_*.deb >"$work/apt.log" 2>&1; then
    # Dependencies this machine lacks need the package lists.
    apt-get update -qq
    apt-get install -y -qq ./kuaishou-dl_*.deb >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
fi

desktop=/usr/share/applications/kuaishou-dl.desktop
icon=/usr/share/icons/hicolor/scalable/apps/kuaishou-dl.svg
example=/usr/share/kuaishou-dl/config.example.yaml

check "kuaishou-dl is found on PATH in /usr/bin" test "$(command -v kuaishou-dl)" = /usr/bin/kuaishou-dl
help="$(cd / && kuaishou-dl --help 2>&1)" || true
check "--help prints the description line" contains "$help" "快手视频下载工具（支持命令行+图形化）"
check "--help lists --user-id" contains "$help" "--user-id"
version="$(dpkg-query -W -f='${Version}' kuaishou-dl)"
check "--version names the package's version" test "$(kuaishou-dl --version | head -n 1)" = "kuaishou-dl $version"
manual=/usr/share/man/man1/kuaishou-dl.1.gz
check "man finds the manual page" test "$(man -w kuaishou-dl 2>/dev/null)" = "$manual"
# Each shell as Debian sets it up, with no set-up of the user's own.
check "bash-completion loads the bash completion" bash --norc --noprofile -c \
    'source /usr/share/bash-completion/bash_completion && __load_completion kuaishou-dl && complete -p kuaishou-dl >/dev/null'
check "zsh's compinit finds the zsh completion" zsh -fc \
    'autoload -U compinit && compinit -u -D && [ "${_comps[kuaishou-dl]}" = _kuaishou-dl ]'
check "fish completes --jo to --jobs" \
    test "$(HOME="$work" fish -c 'complete -C "kuaishou-dl --jo"' | cut -f1)" = --jobs
for line in "Exec=kuaishou-dl" "Icon=kuaishou-dl" "Terminal=false" "Categories=Network;" \
    "Name[zh_CN]=快手视频下载工具" "Name=Kuaishou Video Downloader"; do
    check "desktop entry has $line" grep -qxF -- "$line" "$desktop"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
    check "desktop entry passes desktop-file-validate" desktop-file-validate "$desktop"
fi
check "icon is an SVG in the hicolor theme" grep -q "<svg" "$icon"
check "example configuration is installed" cmp -s "$example" "$root/config.example.yaml"
depends="$(dpkg-query -W -f='${Depends}' kuaishou-dl)"
for dep in libcurl4 libyaml-0-2 libsqlite3-0 libqt6widgets6 qt6-qpa-plugins fonts-wqy-microhei ca-certificates; do
    check "package depends on $dep" contains "$depends" "$dep"
done

# An installed program cannot write into /usr/bin: an ordinary user's configuration and logs
# go to ~/.config/kuaishou-dl, and the first run says where config.yaml belongs.
home="$work/home"
mkdir -p "$home"
chown "$nobody:$nobody" "$home"
as_nobody() {
    (cd "$home" && setpriv --reuid="$nobody" --regid="$nobody" --clear-groups \
        env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 kuaishou-dl "$@" 2>&1) || true
}
folder="$home/.config/kuaishou-dl"
logs_before="$(ls /usr/bin | grep -c '^快手下载日志_' || true)"
out="$(as_nobody -u 3x9k -n)"
check "first run names the per-user folder" contains "$out" "[INFO] 程序目录不可写，配置和日志位于：$folder"
check "first run names the missing file" \
    contains "$out" "配置加载失败：找不到配置文件 $folder/config.yaml（请确保config.yaml在程序目录）"
check "the log file is in the per-user folder" has_files "$folder/快手下载日志_*.log"
# The fix it asks for: the example copied there and filled in (the feed address points at a
# closed local port, so nothing leaves this machine).
sed 's|^api_url: .*|api_url: "http://127.0.0.1:1/feed"|' "$example" >"$folder/config.yaml"
chown "$nobody:$nobody" "$folder/config.yaml"
out="$(as_nobody -u 3x9k -n)"
check "with the copied example the configuration loads" contains "$out" "配置加载成功"
check "nothing was written into /usr/bin" test "$(ls /usr/bin | grep -c '^快手下载日志_' || true)" = "$logs_before"

remove_package
check "apt-get remove took the program away" test -z "$(command -v kuaishou-dl || true)"
check "apt-get remove took the desktop entry, icon and example away" \
    test ! -e "$desktop" -a ! -e "$icon" -a ! -e /usr/share/kuaishou-dl
check "apt-get remove took the manual page, completions and documents away" \
    test ! -e "$manual" -a ! -e /usr/share/bash-completion/completions/kuaishou-dl \
    -a ! -e /usr/share/zsh/vendor-completions/_kuaishou-dl -a ! -e /usr/share/fish/vendor_completions.d/kuaishou-dl.fish \
    -a ! -e /usr/share/doc/kuaishou-dl
check "the installed packages are as they were" cmp -s "$work/packages-before" <(installed_packages)

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
