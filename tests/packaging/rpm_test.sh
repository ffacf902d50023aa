#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# A binary RPM built by rpmbuild from tavik-serial.spec: its name, tags,
# files and changelog, rpmlint's verdict, and an install-run-erase cycle in
# a scratch root with its own rpm database, which must leave nothing behind.
# Given the package built `--with setcap` too, checks that it grants
# cap_dac_read_search as a file attribute, without a script.
#
#   bash tests/packaging/rpm_test.sh RPM [CAPABILITY_RPM|RPMBUILD_TOPDIR]
#
# The install cycles and the capability check need root (rpm --root, mount
# namespaces); they are skipped, saying why, otherwise. A package for
# another architecture is installed but its binary is run only where the
# machine can execute it (natively or through qemu user-mode emulation).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

rpm_file=$(realpath "${1:?usage: rpm_test.sh RPM [CAPABILITY_RPM|RPMBUILD_TOPDIR]}")
capability_rpm=${2:+$(realpath "$2")}
# rpmbuild's top folder: the binary RPM it built.
[[ -d "$capability_rpm" ]] && capability_rpm=$(find "$capability_rpm/RPMS" -name 'tavik-serial-[0-9]*.rpm' | head -n 1)
capability="cap_dac_read_search=ep"
tables=$sample_tables
expected_serial=$(sample_machine_serial)

# The recipe's version is the one the build names.
source "$repo/scripts/lib/identity.sh"
version=$(project_identity "$repo" version)
arch=$(rpm -qp --qf '%{ARCH}' "$rpm_file" 2>/dev/null)

echo "== RPM package ($rpm_file)"
expect_equal "file name" "tavik-serial-$version-1.$arch.rpm" "$(basename "$rpm_file")"

tag() { rpm -qp --qf "%{$1}" "$rpm_file" 2>/dev/null; }
expect_equal "Name" tavik-serial "$(tag NAME)"
expect_equal "Version is the project's" "$version" "$(tag VERSION)"
expect_equal "Release" 1 "$(tag RELEASE)"
expect_equal "License" Apache-2.0 "$(tag LICENSE)"
expect_equal "URL is the project's" "$(project_identity "$repo" homepage)" "$(tag URL)"
expect_equal "Summary" "Stable machine serial number from the SMBIOS firmware tables" "$(tag SUMMARY)"
if [[ "$(tag DESCRIPTION)" == *SMBIOS*MD5* ]]; then pass "Description"; else fail "Description" "$(tag DESCRIPTION)"; fi
expect_equal "source package" "tavik-serial-$version-1.src.rpm" "$(tag SOURCERPM)"
# The scriptlets are systemd's for the Prometheus export's units: the
# distribution's presets on installation, which enable nothing unless a
# preset names them; stop and disable on removal; on upgrade a reload,
# and a restart of the timer where it runs, so that it runs the new writer.
expected_unit_commands="systemctl --no-reload preset tavik-serial-prometheus.timer
systemctl --no-reload disable --now tavik-serial-prometheus.timer tavik-serial-prometheus.service
systemctl daemon-reload
systemctl try-restart tavik-serial-prometheus.timer
systemctl daemon-reload"
unit_commands() { rpm -qp --scripts "$1" 2>&1 | grep -oE 'systemctl [^>|]*[^ >|]'; }
expect_equal "scripts: only systemd's for the export's units" "$expected_unit_commands" "$(unit_commands "$rpm_file")"
# Beside the shared libraries, which rpm names from the binary's link
# (checked below, against the binary), nothing but rpm's own features,
# the dynamic loader's hash style and /bin/sh (the scriptlets).
requires=$(rpm -qp --requires "$rpm_file" | sort -u)
expect_equal "requires the shell and the dynamic loader's hash style, beside the libraries" \
  "/bin/sh"$'\n'"rtld(GNU_HASH)" "$(grep -vE '^(rpmlib\(|(lib|ld-)[^ ]*\.so)' <<<"$requires")"
