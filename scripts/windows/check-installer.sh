#!/usr/bin/env bash
# Checks the Windows setup program under Wine on a virtual X display, in a fresh
# Wine prefix: installs it silently, checks the installed files, the resources of
# the executable and the "Apps & features" entry, then starts the installed client
# against the local service of a Linux build, signs in by typing the demo account
# into the login screen, checks that home is reached, quits, starts it again and
# checks that the token kept in the Credential Manager skips the login, takes the
# gallery's Windows screenshots, checks that HTTPS finds its TLS backend, and
# uninstalls.
#
# usage: scripts/windows/check-installer.sh SETUP_EXE [--service-binary FILE] [--screenshots DIR]
#   --service-binary FILE  the Linux tarnix-local-service (default: build/service/, built if missing)
#   --screenshots DIR      where windows-login.png and windows-home.png go (default docs/screenshots)
# Exit status 0 when every check passed. Installs what it runs with (Wine, Xvfb,
# xdotool, ImageMagick, icoutils) when missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ $# -lt 1 || ! -f $1 ]]; then
    sed -n '11,14p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
setup=$(realpath "$1")
shift
service_binary=$root/build/service/tarnix-local-service
screenshots=$root/docs/screenshots
while [[ $# -gt 0 ]]; do
    case $1 in
        --service-binary) service_binary=$(realpath "$2"); shift 2 ;;
        --screenshots) screenshots=$(realpath -m "$2"); shift 2 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

# Everything below runs on its own virtual display, the size of the gallery's shots.
if [[ -z ${TARNIX_CHECK_DISPLAY:-} ]]; then
    "$root/scripts/windows/install-packages.sh" wine wine64 xvfb xauth xdotool imagemagick icoutils
    exec xvfb-run -a -s "-screen 0 1280x800x24" env TARNIX_CHECK_DISPLAY=1 \
        "$0" "$setup" --service-binary "$service_binary" --screenshots "$screenshots"
fi

if [[ ! -x $service_binary ]]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build "$root/build" --target tarnix-local-service
fi

