#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Writes DIR/SHA256SUMS, the SHA-256 of every release artefact in DIR (the
# source and binary tarballs, the Ansible collection's tarball, RPMs,
# Debian packages and source package files), in name order, as `sha256sum
# -c SHA256SUMS` reads it.
#
#   bash scripts/write-checksums.sh DIR
set -euo pipefail
dir=${1:?usage: write-checksums.sh DIR}
cd "$dir"
shopt -s nullglob
artefacts=(*.tar.gz *.tar.xz *.rpm *.deb *.dsc)
((${#artefacts[@]})) || { echo "no release artefact in $dir" >&2; exit 1; }
printf '%s\n' "${artefacts[@]}" | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS.part
mv SHA256SUMS.part SHA256SUMS
echo "$(pwd)/SHA256SUMS: ${#artefacts[@]} artefacts"
