#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Checks that a release build of tavik-serial carries its hardening, in the
# link style the build was configured for (TAVIK_STATIC_PIE in its cache):
#   - a PIE: ELF type DYN, FLAGS_1 PIE;
#   - as a static PIE: no program interpreter, no NEEDED library, linked
#     with the static-PIE start file rcrt1.o, libstdc++ and nettle linked in
#     from their archives;
#   - linked against the system's libraries: a program interpreter, the
#     shared libstdc++ and nettle among the NEEDED libraries, and Debian's
#     hardening-check (devscripts) content with the binary;
#   - full RELRO: a GNU_RELRO segment and BIND_NOW / FLAGS_1 NOW;
#   - a non-executable stack: GNU_STACK with flags RW, never RWE;
#   - no RPATH or RUNPATH;
#   - every object of ours compiled with -fstack-protector-strong,
#     -fstack-clash-protection and as position-independent code (recorded in
#     the binary), and with -D_FORTIFY_SOURCE=3 (from the build's compile
#     commands, since the preprocessor's flags are not recorded in the
#     binary);
#   - control-flow protection, by the machine the ELF header names:
#     x86-64: every object of ours compiled with -fcf-protection=full and
#       every function of ours that may be called indirectly starting with
#       ENDBR64;
#     AArch64: every object of ours compiled with
#       -mbranch-protection=standard, every function of ours that may be
#       called indirectly starting at a BTI landing pad (BTI C, or PACIASP,
#       which is one), and return addresses signed (PACIASP) and
#       authenticated (AUTIASP).
#     The GNU property note that would tell the kernel to enforce IBT/SHSTK
#     or BTI is written by the linker only when every linked object has the
#     property, and not all of Debian's static archives and start files do:
#     its absence is reported on a PARTIAL line, by name, and is not a
#     failure.
# Prints one line per property and exits non-zero when any is missing.
# Reads either architecture's binary on any machine: readelf and nm read
# both, and the disassembly uses aarch64-linux-gnu-objdump (Debian's
# binutils-aarch64-linux-gnu) for an arm64 binary where the machine's own
# objdump is not for arm64.
#
#   check_release_binary.sh BUILD_DIR
# BUILD_DIR is a release build configured with
# -DCMAKE_EXPORT_COMPILE_COMMANDS=ON; the binary is BUILD_DIR/src/tavik-serial.
set -uo pipefail

build_dir="${1:?usage: check_release_binary.sh BUILD_DIR}"
binary="$build_dir/src/tavik-serial"
compile_commands="$build_dir/compile_commands.json"

failures=0
pass() { echo "ok:      $1"; }
fail() { echo "MISSING: $1"; failures=$((failures + 1)); }
partial() { echo "PARTIAL: $1"; }
check() {  # check DESCRIPTION COMMAND...
  local description="$1"
  shift
  if "$@"; then pass "$description"; else fail "$description"; fi
}

[[ -x "$binary" ]] || { echo "no binary at $binary" >&2; exit 2; }
# A release build type brings the project's own flags, which the binary
# and the compile commands must show. A distribution's build (type None:
# dpkg-buildflags' or rpm's flags alone) records neither; hardening-check
# and the disassembly judge its binary.
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")"
case "$build_type" in
  Release | RelWithDebInfo | MinSizeRel) own_flags=yes ;;
  *) own_flags=no ;;
esac
if [[ $own_flags == yes && ! -f "$compile_commands" ]]; then
  echo "no $compile_commands (configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
  exit 2
fi
if grep -qE '^TAVIK_STATIC_PIE:BOOL=(ON|TRUE|YES|1)$' "$build_dir/CMakeCache.txt"; then
  style=static-pie
else
  style=shared-libraries
fi

header="$(readelf -hW "$binary")"
machine="$(sed -n 's/^ *Machine: *//p' <<<"$header")"
case "$machine" in
  *X86-64*) machine=x86_64 ;;
  AArch64) machine=aarch64 ;;
  *) echo "no hardening rules for machine $machine" >&2; exit 2 ;;
