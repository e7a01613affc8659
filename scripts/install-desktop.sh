#!/bin/sh
# Registers the K7Q clip type for this user and binds it to K7QLauncher (run by hand, not by the build).
# K7QLauncher must be on PATH, with PellixPro and ZarnPlayer beside it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
mkdir -p "$data/mime/packages" "$data/applications"
cp "$root/resources/desktop/k7q-mime.xml" "$data/mime/packages/pellix-k7q.xml"
cp "$root/resources/desktop/k7q-launcher.desktop" "$data/applications/k7q-launcher.desktop"
update-mime-database "$data/mime"
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database "$data/applications"
fi
if command -v xdg-mime >/dev/null 2>&1; then
    xdg-mime default k7q-launcher.desktop video/x-k7q
fi
