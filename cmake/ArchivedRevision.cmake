# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The commit a release tarball was made from. `git archive` fills in the two
# values below (export-subst, see .gitattributes); in a checkout they stay
# as written, which SourceCommit.cmake reads as "not a tarball".
set(TAVIK_ARCHIVED_COMMIT "$Format:%H$")
set(TAVIK_ARCHIVED_COMMIT_TIME "$Format:%ct$")
