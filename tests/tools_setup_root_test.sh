#!/usr/bin/env bash
# oqlst-setup run as root for a board's user made for this test: symbolic
# links planted at each depth of HOME, who may make the home where, a board
# user whose group is root's, and --update on a home of root's. The users
# it makes go again when it ends, a failed check included. Needs root and
# a build directory whose every directory is root's alone (the homes that
# root makes lie below it); skipped (77) otherwise.
#
#   tools_setup_root_test.sh CMAKE BUILD_DIR DEMO_HOST_TOOL
set -uo pipefail
cmake=$1 build=$2 demo_host=$3

[[ $(id -u) -eq 0 ]] || { echo "not root: skipped"; exit 77; }

made_users=()
scratch=
cleanup() {
  local made
  for made in "${made_users[@]}"; do userdel "$made" 2>/dev/null; done
  [[ -z $scratch ]] || rm -rf -- "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# new_user OPTION...: a system user of a name no user or group has, in
# $new; useradd's options added.
new_user() {
  new=oqlst-t$$
  while getent passwd "$new" >/dev/null || getent group "$new" >/dev/null; do
    new=oqlst-t$RANDOM
  done
  useradd --system --home-dir /nonexistent --shell /usr/sbin/nologin "$@" "$new" ||
    { echo "no user could be made" >&2; exit 1; }
  made_users+=("$new")
}
new_user --user-group
board=$new
new_user --no-user-group --gid 0
root_group_user=$new

scratch=$(mktemp -d "$(realpath "$build")/setup-root.XXXXXX") || exit 1
chmod 755 "$scratch"
dir=$scratch
while :; do
  read -r owner mode <<<"$(stat -c '%u %a' "$dir")"
  ((owner == 0 && (8#$mode & 8#022) == 0)) ||
    { echo "$dir is not root's alone: skipped"; exit 77; }
  [[ $dir == / ]] && break
  dir=$(dirname "$dir")
done

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed" >&2; exit 1; }
setup=$prefix/bin/oqlst-setup
"$demo_host" layout "$scratch/demo" "$prefix/lib/oqlst/OQLST" "$prefix/bin/oqlst-zip" >/dev/null
chmod -R a+rX "$scratch/demo"
host_config=$scratch/demo/drive_c/bbs/host.cfg

# The table. HOME is ROW/a/b/c/home; DEPTH 1 to 3 makes a, b or c a
# symbolic link, owned by LINK, to a directory of root's (ROW/real, below
# which the rest of the way is made), 4 makes home itself one; 0 plants
# none, and A none either, with ROW/a as HOLDER. The directory that holds
# the link (at depth 0, HOME's parent) is HOLDER's ("board", "root" or
# "other", another user) with MODE, its group the board's. TARGET is
# abs, rel (the link's target relative to it) or nested (behind the link,
# ROW/real/b is the board's link to ROW/real2). RUN is who runs the set-up.
# WANT 0: the home is the board's, where the path leads; WANT 1: refused,
# the output holds SAYS (ROW for the row's directory), nothing made.
rows=(
  # want|what|depth|link|holder|mode|target|run|says
  "1|the board's link at depth 1|1|board|board|755|abs|root|ROW/a: a symbolic link of $board's"
  "1|the board's link at depth 2|2|board|board|755|abs|root|ROW/a/b: a symbolic link of $board's"
  "1|the board's link at depth 3|3|board|board|755|abs|root|ROW/a/b/c: a symbolic link of $board's"
  "1|root's link in the board's directory, depth 1|1|root|board|755|abs|root|ROW/a: a symbolic link in a directory others than root may write (ROW: $board's, mode 755)"
  "1|root's link in the board's directory, depth 3|3|root|board|755|rel|root|ROW/a/b/c: a symbolic link in a directory others than root may write"
  "1|the board's link in root's directory, depth 2|2|board|root|755|abs|root|ROW/a/b: a symbolic link of $board's"
  "1|root's link in a directory the board's group may write, depth 2|2|root|root|775|abs|root|ROW/a/b: a symbolic link in a directory others than root may write"
  "1|the board's link behind root's link|1|root|root|755|nested|root|ROW/real/b: a symbolic link of $board's"
  "1|HOME itself root's link|4|root|root|755|abs|root|ROW/a/b/c/home: a symbolic link, not a directory"
  "0|root's link in root's directory, depth 1|1|root|root|755|abs|root|"
  "0|root's link in root's directory, depth 2, relative|2|root|root|755|rel|root|"
  "0|root's link in root's directory, depth 3|3|root|root|755|abs|root|"
  "0|no link, every directory root's|0|-|root|755|-|root|"
  "0|no link, HOME's parent the board's|0|-|board|755|-|root|"
  "1|no link, HOME's parent another user's|0|-|other|755|-|root|ROW/a/b/c/home: cannot be made: $board may not write ROW/a/b/c"
  "1|no link, HOME's parent root's, an ancestor the board's|A|-|board|755|-|root|ROW/a/b/c/home: cannot be made: $board may not write ROW/a/b/c, and root makes a home only below directories of root's that only root may write (ROW/a: $board's, mode 755)"
  "0|the board's link, run as the board itself|2|board|board|755|abs|board|"
)

comps=(a b c)
row_number=0
for row in "${rows[@]}"; do
  IFS='|' read -r want what depth link holder mode target run says <<<"$row"
  row_number=$((row_number + 1))
  r=$scratch/row$row_number
  mkdir -m 755 "$r"
  mkdir -p -m 755 "$r/a/b/c"
  home=$r/a/b/c/home
  # The link at its depth, the way on made below its target.
  link_path= holder_path=$r/a/b/c
  if [[ $depth == A ]]; then
    holder_path=$r/a
  elif ((depth >= 1 && depth <= 3)); then
    holder_path=$r
    for ((i = 0; i < depth - 1; i++)); do holder_path=$holder_path/${comps[i]}; done
    link_path=$holder_path/${comps[depth - 1]}
    rm -rf -- "$link_path"
    rest=$r/real
    mkdir -m 755 "$rest"
    for ((i = depth; i < 3; i++)); do rest=$rest/${comps[i]}; mkdir -m 755 "$rest"; done
    case $target in
      abs) ln -s "$r/real" "$link_path" ;;
      rel) up=; for ((i = 1; i < depth; i++)); do up=../$up; done
           ln -s "${up}real" "$link_path" ;;
      nested) ln -s "$r/real" "$link_path"
              mv "$r/real/b" "$r/real2"; ln -s "$r/real2" "$r/real/b"
              chown -h "$board" "$r/real/b" ;;
    esac
  elif ((depth == 4)); then
    link_path=$home
    mkdir -m 755 "$r/real"
    chown "$board" "$r/real"
    ln -s "$r/real" "$home"
  fi
  [[ -z $link_path || $link ==  root ]] || chown -h "$board" "$link_path"
  case $holder in
    board) chown "$board:$board" "$holder_path" ;;
    other) chown "$root_group_user:$board" "$holder_path" ;;
    root) chown "root:$board" "$holder_path" ;;
  esac
  chmod "$mode" "$holder_path"
  if [[ $run == board ]]; then
    chown -R "$board:$board" "$r/real"
    out=$(setpriv --reuid="$board" --regid="$board" --init-groups \
            "$setup" --conferences 1 "$home" "$board" "$host_config" 2>&1)
  else
    out=$("$setup" --conferences 1 "$home" "$board" "$host_config" 2>&1)
  fi
  got=$?
  [[ $got -eq $want ]] || { fail "$what: status $got, not $want:"$'\n'"$out"; continue; }
  made=$(find "$r" -name home -type d)
  if ((want == 0)); then
    real=$(realpath "$home")
    [[ $made == "$real" ]] || fail "$what: homes made: $made, not $real"
    [[ $(stat -c '%U %a' "$real") == "$board 755" && -f $real/OQLST ]] ||
      fail "$what: $real is $(stat -c '%U %a' "$real")"
  else
    [[ $out == *"${says//ROW/$r}"* ]] || fail "$what: the refusal does not say \"${says//ROW/$r}\":"$'\n'"$out"
    [[ -z $made && -z $(find "$r" -name OQLST) ]] || fail "$what: made $made"
  fi
