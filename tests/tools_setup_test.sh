#!/usr/bin/env bash
# oqlst-setup, installed to a fresh prefix, on the demonstration host: the
# files of a new home, refusals and usage errors with their statuses, a
# planted link and --update with a held lock (tools_setup_root_test.sh
# has root's part). Then the nightly units through systemd-analyze, where
# it is installed.
#
#   tools_setup_test.sh CMAKE BUILD_DIR DEMO_HOST_TOOL
set -uo pipefail
cmake=$1 build=$2 demo_host=$3

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
chmod 755 "$scratch"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# expect_status WANT WHAT COMMAND...: runs COMMAND, output in $out.
expect_status() {
  local want=$1 what=$2
  shift 2
  out=$("$@" 2>&1)
  local got=$?
  [[ $got -eq $want ]] || fail "$what: status $got, not $want:"$'\n'"$out"
}

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed" >&2; exit 1; }
setup=$prefix/bin/oqlst-setup
# The host: the demonstration's drive C:, with DOS names in its records
# and lower-case files on the disk.
"$demo_host" layout "$scratch/demo" "$prefix/lib/oqlst/OQLST" "$prefix/bin/oqlst-zip" >/dev/null
drive_c=$scratch/demo/drive_c
host_config=$drive_c/bbs/host.cfg
printf 'mount c %s\nc:\n' "$drive_c" >"$scratch/dosbox.conf"
# The board's user: this one, or nobody when the test runs as root (the
# set-up refuses root), who then owns the scratch directory and makes the
# homes in it: root makes a home only below directories of root's alone,
# and the system's temporary directory is everyone's.
me=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
  me=nobody
  getent passwd nobody >/dev/null || { echo "no user nobody to set up for" >&2; exit 1; }
  chown nobody "$scratch"
fi

# A new home: every file as written, the check run, the job not run.
home=$scratch/board/util
mkdir "$scratch/board"
[[ $me != nobody ]] || chown nobody "$scratch/board"
expect_status 0 "a new home" "$setup" --drive "C:$drive_c" --current-drive c: "$home" "$me" "$host_config"
[[ $out == *"checking: $home/OQLST --check"* && $out == *"the check ended with status "* ]] ||
  fail "a new home: no check shown:"$'\n'"$out"
cmp -s "$prefix/lib/oqlst/OQLST" "$home/OQLST" || fail "OQLST is not the installed program"
[[ $(stat -c '%h %a' "$home/OQLST") == "1 755" ]] || fail "OQLST: links and mode $(stat -c '%h %a' "$home/OQLST")"
[[ $(cat "$home/MASTER.CFG") == "$prefix/bin/oqlst-zip"$'\n'*$'\n'"$host_config" ]] ||
  fail "MASTER.CFG: $(cat "$home/MASTER.CFG")"
[[ $(cat "$home/MASTER.DAT") == $'0\n0\n0\n0' ]] || fail "MASTER.DAT: $(cat "$home/MASTER.DAT")"
# The conferences by name, as the check shows them, and how to select.
[[ $out == *$'\nMASTER.DAT line 1, record 0, conference Main Board: not selected\n'* &&
   $out == *$'\nMASTER.DAT line 4, record 3, conference Ham Radio: not selected\n'* &&
   $out == *"nothing is selected yet: a run archives an empty list; select conferences by their record numbers with oqlst-setup --force --select 0,2-5"* &&
   $out == *"warning MASTER.DAT selects no conference: a run archives an empty list"* ]] ||
  fail "a new home: no table of conferences, or no word of selecting:"$'\n'"$out"
[[ $(cat "$home/MASTER.DRV") == "C: $drive_c"$'\nC:' ]] || fail "MASTER.DRV: $(cat "$home/MASTER.DRV")"
for made in master.lst MASTER.ZIP; do
  [[ ! -e $home/$made ]] || fail "the set-up ran the job: $made"
done
[[ -z $(find "$home" -name '.*' ! -name . -print -quit) ]] || fail "a temporary file was left"
# Root lists the home for the package's upgrade, once however often it is
# set up; a set-up without root says it lists none.
home_list=$prefix/var/lib/oqlst/homes
if [[ $(id -u) -eq 0 ]]; then
  [[ $out == *"$home: listed in $home_list"* && $(cat "$home_list") == "$home" ]] ||
    fail "the home is not listed in $home_list:"$'\n'"$out"
else
  [[ $out == *"$home: not listed in $home_list"* && ! -e $home_list ]] ||
    fail "a set-up without root lists the home:"$'\n'"$out"
fi

# Without --force nothing is replaced; with it all is.
echo 1 >"$home/MASTER.DAT"
expect_status 1 "a second set-up" "$setup" --all "$home" "$me" "$host_config"
[[ $out == *"already holds MASTER.CFG MASTER.DAT"* ]] || fail "the refusal names no file: $out"
[[ $(cat "$home/MASTER.DAT") == 1 ]] || fail "the refusal replaced MASTER.DAT"
expect_status 0 "--force --all --dosbox-conf" \
  "$setup" --force --all --dosbox-conf "$scratch/dosbox.conf" "$home" "$me" "$host_config"
