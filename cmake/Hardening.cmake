# Hardening flags of the release binary.