done

# A home root makes: given to the board alone, every file in it the
# board's, its parent left root's; a file of root's behind a link planted
# in the home is left as it was.
r=$scratch/root-made
mkdir -m 755 "$r"
out=$("$setup" --conferences 3 "$r/util" "$board" "$host_config" 2>&1) ||
  fail "a home root makes:"$'\n'"$out"
for file in "$r/util" "$r/util"/*; do
  [[ $(stat -c %U "$file") == "$board" ]] || fail "$file is $(stat -c %U "$file")'s"
done
[[ $(stat -c %U "$r") == root ]] || fail "the home's parent changed owner"
echo secret >"$scratch/root-file"
chmod 600 "$scratch/root-file"
rm "$r/util/MASTER.CFG"
ln -s "$scratch/root-file" "$r/util/MASTER.CFG"
chown -h "$board" "$r/util/MASTER.CFG"
out=$("$setup" --force --conferences 3 "$r/util" "$board" "$host_config" 2>&1) ||
  fail "a planted link in the home:"$'\n'"$out"
[[ $(cat "$scratch/root-file") == secret && $(stat -c '%U %a' "$scratch/root-file") == "root 600" ]] ||
  fail "root wrote through a link the board planted"

# A board user whose group is root's is refused as root is.
r=$scratch/group0
mkdir -m 755 "$r"
out=$("$setup" --conferences 1 "$r/home" "$root_group_user" "$host_config" 2>&1)
got=$?
[[ $got -eq 1 && $out == *"$root_group_user: its group is root's (group 0)"* ]] ||
  fail "a user of group 0: status $got:"$'\n'"$out"
[[ ! -e $r/home ]] || fail "a user of group 0: the home was made"

# A dosbox.conf the board may not read (a home directory of 0700): refused
# with the run's own reason, and what helps, before anything is written.
r=$scratch/unreadable-conf
mkdir -m 755 "$r"
mkdir -m 700 "$r/sysop"
cp "$scratch/demo/dosbox.conf" "$r/sysop/dosbox.conf" 2>/dev/null ||
  printf '[autoexec]\nmount c %s\n' "$scratch/demo/drive_c" >"$r/sysop/dosbox.conf"
out=$("$setup" --dosbox-conf "$r/sysop/dosbox.conf" "$r/util" "$board" "$host_config" 2>&1)
got=$?
[[ $got -eq 1 &&
   $out == *"MASTER.DRV would be a link to $r/sysop/dosbox.conf, which cannot be read: permission denied"* &&
   $out == *"copy the configuration where $board may read it"* &&
   $out != *--conferences* ]] ||
  fail "an unreadable dosbox.conf: status $got:"$'\n'"$out"
[[ ! -e $r/util ]] || fail "an unreadable dosbox.conf: the home was made"

# --update on a home of root's: each line names the home.
r=$scratch/root-home
mkdir -m 755 "$r"
cp "$prefix/lib/oqlst/OQLST" "$r/OQLST"
echo x >"$r/MASTER.CFG"
out=$("$setup" --update "$r" 2>&1)
got=$?
[[ $got -eq 1 && $out == *"$r: skipped: its owner root cannot run it"* ]] ||
  fail "--update, a home of root's: status $got:"$'\n'"$out"
[[ -z $(grep -vF "oqlst-setup: $r: " <<<"$out") ]] ||
  fail "--update, a home of root's: a line that names no home:"$'\n'"$out"

((failures == 0)) || { echo "$failures failed" >&2; exit 1; }
echo "all passed"
