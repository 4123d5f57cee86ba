#!/usr/bin/env bash
# Installs Corvane for the current user, building it first if needed:
#   VST3 -> ~/.vst3, LV2 -> ~/.lv2, the stand-alone app (corvane) and corvane-render -> ~/.local/bin,
#   desktop entry and icon -> ~/.local/share, factory presets -> ~/.local/share/corvane/presets
#   (~/.local/share stands for $XDG_DATA_HOME when that is set).
# A manifest of every file and folder it created lets `--uninstall` remove exactly those again;
# files you add yourself (your own presets, say) are left alone.
#
# Usage: scripts/install.sh [--no-build] | --uninstall
#   --no-build   install what the build folder already holds (CORVANE_BUILD_DIR, default build/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
manifest="$data_home/corvane/install-manifest.txt"
installed=() # manifest lines: "f PATH" for a file, "d PATH" for a folder this install created
staging=""

# Where each path of the packagers' layout goes in a home directory.
user_destination()
{
    case "$1" in
        lib/vst3/*) echo "$HOME/.vst3/${1#lib/vst3/}" ;;
        lib/lv2/*) echo "$HOME/.lv2/${1#lib/lv2/}" ;;
        bin/*) echo "$HOME/.local/bin/${1#bin/}" ;;
        share/*) echo "$data_home/${1#share/}" ;;
        *) return 1 ;;
    esac
}

# Creates a folder and every missing parent, recording each one it creates.
make_folder()
{
    local folder="$1"
    [ -d "$folder" ] && return 0
    make_folder "$(dirname "$folder")"
    mkdir -- "$folder"
    installed+=("d $folder")
}

uninstall()
{
    if [ ! -f "$manifest" ]; then
        echo "Nothing to uninstall: no manifest at $manifest"
        return 0
    fi
    local kind path folders=()
    while IFS=' ' read -r kind path; do
        case "$kind" in
            f) rm -f -- "$path" ;;
            d) folders+=("$path") ;;
        esac
    done <"$manifest"
    rm -f -- "$manifest"
    # Deepest folders first; a folder that now holds files of your own stays.
    if [ ${#folders[@]} -gt 0 ]; then
        printf '%s\n' "${folders[@]}" | sort -r | while IFS= read -r path; do
            rmdir -- "$path" 2>/dev/null || true
        done
    fi
    echo "Uninstalled Corvane."
}

install_staged_files()
{
    local source relative target
    while IFS= read -r -d '' source; do
        relative="${source#"$staging"/}"
        if ! target="$(user_destination "$relative")"; then
            echo "install.sh: no place for $relative" >&2
            exit 1
        fi
        make_folder "$(dirname "$target")"
        cp -P -- "$source" "$target"
        installed+=("f $target")
    done < <(find "$staging" \( -type f -o -type l \) -print0 | sort -z)

    # The desktop entry starts the app by its full path: ~/.local/bin is not on every session's PATH.
    sed -i "s|^Exec=corvane\$|Exec=\"$HOME/.local/bin/corvane\"|" "$data_home/applications/corvane.desktop"
}

write_manifest()
{
    make_folder "$(dirname "$manifest")"
    installed+=("f $manifest")
    printf '%s\n' "${installed[@]}" >"$manifest"
}

main()
{
    local build=1
    case "${1:-}" in
        --uninstall) uninstall; return ;;
        --no-build) build=0 ;;
        "") ;;
        *) echo "usage: scripts/install.sh [--no-build] | --uninstall" >&2; exit 2 ;;
    esac

    if [ "$build" -eq 1 ]; then
        corvane_install_missing_packages
        corvane_build --target Corvane_Standalone Corvane_VST3 Corvane_LV2 corvane_render corvane_desktop_icon
    fi

    # A reinstall first removes the previous one, so that the manifest stays exact.
    uninstall >/dev/null

    staging="$(mktemp -d)"
    trap 'rm -rf -- "$staging"' EXIT
    cmake --install "$CORVANE_BUILD_DIR" --prefix "$staging" >/dev/null
    install_staged_files
    write_manifest

    echo "Installed Corvane for $(id -un):"
    echo "  VST3:      $HOME/.vst3/Corvane.vst3"
    echo "  LV2:       $HOME/.lv2/Corvane.lv2"
    echo "  App:       $HOME/.local/bin/corvane (and in your desktop's application menu)"
    echo "  Renderer:  $HOME/.local/bin/corvane-render"
    echo "  Presets:   $data_home/corvane/presets"
    echo "Remove it again with: scripts/install.sh --uninstall"
}

main "$@"
