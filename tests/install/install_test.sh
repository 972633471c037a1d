#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and runs the
# installed programs from there: lectrn on a configuration in the per-user
# directory with the prefix read-only, lenc on a small nodelist, and the
# manual pages through man's warnings.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d /tmp/lectern-install.XXXXXX)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null) ||
  fail "cpack could not build the package"
deb=$(ls "$scratch"/pkg/*.deb)
dpkg-deb -f "$deb" Depends | grep -q 'libncursesw6\|libtinfo6' || fail "the package does not depend on ncurses"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/lectrn usr/bin/lenc usr/share/lectern/lectrn.lng usr/share/lectern/lectrn.hlp \
         usr/share/lectern/readmaps.dat usr/share/lectern/charmaps/866/writmaps.dat; do
  [ -f "$root/$f" ] || fail "$f is not in the package"
done

# Nothing may be written under the prefix: make it read-only and compare
# its listing afterwards.
chmod -R a-w "$root"
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)

usage=$("$root/usr/bin/lectrn" -h) && fail "lectrn -h ended with 0" || rc=$?
[ "$rc" -eq 255 ] || fail "lectrn -h ended with $rc"
grep -q 'Usage: ' <<<"$usage" || fail "lectrn -h printed no usage text"

# The usage text names the configuration it would read: the per-user one.
export HOME=$scratch/home XDG_CONFIG_HOME=
mkdir -p "$HOME"
work=$scratch/work
mkdir -p "$work"
cd "$work"
grep -q "\[$HOME/.config/lectern/lectrn.cfg\]" <<<"$("$root/usr/bin/lectrn" -h || true)" ||
  fail "the default configuration is not the per-user one"

user=$HOME/.config/lectern
mkdir -p "$user" "$work/netmail"
# Run as a user who could not write the prefix anyway, when root can say so.
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  chmod 755 "$scratch"
  chown -R nobody "$HOME" "$work"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
cat >"$user/lectrn.cfg" <<CFG
USERNAME  Test User
ADDRESS   2:240/1
COLOR     STATUS TITLE Yellow On Red
AREADEF   NETMAIL "Netmail" N Net Fido $work/netmail .
CFG
printf 'NOSUCHKEY NOSUCHCOMMAND\n' >"$user/lectkeys.cfg"
"${as_user[@]}" "$root/usr/bin/lectrn" -w </dev/null >"$scratch/run.log" 2>&1 || fail "lectrn -w failed: $(cat "$scratch/run.log")"
[ -f "$user/areafile.inc" ] || fail "the area file was not written into $user"
grep -q "$user/lectkeys.cfg" "$scratch/run.log" || fail "the key file in $user was not read: $(cat "$scratch/run.log")"
grep -q '^AREADEF *NETMAIL' "$user/areafile.inc" || fail "the area file lacks the area"
[ -f "$user/lectrn.lng" ] || fail "the colours were not saved into a per-user language file"
cmp -s "$user/lectrn.lng" "$root/usr/share/lectern/lectrn.lng" &&
  fail "the per-user language file does not hold the configured colour"

# A per-user directory that does not exist yet is made private.
rm -rf "$HOME/.config"
"${as_user[@]}" "$root/usr/bin/lectrn" -w </dev/null >/dev/null 2>&1 || true
[ "$(stat -c %a "$user")" = 700 ] || fail "the per-user directory is not mode 0700"

cat >"$work/nodelist.001" <<'NL'
;A test nodelist
Zone,2,Europe,Somewhere,Zone_Coordinator,-Unpublished-,300,CM
Host,240,Test_Net,Town,Net_Coordinator,-Unpublished-,300
,1,First_Node,Town,Jane_Doe,-Unpublished-,300,CM
NL
printf 'NODELIST nodelist.001\n' >"$work/lenc.cfg"
"$root/usr/bin/lenc" >"$scratch/lenc.log" 2>&1 || fail "lenc failed: $(cat "$scratch/lenc.log")"
[ -s "$work/nodelist.lei" ] && [ -s "$work/userlist.lei" ] || fail "lenc wrote no indexes"

after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "something was written under the prefix: $(diff <(echo "$before") <(echo "$after"))"

# The manual pages render without a warning.
for page in man1/lectrn.1 man1/lenc.1 man5/lectrn.cfg.5; do
  file=$(ls "$root/usr/share/man/$page"*)
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
echo "install test: ok"
