# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The kernel's handler of arm64 programs (binfmt_misc), machine-wide state
# that a stage must neither rely on nor leave changed. Sourced, not run.

arm64_handler=/proc/sys/fs/binfmt_misc/qemu-aarch64
# Every run on this machine that changes its system state takes this lock.
system_lock=/tmp/tavik-system.lock

arm64_handler_enabled() {
  [[ -e $arm64_handler ]] && grep -qx enabled "$arm64_handler"
}

# without_arm64_handler COMMAND...: runs COMMAND (a function too) with the
# kernel unable to run arm64 programs by itself, as on a fresh machine
# where nothing registered the handler, so that only what the build starts
# through the emulator runs. An enabled handler is disabled for the run,
# under the lock, so that no other run on this machine meets it disabled,
# and enabled again afterwards. Returns COMMAND's status.
without_arm64_handler() {
  if ! arm64_handler_enabled; then
    echo "== no arm64 handler is enabled here, as on a fresh machine"
    "$@"
    return
  fi
  local lock status=0
  exec {lock}>"$system_lock"
  flock "$lock"
  if ! echo 0 2>/dev/null >"$arm64_handler"; then
    echo "== the arm64 handler cannot be disabled here (not root): this run does not show a fresh machine"
    "$@" || status=$?
  else
    echo "== the arm64 handler is disabled for this run"
    # Put back even when the run is interrupted.
    trap 'echo 1 >"$arm64_handler"' EXIT
    "$@" || status=$?
    echo 1 >"$arm64_handler"
    trap - EXIT
  fi
  exec {lock}>&-
  return "$status"
}
