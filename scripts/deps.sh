#!/usr/bin/env bash
# Installs whichever of the given Debian packages are missing. Services that the install
# enables (web servers that would listen on port 80 at every boot: Apache, nginx, Caddy)
# are disabled and stopped again, and said so; what was enabled before is left alone.
set -euo pipefail

missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# The units that start by themselves: at boot, by a timer or on a socket.
enabled_units() {
    command -v systemctl >/dev/null || return 0
    systemctl list-unit-files --state=enabled --no-legend --no-pager --type=service,timer,socket,path 2>/dev/null |
        awk '{ print $1 }' | sort
}
before=$(enabled_units)

echo "Installing Debian packages: ${missing[*]}"
# Set after sudo, which would drop it from the environment: with it, debconf never stops
# to ask questions on a terminal.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

# D-Bus's system bus stays: desktop programs expect it wherever they run.
new=$(comm -13 <(echo "$before") <(enabled_units) | grep -v '^dbus' || true)
[ -n "$new" ] || exit 0
# shellcheck disable=SC2086 # one unit a word
"${as_root[@]}" systemctl disable --quiet $new
if [ -d /run/systemd/system ]; then
    # shellcheck disable=SC2086
    "${as_root[@]}" systemctl stop $new || true
else
    # Without systemd, a package may have started its service by its init script.
    for unit in $new; do
        name=${unit%.service}
        [ "$name" != "$unit" ] && [ -x "/etc/init.d/$name" ] && { "${as_root[@]}" invoke-rc.d "$name" stop >/dev/null 2>&1 || true; }
    done
fi
echo "Installed for this project's scripts only, so not started at boot and stopped now:" $new \
    "(sudo systemctl enable --now NAME starts one for good)"
