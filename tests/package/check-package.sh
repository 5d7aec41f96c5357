#!/usr/bin/env bash
# The Debian package as an office computer gets it. Built with cpack from this build and its
# contents checked; then unpacked into a scratch folder and its program started from there by an
# ordinary user, with a home of its own and an X server of its own (Xvfb), driven with xdotool:
# the first start asks in a window for the database and makes it in the user's data folder, the
# login opens it, and a second start goes straight to the login.
# Usage: check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
app_id=internal.employee_records.StaffRecords
first_start_title='首次使用'
login_title='登录客户资料管理系统'
main_title='客户资料管理软件'

scratch=$(mktemp -d)
program_pid=
xvfb_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  chmod -R u+w "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

step "the package"
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$scratch/out/employee-records_${version}_amd64.deb
[[ -f $deb ]] || fail "no employee-records_${version}_amd64.deb, only: $(ls "$scratch/out")"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# What dpkg-shlibdeps finds in the binaries, and what it cannot see.
for needed in libqt6widgets6 libqt6sql6 libsodium23 libgsf-1-114 libxlsxwriter4 qt6-qpa-plugins libqt6sql6-sqlite fonts-noto-cjk; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
files=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
expected_files="usr/share/applications/$app_id.desktop
usr/share/metainfo/$app_id.metainfo.xml
usr/share/icons/hicolor/scalable/apps/$app_id.svg"
for size in 16 32 48 64 128 256; do
  expected_files+=$'\n'"usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
done
for file in usr/bin/employee usr/bin/employee-createdb usr/bin/employee-migrate $expected_files; do
  grep -qx "$file" <<<"$files" || fail "the package lacks $file"
done
# Programs only in /usr/bin, and nothing of the tests, benchmarks or tools anywhere.
unexpected=$(grep -v -x -F "$expected_files" <<<"$files" | grep -v '^usr/bin/employee' || true)
[[ -z $unexpected ]] || fail "the package holds more than the program: $unexpected"
for program in "$root"/usr/bin/*; do
  ! readelf -d "$program" | grep -Eq 'RPATH|RUNPATH' || fail "$program carries an RPATH"
done

step "desktop entry and metainfo"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
grep -qx 'Name=Staff Records' "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry's Name"
grep -qx 'Name\[zh_CN\]=员工档案管理系统' "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry's Chinese name"
grep -qx 'Categories=Office;' "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry's Categories"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "metainfo's release is not $version"

step "the command line, without a display"
employee=$root/usr/bin/employee
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
[[ $("${no_display[@]}" "$employee" --version) == "employee-records $version" ]] || fail "--version: $("${no_display[@]}" "$employee" --version)"
help=$("${no_display[@]}" "$employee" --help)
for option in --database --settings --version --help; do
  grep -q -- "$option" <<<"$help" || fail "--help does not list $option"
done
if "${no_display[@]}" "$employee" --database a.mdb --settings b.ini >/dev/null 2>"$scratch/both.err"; then
  fail "--database with --settings was taken"
fi
grep -q -- '--database 和 --settings' "$scratch/both.err" || fail "no reason for refusing both options: $(cat "$scratch/both.err")"

step "first start as a user, in an X server of its own"
# The program's folder is the system's, not the user's: read-only, and the user is not root.
chmod 0755 "$scratch"
chmod -R a-w "$root/usr/bin"
home=$scratch/home
mkdir -p "$home/runtime"
chmod 0700 "$home/runtime"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown -R nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 1280x1024x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
[[ -s $scratch/display ]] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$(head -n1 "$scratch/display")

# As the menu starts it: no options of the program's own (Qt's own may come, as in `start_program -platform xcb`).
start_program() {
  "${as_user[@]}" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" "$employee" "$@" >>"$scratch/program.log" 2>&1 &
  program_pid=$!
}
stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}
# The visible window whose title holds the text, waited for; fails the test when it does not come.
window_named() {
  timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n1 || fail "no window '$1' came; program said: $(cat "$scratch/program.log")"
}
type_into() {
  local window=$1; shift
  xdotool windowfocus --sync "$window"
  for what in "$@"; do
    if [[ $what == key:* ]]; then xdotool key --window "$window" "${what#key:}"; else xdotool type --delay 40 "$what"; fi
    sleep 0.2
  done
}

start_program -platform xcb
dialog=$(window_named "$first_start_title")
type_into "$dialog" '总公司' key:Tab 0001 key:Tab 'pass word' key:Tab 'pass word' key:Return
login=$(window_named "$login_title")
xdotool search --onlyvisible --name "$first_start_title" >/dev/null && fail "the first-start window stayed open"

database=$home/data/employee-records/Employee.mdb
[[ -f $database ]] || fail "no database at $database: $(find "$home" -name '*.mdb')"
[[ -z $(find "$root" -name 'Employee.*') ]] || fail "files were written beside the program"
python3 - "$database" <<'PY' || fail "the database does not hold what was typed"
import sqlite3, sys
# Read as it lies: an ordinary open would leave journals that the user could not write.
db = sqlite3.connect("file:" + sys.argv[1] + "?immutable=1", uri=True)
root = db.execute("select name from Department where pid = 0").fetchall()
assert root == [("总公司",)], f"root department: {root}"
users = db.execute("select num, authen from UserInfo").fetchall()
assert users == [("0001", 1)], f"administrator: {users}"
PY

type_into "$login" 0001 key:Tab 'pass word' key:Return
window_named "$main_title" >/dev/null
stop_program

step "second start: straight to the login"
start_program
window_named "$login_title" >/dev/null
sleep 1
xdotool search --onlyvisible --name "$first_start_title" >/dev/null && fail "the first-start window came again"
stop_program
echo "package checked"
