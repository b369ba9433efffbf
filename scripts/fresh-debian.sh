#!/usr/bin/env bash
# Proves the README's set-up on a fresh Debian 12. Makes one with debootstrap in a folder
# of its own, from the Debian archive this machine's apt uses, and follows the README there
# word for word, as a new user: root installs git and sudo and adds the user to the sudo
# group; the user clones this repository (its committed HEAD) and runs scripts/run.sh and
# scripts/test.sh, and with --ci also `CI=true bash .ci/run`. Then it checks that no process
# of the run is left and that no service the scripts installed starts at boot, and removes
# the folder. Run as root; the user's sudo asks no password here, as nobody is there to
# type it. A chroot refuses user namespaces, so tst_fulldisk is left out by name.
#
# Usage: scripts/fresh-debian.sh [--ci] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."

ci=0 keep=0
for argument in "$@"; do
    case $argument in
    --ci) ci=1 ;;
    --keep) keep=1 ;;
    *) echo "usage: scripts/fresh-debian.sh [--ci] [--keep]" >&2; exit 2 ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "scripts/fresh-debian.sh makes a Debian root: run it as root" >&2; exit 1; }
scripts/deps.sh debootstrap

# Where this machine's apt finds Debian 12 and its security updates.
archive() {
    apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' 2>/dev/null |
        awk -v suite="$1" '$2 == suite { print $1; exit }'
}
main=$(archive bookworm)
security=$(archive bookworm-security)
[ -n "$main" ] || { echo "apt here knows no Debian 12 (bookworm) archive to make a root from" >&2; exit 1; }

root=$(mktemp -d /var/tmp/fresh-debian.XXXXXX)
chmod 755 "$root" # its /
user=newcomer
mounted=()
# The processes that run inside the Debian root.
processes_in_root() {
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" != "$root" ] || echo "$pid"
    done
}
finish() {
    local status=$?
    # Whatever the run left is ended before its file systems go.
    processes_in_root | xargs -r kill -KILL 2>/dev/null || true
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
    if [ "$keep" -eq 1 ]; then echo "The Debian root stays in $root"; else rm -rf --one-file-system "$root"; fi
    exit "$status"
}
trap finish EXIT

echo "== A fresh Debian 12 in $root (debootstrap, from $main)"
debootstrap --arch="$(dpkg --print-architecture)" bookworm "$root" "$main" >"$root.log" 2>&1 ||
    { tail -20 "$root.log" >&2; exit 1; }
rm -f "$root.log"
# As the Debian installer writes it: the release, its updates and its security updates.
{
    echo "deb $main bookworm main"
    echo "deb $main bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
} >"$root/etc/apt/sources.list"
cp /etc/resolv.conf /etc/hosts "$root/etc/"
# The installer sets the locale chosen in it; a login then has it.
echo 'LANG=C.UTF-8' >"$root/etc/default/locale"
mount_in() {
    mkdir -p "$root$2"
    mount "${@:3}" "$1" "$root$2"
    mounted+=("$root$2")
}
mount_in proc /proc -t proc
mount_in sysfs /sys -t sysfs
mount_in /dev /dev --bind
mount_in devpts /dev/pts -t devpts -o newinstance,ptmxmode=0666
mount_in tmpfs /dev/shm -t tmpfs -o mode=1777
mount_in tmpfs /run -t tmpfs -o mode=755
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
enabled_units() { in_root systemctl list-unit-files --state=enabled --no-legend --no-pager | awk '{ print $1 }' | sort; }
enabled_before=$(enabled_units)

echo "== The README's root step"
in_root sh -c "apt-get update -qq && apt-get install -y -qq git sudo >/dev/null && adduser --disabled-password --gecos '' $user >/dev/null && adduser $user sudo"
# Where this machine's network inspects TLS, its authority is one this machine trusts
# beyond Debian's own; the new machine would be given it too.
if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    in_root update-ca-certificates >/dev/null
fi
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
chmod 440 "$root/etc/sudoers.d/$user"
echo "Node.js Debian 12 ships: $(in_root apt-cache policy nodejs | awk '/Candidate/ { print $2 }')"

echo "== The README's steps, as $user"
git clone -q . "$root/home/$user/brevasto"
in_root chown -R "$user:$user" "/home/$user/brevasto"
# A login as the user, with the locale of /etc/default/locale as a desktop login has it.
as_user() { in_root su -l "$user" -c "cd ~/brevasto && $1"; }
leave_out='BREVASTO_LEAVE_OUT=^tst_fulldisk$' # a chroot refuses user namespaces
as_user "scripts/run.sh"
as_user "$leave_out scripts/test.sh" 2>&1 | tee "$root/tmp/test.log"
# Run by hand, a test lacking what it needs is skipped; here nothing may be lacking.
if grep -E '\*\*\*Skipped' "$root/tmp/test.log"; then
    echo "tests were skipped on the fresh Debian 12" >&2
    exit 1
fi
[ "$ci" -eq 0 ] || as_user "CI=true $leave_out bash .ci/run"

echo "== What the run left"
left=0
for pid in $(processes_in_root); do
    echo "still running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-200)"
    left=1
done
new_units=$(comm -13 <(echo "$enabled_before") <(enabled_units) | grep -v '^dbus' || true)
if [ -n "$new_units" ]; then
    echo "enabled at boot by the scripts:" $new_units
    left=1
fi
[ "$left" -eq 0 ] || exit 1
echo "No process left, no service enabled: the fresh Debian 12 passed"