esac
echo "machine: $machine, linked as: $style, build type: ${build_type:-None}"
segments="$(readelf -lW "$binary")"
dynamic="$(readelf -dW "$binary")"
symbols="$(nm "$binary")"
switches="$(readelf -p .GCC.command.line "$binary" 2>/dev/null | grep -E '^ +\[ *[0-9a-f]+\]')"

# ELF header and program headers, and the dynamic section.
check "ELF type DYN (position-independent executable)" grep -qE 'Type: +DYN' <<<"$header"
check "GNU_RELRO segment" grep -qE '^ +GNU_RELRO ' <<<"$segments"
check "GNU_STACK segment with flags RW (not executable)" grep -qE '^ +GNU_STACK( +[^ ]+){5} +RW +0x' <<<"$segments"
check "no RPATH or RUNPATH" bash -c '! grep -qE "\((RPATH|RUNPATH)\)" <<<"$1"' _ "$dynamic"
check "FLAGS BIND_NOW" grep -qE '\(FLAGS\) +.*BIND_NOW' <<<"$dynamic"
check "FLAGS_1 NOW and PIE" grep -qE '\(FLAGS_1\) +Flags:( [A-Z_]+)* NOW( [A-Z_]+)* PIE' <<<"$dynamic"
needs() { grep -qE "\(NEEDED\) +Shared library: \[$1\]" <<<"$dynamic"; }
case $style in
  static-pie)
    check "no program interpreter (INTERP)" bash -c '! grep -qE "^ +INTERP " <<<"$1"' _ "$segments"
    # A static PIE still has a dynamic section: it relocates itself at start.
    check "dynamic section present (self-relocating PIE)" grep -q 'Dynamic section' <<<"$dynamic"
    check "no NEEDED shared library" bash -c '! grep -q "(NEEDED)" <<<"$1"' _ "$dynamic"
    # The toolchain must link -static-pie with the PIE start file rcrt1.o;
    # with the plain crt1.o the result would not be position-independent.
    compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")"
    check "the toolchain links -static-pie with rcrt1.o" \
      bash -c '"$1" -static-pie -### -x c++ /dev/null -o /dev/null 2>&1 | grep -q "rcrt1\.o"' _ "${compiler:-c++}"
    check "libstdc++ linked in statically" grep -qE ' [VvWw] _ZTVN10__cxxabiv117__class_type_infoE$' <<<"$symbols"
    check "nettle's MD5 linked in statically" grep -qE ' [Tt] nettle_md5_digest$' <<<"$symbols"
    ;;
  shared-libraries)
    check "a program interpreter (INTERP): the system's dynamic loader" grep -qE '^ +INTERP ' <<<"$segments"
    check "the system's libstdc++ (NEEDED libstdc++.so.N)" needs 'libstdc\+\+\.so\.[0-9]+'
    check "the system's nettle (NEEDED libnettle.so.N)" needs 'libnettle\.so\.[0-9]+'
    # Debian's own judge of a packaged binary. Its control-flow test looks
    # for the GNU property note, which the start files decide (see above),
    # so that property is judged from the disassembly below instead.
    if ! command -v hardening-check >/dev/null; then
      fail "hardening-check (Debian's devscripts) installed"
    else
      report="$(hardening-check --nocfprotection "$binary" 2>&1)"
      check "hardening-check content (PIE, stack protector, fortify, RELRO, BIND_NOW)" test $? -eq 0
      sed 's/^/         /' <<<"$report"
    fi
    ;;
esac

# Compiler flags of every object of ours.
if [[ -z "$switches" && $own_flags == no ]]; then
  partial "compiler switches not recorded (build type ${build_type:-None}, the distribution's flags): hardening-check's verdict stands for the stack protector and fortification"
elif [[ -z "$switches" ]]; then
  fail "compiler switches recorded in the binary (.GCC.command.line)"