work=$(mktemp -d /tmp/tarnix-windows-check.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No Mono or Gecko installer prompts: the client needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
service_pid=
finish() {
    [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null
    wineserver -k 2>/dev/null || true
    if [[ $failures -eq 0 ]]; then
        rm -rf "$work"
    else
        echo "logs and screenshots kept in $work"
    fi
}
failures=0
trap finish EXIT

check() { # description command...
    if "${@:2}"; then
        echo "ok      $1"
    else
        echo "FAILED  $1"
        failures=$((failures + 1))
    fi
}

# Waits up to SECONDS for a line matching PATTERN in FILE.
wait_for_line() { # pattern file seconds
    local deadline=$((SECONDS + $3))
    until grep -q -- "$1" "$2" 2>/dev/null; do
        [[ $SECONDS -ge $deadline ]] && return 1
        sleep 0.5
    done
}

# Waits up to SECONDS until no Windows process of the client is left.
wait_for_client_exit() { # seconds
    local deadline=$((SECONDS + $1))
    while pgrep -f 'tarnix-desktop\.exe' > /dev/null; do
        [[ $SECONDS -ge $deadline ]] && return 1
        sleep 0.5
    done
}

echo "== Wine prefix in $WINEPREFIX"
wineboot --init > /dev/null 2>&1
# Wine hands no QT_* variable of the Unix environment to Windows programs; the
# user's environment in the registry reaches them. The developer log goes to
# standard error, where this check reads the client's requests.
wine reg add 'HKCU\Environment' /v QT_LOGGING_RULES /t REG_SZ /d 'tarnix.dev.debug=true' /f > /dev/null
wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /t REG_SZ /d 1 /f > /dev/null
wineserver -w

echo "== silent install of $(basename "$setup")"
wine "$setup" /S
wineserver -w
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
install_dir=$user_dir/AppData/Local/Programs/Tarnix
windows_install_dir="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Tarnix"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\io.tarnix.TarnixDesktop'
for file in tarnix-desktop.exe uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll Qt6Svg.dll \
    libstdc++-6.dll libwinpthread-1.dll platforms/qwindows.dll tls/qschannelbackend.dll \
    styles/qwindowsvistastyle.dll iconengines/qsvgicon.dll imageformats/qsvg.dll; do
    check "installed $file" test -f "$install_dir/$file"
done
portable=${setup%-setup.exe}-portable.zip
if [[ -f $portable ]]; then
    same_files() {
        diff <(unzip -Z1 "$portable" | grep -v '/$' | cut -d/ -f2- | sort) \
            <(cd "$install_dir" && find . -type f ! -name uninstall.exe | sed 's|^\./||' | sort)
    }
    check "installed files are those of $(basename "$portable")" same_files
fi
check "Start-menu entry" test -f "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tarnix.lnk"
has_value() { # key value
    wine reg query "$1" /v "$2" > /dev/null 2>&1
}
has_key() { # key
    wine reg query "$1" /s 2>/dev/null | grep -q .
}
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString QuietUninstallString; do
    check "Apps & features: $value" has_value "$uninstall_key" "$value"
done
resources=$(wrestool --list "$install_dir/tarnix-desktop.exe")
check "icon resource" grep -q -- '--type=14' <<<"$resources"
check "version resource" grep -q -- '--type=16' <<<"$resources"
manifest=$(wrestool --extract --raw --type=24 "$install_dir/tarnix-desktop.exe")
check "manifest: long paths" grep -q 'longPathAware[^>]*>true<' <<<"$manifest"
check "manifest: per-monitor DPI" grep -q 'PerMonitorV2' <<<"$manifest"

echo "== local service"
"$service_binary" --port 0 --data "$work/service-data" > "$work/service.log" 2>&1 &
service_pid=$!
wait_for_line 'http://127\.0\.0\.1:[0-9]*' "$work/service.log" 20 || { cat "$work/service.log"; exit 1; }
address=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/service.log" | head -1)
echo "$address"

# Starts the installed client on a Wine desktop the size of the display; its
# standard error goes to LOG. Developers get the update dialog once per run in the
# local environment: it is answered LATER (the button after IGNORE).
run_client() { # log
    TARNIX_ENVIRONMENT=local wine explorer "/desktop=Tarnix,1280x800" \
        "$windows_install_dir\\tarnix-desktop.exe" --service "$address" > "$1" 2>&1 &
    local deadline=$((SECONDS + 90)) dialog=
    until dialog=$(xdotool search --name '^Update App' 2>/dev/null | head -1) && [[ -n $dialog ]]; do
        [[ $SECONDS -ge $deadline ]] && return 1
        sleep 0.5
    done
    xdotool windowfocus --sync "$(xdotool search --name 'Tarnix - Wine desktop' | head -1)"
    sleep 2
    xdotool key Tab space
    sleep 3
    ! xdotool search --name '^Update App' > /dev/null 2>&1
}

quit_client() {
    # Without /f, taskkill asks the window to close, as its close button does.
    wine taskkill /im tarnix-desktop.exe > /dev/null 2>&1
    wait_for_client_exit 30
    wineserver -k
    wineserver -w
}

echo "== first start: sign in by typing"
check "first start reaches the login screen" run_client "$work/client-1.log"
mkdir -p "$screenshots"
import -window root "$screenshots/windows-login.png"
xdotool type --delay 40 'demo@tarnix.local'
xdotool key Tab
xdotool type --delay 40 'tarnix-demo'
xdotool key Return
check "signed in with the typed account" wait_for_line '/api-token-auth/' "$work/client-1.log" 30
check "home lists the builds" wait_for_line '/api/v1/builds/' "$work/client-1.log" 30
check "the developer log file is written" \
    grep -q '/api/v1/builds/' "$user_dir/AppData/Local/Tarnix/developer.log"
sleep 4
import -window root "$screenshots/windows-home.png"
check "the client closes" quit_client
# Wine keeps the Credential Manager's entries, encrypted, in the user's registry.
check "the token is in the Credential Manager" has_key 'HKCU\Software\Wine\Credential Manager'

echo "== second start: the kept token skips the login"
check "second start" run_client "$work/client-2.log"
check "home lists the builds without signing in" wait_for_line '/api/v1/builds/' "$work/client-2.log" 30
check "no sign-in request" bash -c "! grep -q '/api-token-auth/' '$work/client-2.log'"
import -window root "$work/home-after-restart.png"
check "the client closes again" quit_client

# The plugin of Windows' own TLS is deployed and loads: the update feed is asked over
# HTTPS of the local service's port, which answers no handshake, so the request fails
# in TLS, not for want of a backend.
echo "== HTTPS: the TLS backend"
TARNIX_ENVIRONMENT=local wine "$windows_install_dir\\tarnix-desktop.exe" --service "${address/http:/https:}" \
    > "$work/client-tls.log" 2>&1 &
check "the update feed is asked over HTTPS" wait_for_line 'update feed unreachable' "$work/client-tls.log" 60
check "a TLS backend loads" bash -c "! grep -q 'No functional TLS backend\|No TLS backend' '$work/client-tls.log'"
wineserver -k
wineserver -w

echo "== uninstall"
wine "$windows_install_dir\\uninstall.exe" /S
wineserver -w
check "program folder removed" test ! -e "$install_dir"
check "Start-menu entry removed" test ! -e "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tarnix.lnk"
check "Apps & features entry removed" bash -c "! wine reg query '$uninstall_key' > /dev/null 2>&1"

echo "== $failures failed"
[[ $failures -eq 0 ]]