expect_equal "changelog's latest entry is this version" "$version-1" \
  "$(rpm -qp --qf '%{CHANGELOGNAME}' "$rpm_file" | awk '{print $NF}')"

# The build-id link is the RPM distributions' usual one, for debuggers.
files=$(rpm -qp --qf '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]' "$rpm_file" |
  grep -v ' /usr/lib/\.build-id')
expected_files="-rwxr-xr-x root/root /usr/bin/tavik-serial
-rw-r--r-- root/root /usr/lib/systemd/system/tavik-serial-prometheus.service
-rw-r--r-- root/root /usr/lib/systemd/system/tavik-serial-prometheus.timer
drwxr-xr-x root/root /usr/libexec/tavik-serial
-rwxr-xr-x root/root /usr/libexec/tavik-serial/prometheus-textfile
-rw-r--r-- root/root /usr/share/bash-completion/completions/tavik-serial
drwxr-xr-x root/root /usr/share/doc/tavik-serial
-rw-r--r-- root/root /usr/share/doc/tavik-serial/README.md
-rw-r--r-- root/root /usr/share/doc/tavik-serial/copyright
-rw-r--r-- root/root /usr/share/doc/tavik-serial/troubleshooting.md
-rw-r--r-- root/root /usr/share/fish/vendor_completions.d/tavik-serial.fish
drwxr-xr-x root/root /usr/share/licenses/tavik-serial
-rw-r--r-- root/root /usr/share/licenses/tavik-serial/LICENSE
-rw-r--r-- root/root /usr/share/man/man1/tavik-serial.1.gz
drwxr-xr-x root/root /usr/share/tavik-serial
drwxr-xr-x root/root /usr/share/tavik-serial/prometheus
-rw-r--r-- root/root /usr/share/tavik-serial/prometheus/tavik-serial.rules.yml
-rw-r--r-- root/root /usr/share/zsh/site-functions/_tavik-serial"
expect_equal "files, owners and modes" "$expected_files" "$files"
expect_equal "licences marked as such, README and the troubleshooting guide as documents" \
  "$(printf '%s\n' "d /usr/share/doc/tavik-serial/README.md" "dl /usr/share/doc/tavik-serial/copyright" \
    "d /usr/share/doc/tavik-serial/troubleshooting.md" "l /usr/share/licenses/tavik-serial/LICENSE")" \
  "$(rpm -qp --qf '[%{FILEFLAGS:fflags} %{FILENAMES}\n]' "$rpm_file" | grep -E '/(doc|licenses)/tavik-serial/')"
expect_equal "no file capability without --with setcap" "" \
  "$(rpm -qp --filecaps "$rpm_file" | grep -v '^/[^ ]*$')"

unpacked=$(mktemp -d /tmp/tavik-rpm-test.XXXXXX)
chmod 755 "$unpacked"
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && rpm2cpio "$rpm_file" | cpio -idm --quiet 2>/dev/null)
# The %postun scriptlet as rpm runs it, with the count of versions left:
# erasing (0) takes away the metrics the export's timer left in the
# folder its unit names, an upgrade (1) keeps them. It runs in a private
# mount namespace whose /var/lib holds only those metrics, with a
# systemctl that does nothing.
postun_leaves() {
  local count=$1 textfile_dir
  textfile_dir=$(sed -n 's/^ExecStart=.* //p' "$unpacked/usr/lib/systemd/system/tavik-serial-prometheus.service")
  unshare --mount --propagation private -- sh -c '
    mount -t tmpfs scratch /var/lib && mkdir -p "$1" && echo "tavik_serial_success 1" >"$1/tavik-serial.prom" &&
      mkdir /var/lib/bin && ln -s /bin/true /var/lib/bin/systemctl || exit 125
    PATH=/var/lib/bin:$PATH sh -c "$2" postun "$3" && find "$1" -type f
  ' sh "$textfile_dir" "$(rpm -qp --qf '%{POSTUN}' "$rpm_file")" "$count" 2>&1
}
expect_equal "erasing takes away the export's metrics" "" "$(postun_leaves 0)"
expect_equal "an upgrade keeps the export's metrics" "/var/lib/prometheus/node-exporter/tavik-serial.prom" \
  "$(postun_leaves 1)"