[[ $(cat "$home/MASTER.DAT") == $'1\n1\n1\n1' ]] || fail "--all: $(cat "$home/MASTER.DAT")"
[[ -L $home/MASTER.DRV && $(readlink "$home/MASTER.DRV") == "$scratch/dosbox.conf" ]] ||
  fail "MASTER.DRV is not a link to dosbox.conf"
# --select takes record numbers from 0, commas and ranges.
expect_status 0 "--select" "$setup" --force --select 3,0-1 --dosbox-conf "$scratch/dosbox.conf" "$home" "$me" "$host_config"
[[ $(cat "$home/MASTER.DAT") == $'1\n1\n0\n1' ]] || fail "--select 3,0-1: $(cat "$home/MASTER.DAT")"
[[ $out == *"(4 conferences, 3 selected)"* &&
   $out == *$'\nMASTER.DAT line 3, record 2, conference Games: not selected\n'* &&
   $out == *$'\nMASTER.DAT line 4, record 3, conference Ham Radio: selected\n'* &&
   $out != *"nothing is selected"* ]] || fail "--select's report:"$'\n'"$out"

# A link planted in the home is replaced, never written through.
echo victim >"$scratch/victim"
for file in OQLST MASTER.CFG MASTER.DAT; do
  rm -f "$home/$file"
  ln -s "$scratch/victim" "$home/$file"
done
expect_status 0 "planted links" "$setup" --force --conferences 2 "$home" "$me" "$host_config"
[[ $(cat "$scratch/victim") == victim ]] || fail "a planted link was written through"
for file in OQLST MASTER.CFG MASTER.DAT; do
  [[ -f $home/$file && ! -L $home/$file ]] || fail "$file is still a link"
done
[[ $(cat "$home/MASTER.DAT") == $'0\n0' ]] || fail "--conferences 2: $(cat "$home/MASTER.DAT")"

# Refusals (1) and wrong arguments (64); none leaves a file.
fresh=$scratch/fresh
refusals=(
  "1|host configuration missing|$fresh $me $scratch/none.cfg"
  "1|drive not mapped|--drive D:$drive_c $fresh $me C:\\BBS\\HOST.CFG"
  "1|OQLST in the home's path|$scratch/OQLST/util $me $host_config"
  "1|the user root|$fresh root $host_config"
  "1|an unknown user|$fresh no-such-user-here $host_config"
  "1|a missing dosbox.conf|--dosbox-conf $scratch/none.conf $fresh $me $host_config"
  "1|no parent directory|$fresh/util $me $host_config"
  "1|a host configuration name over 79 bytes|$fresh $me /$(printf 'x%.0s' {1..79})"
  "64|no arguments|"
  "64|two arguments|$fresh $me"
  "64|an unknown option|--bogus $fresh $me $host_config"
  "64|a count that is no number|--conferences 4x $fresh $me $host_config"
  "64|a drive without its letter|--drive $drive_c $fresh $me $host_config"
  "64|a drive given twice|--drive C:/a --drive c:/b $fresh $me $host_config"
  "64|both kinds of drive|--dosbox-conf $scratch/dosbox.conf --drive C:/a $fresh $me $host_config"
  "64|a current drive alone|--current-drive C: $fresh $me $host_config"
  "64|--update without a home|--update"
  "64|--select beyond the host's count|--select 1,4 --drive C:$drive_c $fresh $me $host_config"
  "64|--select with a record twice|--select 1,0-2 $fresh $me $host_config"
  "64|--select with a word|--select games $fresh $me $host_config"
  "64|--select with a range backwards|--select 3-1 $fresh $me $host_config"
  "64|--select with --all|--select 1 --all $fresh $me $host_config"
)
# Where a timer cannot be enabled (no root, no systemd), nothing is written.
if [[ $(id -u) -ne 0 || ! -d /run/systemd/system ]]; then
  refusals+=("1|a timer that cannot be enabled|--enable-timer $fresh $me $host_config")
fi
for row in "${refusals[@]}"; do
  IFS='|' read -r want what words <<<"$row"
  read -r -a args <<<"$words"
  expect_status "$want" "$what" "$setup" "${args[@]}"
  [[ $want -ne 64 || $out == *"usage: oqlst-setup"* ]] || fail "$what: no usage:"$'\n'"$out"
  [[ ! -e $fresh ]] || fail "$what: left $(ls -A "$fresh")"
  rm -rf "$fresh"
done
expect_status 0 "--help" "$setup" --help
[[ $out == "usage: oqlst-setup"* ]] || fail "--help: $out"

# --web-page: MASTER.INI gets the key, refused without --force as the
# other files are; --force keeps its other settings; a run writes the page.
www=$scratch/www
web_home=$scratch/web
expect_status 1 "--web-page in a missing directory" \
  "$setup" --web-page "$www/files.html" "$web_home" "$me" "$host_config"
