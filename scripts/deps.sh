#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev
  # Qt's own texts (standard buttons, file dialogs) in the program's languages.
  qt6-translations-l10n
  libcurl4-openssl-dev zlib1g-dev libminizip-dev
  libcgal-dev libosmesa6-dev libglu1-mesa-dev
  libsqlite3-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils openbox fonts-liberation2 libxcb1-dev
  # Who holds the window manager selection, told by the X server itself.
  libxcb-xfixes0-dev
  # A window's own picture, whatever lies over it, for how much of it shows.
  libxcb-composite0-dev
  python3 python3-pyftpdlib zip
  # The alarm sound through the session's sound server; the tests run a private
  # one with a null sink and record its monitor: PulseAudio, and PipeWire with
  # its pulse server and session manager (pw-metadata from pipewire-bin).
  libpulse-dev pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber pipewire-bin
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The window managers of the other desktops the program tests run on: GNOME's
# mutter, metacity, XFCE's xfwm4 and KDE's kwin, each on a session
# bus of its own. Without the packages they recommend, which would bring
# whole desktops and their fonts: the tests' text sizes would then depend on
# which manager was installed first. kwin draws no frame at all without a
# decoration of its own: breeze's. Then the managers people run on their own,
# each doing something the others do not (no frame extents, no manager
# selection, no dialogs kept above, no moves granted), and a Wayland compositor
# with its X server, its screenshot tool and the wallpaper its settings name
# (else it shows a bar of errors over the top); sway runs as an unprivileged user
# (setpriv) when the tests run as the super-user.
wm_packages=(mutter metacity xfwm4 kwin-x11 kwin-style-breeze dbus-daemon
  i3-wm twm fluxbox jwm herbstluftwm spectrwm awesome icewm sway sway-backgrounds xwayland grim util-linux)
wm_missing=()
for p in "${wm_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    wm_missing+=("$p")
  fi
done
if [ ${#wm_missing[@]} -gt 0 ]; then
  echo "Installing: ${wm_missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ ${#missing[@]} -gt 0 ] || $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${wm_missing[@]}" >/dev/null
fi

# A locale with a decimal comma, so the tests can prove that numbers keep their '.'.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
fi