# same_file NAME EXPECTED ACTUAL: the two files have the same bytes.
same_file() {
  if cmp -s "$2" "$3"; then pass "$1"; else fail "$1" "$(cmp "$2" "$3" 2>&1)"; fi
}
same_file "the licence is the project's" "$repo/LICENSE" "$unpacked/usr/share/licenses/tavik-serial/LICENSE"
same_file "the zsh completion is the project's" "$repo/completion/_tavik-serial" \
  "$unpacked/usr/share/zsh/site-functions/_tavik-serial"
case $arch in
  x86_64) machine="x86-64" ;;
  aarch64) machine="ARM aarch64" ;;
  *) machine="$arch" ;;
esac
binary="$unpacked/usr/bin/tavik-serial"
if file "$binary" | grep -q "$machine.*dynamically linked, interpreter .*, stripped"; then
  pass "binary is a stripped PIE for $machine, linked against shared libraries"
else
  fail "binary is a stripped PIE for $machine, linked against shared libraries" "$(file "$binary")"
fi
needed=$(readelf -dW "$binary" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p' | sort)
if grep -q '^libnettle\.so\.' <<<"$needed" && grep -q '^libstdc++\.so\.' <<<"$needed"; then
  pass "binary needs the system's nettle and libstdc++"
else
  fail "binary needs the system's nettle and libstdc++" "$needed"
fi
# The Prometheus writer, a program of its own, needs some of the same.
writer_needed=$(readelf -dW "$unpacked/usr/libexec/tavik-serial/prometheus-textfile" |
  sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p')
expect_equal "rpm requires exactly the libraries the binary and the writer need" \
  "$(printf '%s\n' "$needed" "$writer_needed" | sort -u)" \
  "$(grep -oE '^(lib|ld-)[^ (]*\.so[^ (]*' <<<"$requires" | sort -u)"
# The debug information package beside it, as rpmbuild makes it: the
# binary's debug file under its build id.
debuginfo="$(dirname "$rpm_file")/tavik-serial-debuginfo-$version-1.$arch.rpm"
build_id=$(readelf -nW "$binary" | sed -n 's/.*Build ID: *//p')
# The list is read whole first: grep -q stops at the first match, and rpm
# writing the rest into the closed pipe would fail the pipeline.
debug_files=$(rpm -qlp "$debuginfo" 2>&1)
if [[ -n "$build_id" ]] &&
  grep -qx "/usr/lib/debug/\.build-id/${build_id:0:2}/${build_id:2}\.debug" <<<"$debug_files"; then
  pass "debug information package holds the binary's debug file (build id $build_id)"
else
  fail "debug information package holds the binary's debug file (build id $build_id)" \
    "$(head -n 20 <<<"$debug_files")"
fi

# install_cycle LABEL PACKAGE CHECKS: installs PACKAGE into a fresh scratch
# root with its own database, runs CHECKS (a function given the root),
# erases it and looks for leftovers.
install_cycle() {
  local label=$1 package=$2 checks=$3
  local root="$unpacked/root-$label" db=/var/lib/rpm
  mkdir -p "$root" && chmod 755 "$root"
  # A package for another architecture installs here only when told to.
  local foreign=()
  [[ "$(rpm --eval '%{_arch}')" == "$arch" ]] || foreign=(--ignorearch)
  # The scriptlets run systemctl, which the scratch root has not (nor a
  # shell): they are read above, not run.
  if ! expect_success "$label: rpm --root -i into a scratch root" \
    rpm --root "$root" --dbpath "$db" --nodeps --noscripts "${foreign[@]}" -i "$package"; then
    return
  fi
  expect_equal "$label: the scratch root's database knows it" "tavik-serial-$version-1.$arch" \
    "$(rpm --root "$root" --dbpath "$db" -q tavik-serial 2>&1)"
  # The files alone: no package in the scratch root provides /bin/sh.
  expect_equal "$label: rpm -V finds every file as packaged" "" \
    "$(rpm --root "$root" --dbpath "$db" -V --nodeps tavik-serial 2>&1)"
  "$checks" "$root"
  expect_success "$label: rpm --root -e" rpm --root "$root" --dbpath "$db" --noscripts -e tavik-serial
  expect_equal "$label: nothing left but empty system folders and the database" "" \
    "$(cd "$root" && find . -mindepth 1 -path "./${db#/}" -prune -o \( -type d -empty \) -o -print |
      grep -vxE '\./(usr|var|var/lib|usr/share|usr/share/(man|bash-completion|zsh|fish)|usr/lib|usr/lib/systemd)' |
      grep -v "^\./${db#/}$")"
  expect_equal "$label: its own folder and files are gone" "" \
    "$(cd "$root" && find . -name '*tavik-serial*')"
  expect_equal "$label: the database no longer knows it" "package tavik-serial is not installed" \
    "$(rpm --root "$root" --dbpath "$db" -q tavik-serial 2>&1)"
}

# Whether this machine runs the package's binary: natively, or for
# another architecture through user-mode emulation. An emulator runs the
# binary as its own process, which no file capability reaches.
emulator=()
runs_here() {
  "$unpacked/usr/bin/tavik-serial" -V >/dev/null 2>&1 && return 0
  local qemu
  qemu=$(command -v "qemu-$arch-static" || command -v "qemu-$arch") || return 1
  emulator=("$qemu")
  "${emulator[@]}" "$unpacked/usr/bin/tavik-serial" -V >/dev/null 2>&1
}

plain_checks() {
  local root=$1
  expect_equal "installed binary is the built one" "$("${emulator[@]}" "$unpacked/usr/bin/tavik-serial" -V 2>&1)" \
    "$("${emulator[@]}" "$root/usr/bin/tavik-serial" -V 2>&1)"
  expect_equal "installed binary carries no capability" "" "$(getcap "$root/usr/bin/tavik-serial")"
  expect_equal "installed binary, run by root on the sandbox's tables, gives the serial number" \
    "$expected_serial"$'\n'"exit status 0" "$(run_with_tables root "$tables" "${emulator[@]}" "$root/usr/bin/tavik-serial")"
}

capability_checks() {
  local root=$1
  expect_equal "$capability granted by rpm itself" "$root/usr/bin/tavik-serial $capability" \
    "$(getcap "$root/usr/bin/tavik-serial")"
  if ((${#emulator[@]})); then
    skip_part "nobody runs the granted binary: emulated, so the capability does not apply"
  else
    expect_equal "nobody runs the installed binary and gets the serial number" \
      "$expected_serial"$'\n'"exit status 0" "$(run_with_tables nobody "$tables" "$root/usr/bin/tavik-serial")"
  fi
}

if ((EUID != 0)); then
  skip_part "install cycle: needs root"
elif ! runs_here; then
  skip_part "install cycle: this machine cannot run a $arch binary"
else
  install_cycle plain "$rpm_file" plain_checks

  if [[ -n "$capability_rpm" ]]; then
    expect_equal "capability build: the file carries $capability" "/usr/bin/tavik-serial $capability" \
      "$(rpm -qp --filecaps "$capability_rpm" | grep '^/usr/bin/tavik-serial' | tr '\t' ' ')"
    expect_equal "capability build: the same scripts" "$expected_unit_commands" "$(unit_commands "$capability_rpm")"
    install_cycle capability "$capability_rpm" capability_checks
  fi
fi

finish
