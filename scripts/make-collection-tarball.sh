#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds the Ansible collection's tarball from the release tarball with
# ansible-galaxy: tavik_serial-fleet-VERSION.tar.gz, the collection of
# ansible_collections/tavik_serial/fleet/ as `ansible-galaxy collection
# install` takes it.
#
#   bash scripts/make-collection-tarball.sh OUTPUT_DIR [TARBALL]
#
# Without TARBALL the release tarball of HEAD is made in OUTPUT_DIR first.
# Its bytes depend only on the release tarball: ansible-galaxy sorts the
# members, sets their owners and modes, and takes their time stamps from
# the files, which the release tarball gives the commit's time; it stamps
# its two manifests and the gzip header with the time it runs, so it runs
# at the commit's time, under faketime. Ansible refuses to start in a locale
# that is not UTF-8 or not installed; C.UTF-8 always is.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/scripts/lib/release-artefacts.sh"
output_dir=${1:?usage: make-collection-tarball.sh OUTPUT_DIR [TARBALL]}
mkdir -p "$output_dir"
output_dir=$(cd "$output_dir" && pwd)
tarball=${2:-$(make_release_tarball HEAD "$output_dir")}
tarball=$(realpath "$tarball")
version=$(tarball_version "$tarball")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavik-collection.XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work"
collection="$work/tavik-serial-$version/ansible_collections/tavik_serial/fleet"
commit_time=$(date -u -d "@$(stat -c %Y "$collection/galaxy.yml")" '+%Y-%m-%d %H:%M:%S')
LC_ALL=C.UTF-8 TZ=UTC faketime -f "$commit_time" ansible-galaxy collection build --force --output-path "$output_dir" "$collection" >&2
echo "$output_dir/tavik_serial-fleet-$version.tar.gz"