else
  for flag in -fstack-protector-strong -fstack-clash-protection; do
    check "every object compiled with $flag" bash -c '! grep -vqF -- "$1" <<<"$2"' _ "$flag" "$switches"
  done
  check "every object compiled as PIC or PIE" bash -c '! grep -vqE -- " -f(PIC|PIE|pic|pie) " <<<"$1"' _ "$switches"
fi
# Control-flow protection, from the disassembly of the functions of ours
# (namespace tavik, and main).
objdump_tool=objdump
if [[ $machine == aarch64 ]] && ! objdump -i 2>/dev/null | grep -q aarch64; then
  objdump_tool=aarch64-linux-gnu-objdump
fi
disassembly_of_ours="$("$objdump_tool" -d --no-show-raw-insn "$binary" |
  awk '/^[0-9a-f]+ <.*>:$/ { ours = ($2 ~ /^<(_ZN5tavik|_ZNK5tavik|main>)/) } ours')"
# One line per function that may be called indirectly: "<name>
# first-instruction". The compiler rightly puts no landing pad into a
# function that is only ever called directly (one in an anonymous
# namespace, a clone such as .part or .constprop, a .cold block), so those
# are left out.
first_instructions="$(awk '/^[0-9a-f]+ <.*>:$/ { name = $2; sub(/:$/, "", name); getline;
  sub(/^ *[0-9a-f]+:[ \t]*/, ""); print name, $0 }' <<<"$disassembly_of_ours" | grep -vE '^<[^>]*(_GLOBAL__N_|\.)')"
every_line_matches() { ! grep -vqE -- "$1"; }  # reads standard input
check "functions of ours found in the disassembly ($objdump_tool)" test -n "$first_instructions"
notes="$(readelf -nW "$binary")"
case $machine in
  x86_64)
    [[ -n "$switches" ]] &&
      check "every object compiled with -fcf-protection=full" every_line_matches "-fcf-protection=full" <<<"$switches"
    check "every indirectly callable function of ours starts with ENDBR64" every_line_matches '^<[^>]*> endbr64' <<<"$first_instructions"
    if grep -qE 'x86 feature: .*IBT.*SHSTK' <<<"$notes"; then
      pass "GNU property note: IBT and SHSTK (enforced where the kernel and CPU support them)"
    else
      partial "GNU property note for IBT and SHSTK absent: the linker drops it unless every linked object has it, and not all of the system's static archives (the C library's among them) do; the kernel enforces neither, though our code carries the instructions"
    fi
    ;;
  aarch64)
    [[ -n "$switches" ]] &&
      check "every object compiled with -mbranch-protection=standard" \
        every_line_matches "-mbranch-protection=standard" <<<"$switches"
    check "every indirectly callable function of ours starts at a BTI landing pad (BTI C, or PACIASP)" \
      every_line_matches '^<[^>]*> (bti[[:space:]]+c|paciasp)' <<<"$first_instructions"
    check "our code signs return addresses (PACIASP)" grep -qE '[[:space:]]paciasp' <<<"$disassembly_of_ours"
    check "our code authenticates return addresses (AUTIASP)" grep -qE '[[:space:]]autiasp' <<<"$disassembly_of_ours"
    if grep -qE 'AArch64 feature: .*BTI.*PAC' <<<"$notes"; then
      pass "GNU property note: BTI and PAC (BTI enforced where the kernel and CPU support it)"
    else
      partial "GNU property note for BTI and PAC absent: the linker drops it unless every linked object has it, and not all of the system's static archives (the C library's among them) do; the kernel maps no guarded pages, so BTI is not enforced, while pointer authentication needs no note and works"
    fi
    ;;
esac

if [[ $own_flags == yes ]]; then
  commands="$(grep -E '"command":' "$compile_commands")"
  check "compile commands present" test -n "$commands"
  check "every object compiled with -D_FORTIFY_SOURCE=3" \
    bash -c '! grep -vqF -- "-D_FORTIFY_SOURCE=3" <<<"$1"' _ "$commands"
fi

if ((failures)); then
  echo "$failures hardening properties missing from $binary"
  exit 1
fi
echo "all hardening properties present in $binary"
