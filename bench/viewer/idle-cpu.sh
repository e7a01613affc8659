#!/usr/bin/env bash
# CPU a program uses while it shows a still picture: PellixPro with a raw clip loaded and ZarnPlayer on
# it, each on a private Xvfb display, measured from the process's own utime+stime in /proc (not wall time,
# so a loaded machine does not change the figure) over a window of seconds, in three states: idle after
# the start, after a play and a pause, and with the scopes shown. Prints percent of one CPU per state and
# the busiest threads. Usage: bench/viewer/idle-cpu.sh [build dir] [seconds per state]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=dummy K7QSDKPATH=$build/bin
unset QT_QPA_PLATFORM
clip=$("$build/bin/k7q-samplegen" --out "$work/clips")

ticks() { # utime+stime of the whole process, in clock ticks
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

busiest() { # the three threads that used most CPU between two snapshots
    local pid=$1 before=$2
    for task in /proc/"$pid"/task/*; do
        local tid=${task##*/}
        local now name
        now=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$task/stat" 2>/dev/null) || continue
        name=$(cat "$task/comm" 2>/dev/null || echo '?')
        local was
        was=$(awk -v t="$tid" '$1 == t { print $2 }' "$before")
        echo "$(( now - ${was:-0} )) $name"
    done | sort -rn | head -3 | awk -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        '{ printf "      %-16s %5.1f %%\n", $2, 100 * $1 / hz / s }'
}

measure() { # pid, label[, seconds]
    local pid=$1 label=$2 snap=$work/threads seconds=${3:-$seconds}
    : >"$snap"
    for task in /proc/"$pid"/task/*; do
        echo "${task##*/} $(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$task/stat" 2>/dev/null || echo 0)"
    done >"$snap"
    local start end
    start=$(ticks "$pid")
    sleep "$seconds"
    end=$(ticks "$pid")
    awk -v a="$start" -v b="$end" -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v l="$label" \
        'BEGIN { printf "  %-28s %6.1f %% of one CPU\n", l, 100 * (b - a) / hz / s }'
    busiest "$pid" "$snap"
}

run() { # display, program, arguments...
    local display=$1 program=$2
    shift 2
    Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    sleep 1
    DISPLAY=":$display" "$build/bin/$program" "$@" >"$work/$program.log" 2>&1 &
    local pid=$!
    echo "$program (pid $pid)"
    sleep 15
    measure "$pid" "idle after the start"
    # No window manager: the keys go to the window that holds the input focus.
    local window
    window=$(DISPLAY=":$display" xdotool search --pid "$pid" --onlyvisible --name . 2>/dev/null | head -1)
    [ -n "$window" ] && DISPLAY=":$display" xdotool windowfocus "$window" 2>/dev/null || true
    DISPLAY=":$display" xdotool key space
    measure "$pid" "while playing (so the keys arrive)" 4
    DISPLAY=":$display" xdotool key space
    sleep 5
    measure "$pid" "after a play and a pause"
    if [ "$program" = PellixPro ]; then
        DISPLAY=":$display" xdotool key ctrl+shift+o
        sleep 5
        measure "$pid" "with the scopes shown"
    fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}

display=$(( 200 + $$ % 500 ))
run "$display" PellixPro "$clip"
run "$(( display + 1 ))" ZarnPlayer "$clip"
