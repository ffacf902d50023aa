# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Sourced by the set-up commands: installs the Debian packages that a list
# names and that are missing. Sourced, not run.

# install_missing_packages LIST...: reads each LIST file (one package a
# line; empty lines and lines starting with # are skipped) and installs,
# with apt-get, the packages that are not installed yet, through sudo when
# not run as root. A package named PACKAGE:ARCH is another architecture's
# build (multiarch): dpkg learns that architecture before apt-get update
# fetches its lists. Returns non-zero when the install fails.
install_missing_packages() {
  local missing=() list package arch
  for list in "$@"; do
    [[ -f "$list" ]] || continue
    while read -r package; do
      [[ -z "$package" || "$package" == \#* ]] && continue
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done <"$list"
  done
  ((${#missing[@]})) || return 0

  local sudo_cmd=()
  ((EUID == 0)) || sudo_cmd=(sudo)
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    if [[ "$arch" != "$(dpkg --print-architecture)" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "== adding the $arch architecture to dpkg"
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch" || return 1
    fi
  done
  echo "== installing: ${missing[*]}"
  # Through env, since sudo would drop the variable from its environment.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq &&
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" || {
    echo "error: could not install ${missing[*]}" >&2
    return 1
  }
}
