#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Writes DIR/SHA256SUMS, the SHA-256 of every release artefact in DIR (the
# source and binary tarballs, the Ansible collection's tarball, RPMs,
# Debian packages and source package files) and of each one's bill of
# materials (ARTEFACT.spdx.json, scripts/write-bills-of-materials.sh), in
# name order, as `sha256sum -c SHA256SUMS` reads it.
#
#   bash scripts/write-checksums.sh DIR
#
# The file is unsigned: what the checks compare build against build. A
# release's SHA256SUMS is written and signed by scripts/sign-release.sh,
# after the signatures that change the packages' bytes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/release-artefacts.sh"
dir=${1:?usage: write-checksums.sh DIR}
mapfile -t artefacts < <(release_artefacts "$dir")
((${#artefacts[@]})) || { echo "no release artefact in $dir" >&2; exit 1; }
cd "$dir"
shopt -s nullglob
bills=(*.spdx.json)
printf '%s\n' "${artefacts[@]}" "${bills[@]}" | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS.part
mv SHA256SUMS.part SHA256SUMS
echo "$(pwd)/SHA256SUMS: ${#artefacts[@]} artefacts, ${#bills[@]} bills of materials"