[[ $out == *"--web-page $www/files.html: $www: no such directory"* && ! -e $web_home ]] ||
  fail "--web-page in a missing directory:"$'\n'"$out"
expect_status 64 "--web-page naming a directory" \
  "$setup" --web-page "$scratch/" "$web_home" "$me" "$host_config"
mkdir "$www"
[[ $me != nobody ]] || chown nobody "$www"
expect_status 0 "--web-page" "$setup" --all --drive "C:$drive_c" --web-page "$www/files.html" \
  "$web_home" "$me" "$host_config"
[[ $(cat "$web_home/MASTER.INI") == "web-page = $www/files.html" &&
   $(stat -c %a "$web_home/MASTER.INI") == 644 ]] || fail "MASTER.INI: $(cat "$web_home/MASTER.INI")"
[[ $out == *"MASTER.INI: web-page = $www/files.html"* ]] ||
  fail "--web-page: the check does not show the key:"$'\n'"$out"
expect_status 1 "--web-page again without --force" \
  "$setup" --all --web-page "$www/other.html" "$web_home" "$me" "$host_config"
[[ $out == *"already holds MASTER.CFG MASTER.DAT MASTER.INI (--force replaces them)"* ]] ||
  fail "--web-page again: $out"
printf 'skip = C:\\FILES\\HAM\\LOG.LST\nWeb-Page = %s\n' "$www/files.html" >"$web_home/MASTER.INI"
expect_status 0 "--web-page with --force" "$setup" --force --all --drive "C:$drive_c" \
  --web-page "$www/other.html" "$web_home" "$me" "$host_config"
[[ $(cat "$web_home/MASTER.INI") == 'skip = C:\FILES\HAM\LOG.LST'$'\n'"web-page = $www/other.html" ]] ||
  fail "--force lost a setting: $(cat "$web_home/MASTER.INI")"
if [[ $me == nobody ]]; then
  chown -R nobody "$web_home"
  expect_status 0 "a run with the web page" setpriv --reuid nobody --regid nogroup --clear-groups \
    sh -c 'cd "$1" && exec ./OQLST </dev/null' run "$web_home"
else
  expect_status 0 "a run with the web page" sh -c 'cd "$1" && exec ./OQLST </dev/null' run "$web_home"
fi
[[ $(head -c 15 "$www/other.html") == '<!DOCTYPE html>' &&
   $(stat -c %a "$www/other.html") == 644 ]] || fail "the run wrote no web page:"$'\n'"$out"

# --update: a home under a run's lock is skipped, the others updated.
second=$scratch/second
expect_status 0 "a second home" "$setup" --conferences 1 "$second" "$me" "$host_config"
echo old >"$home/OQLST"
echo old >"$second/OQLST"
# The lock held as a run holds it: flock on a descriptor of this shell.
exec 9>>"$second/MASTER.LCK"
flock -n 9 || fail "the test cannot take the lock"
expect_status 1 "--update with a lock held" "$setup" --update "$home" "$second" "$scratch/none"
exec 9>&-
[[ $out == *"$home: updated"* && $out == *"$second: skipped: a run holds its lock"* &&
   $out == *"$scratch/none: skipped"* ]] || fail "--update's report:"$'\n'"$out"
cmp -s "$prefix/lib/oqlst/OQLST" "$home/OQLST" || fail "--update left the old program"
[[ $(cat "$second/OQLST") == old ]] || fail "--update replaced a locked home's program"
rm -f "$second/MASTER.LCK"
mkfifo "$second/MASTER.LCK"
expect_status 1 "--update, a FIFO for the lock" timeout 10 "$setup" --update "$second"
[[ $out == *"skipped: MASTER.LCK is not a regular file"* ]] || fail "a FIFO lock: $out"
rm -f "$second/MASTER.LCK"
if [[ $(id -u) -eq 0 ]]; then
  [[ $(cat "$home_list") == "$home"$'\n'"$web_home"$'\n'"$second" ]] ||
    fail "the list of homes: $(cat "$home_list")"
fi
expect_status 0 "--update" "$setup" --update "$second"
cmp -s "$prefix/lib/oqlst/OQLST" "$second/OQLST" || fail "--update left the old program"

# The units load clean, instantiated for a home.
if command -v systemd-analyze >/dev/null; then
  units=$scratch/units
  mkdir -p "$units/home"
  instance=$(systemd-escape --path "$units/home")
  cp "$prefix/lib/systemd/system/oqlst@.service" "$units/oqlst@$instance.service"
  cp "$prefix/lib/systemd/system/oqlst@.timer" "$units/oqlst@$instance.timer"
  cp "$prefix/lib/oqlst/OQLST" "$units/home/OQLST"
  expect_status 0 "systemd-analyze verify" \
    systemd-analyze verify --man=no "$units/oqlst@$instance.service" "$units/oqlst@$instance.timer"
  [[ -z $out ]] || fail "systemd-analyze verify: $out"
fi

((failures == 0)) || { echo "$failures failed" >&2; exit 1; }
echo "all passed"
