#!/usr/bin/python3
"""The real plotter in a busy harbour: ZelvoC on a private Xvfb with openbox,
reading HarbourFeed's 1,000 AIS targets (every one's track recorded) over TCP.

After a settling time it counts the fdatasync and fsync calls for a window of
seconds, on the GUI thread (the process's main thread) and on the others, then
sends SIGTERM and measures the time to the exit, with the syncs and opens of
files the close made. Under strace (--strace) the counts are exact and the
times longer; without it only the times are measured.

    harbour_measure.py BUILD_DIR [--strace] [--settle S] [--window S] [--keep]
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--strace", action="store_true")
    parser.add_argument("--settle", type=float, default=60.0)
    parser.add_argument("--window", type=float, default=15.0)
    parser.add_argument("--keep", action="store_true", help="keep the folder (settings, maps, strace output)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

    root = tempfile.mkdtemp(prefix="zelvo-harbour-")
    program = os.path.join(root, "program")
    for sub in ("program", "home", "config", "run", "program/PolHydro"):
        os.makedirs(os.path.join(root, sub))
    os.chmod(os.path.join(root, "run"), 0o700)
    for name in os.listdir(os.path.join(source, "data")):
        path = os.path.join(source, "data", name)
        if os.path.isfile(path):
            shutil.copy(path, program)
    open(os.path.join(program, "PolHydro", "CS3_10HC.dat"), "a").close()
    env = dict(os.environ, ZELVO_REGISTRY=os.path.join(root, "registry.db"), ZELVO_PROGRAM_DIR=program,
               HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
               XDG_RUNTIME_DIR=os.path.join(root, "run"))
    env.pop("QT_QPA_PLATFORM", None)
    port = 20000 + os.getpid() % 20000
    feed_tool = os.path.join(build, "bench", "HarbourFeed")
    subprocess.run([feed_tool, "prepare", str(port)], env=env, cwd=program, check=True)

    processes = []
    try:
        feed = subprocess.Popen([feed_tool, "serve", str(port)], env=env, cwd=program)
        processes.append(feed)
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                pass_fds=(write,), stderr=subprocess.DEVNULL)
        processes.append(xvfb)
        os.close(write)
        display = ":" + os.read(read, 16).decode().strip()
        os.close(read)
        env["DISPLAY"] = display
        processes.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        trace = os.path.join(root, "strace.txt")
        command = [os.path.join(build, "bin", "ZelvoC")]
        if args.strace:
            command = ["strace", "-f", "-qq", "-ttt", "-y", "-e", "trace=fdatasync,fsync,open,openat,unlink,exit_group", "-o", trace] + command
        output = open(os.path.join(root, "output.txt"), "w")
        plotter = subprocess.Popen(command, env=env, cwd=program, stdout=output, stderr=subprocess.STDOUT)
        processes.append(plotter)
        time.sleep(1.0)
        pid = plotter.pid
        if args.strace:
            children = subprocess.run(["pgrep", "-P", str(plotter.pid)], capture_output=True, text=True).stdout.split()
            pid = int(children[0])

        time.sleep(args.settle)
        tracks = os.path.join(program, "Plot", "Harbour")
        window_start = time.time()
        time.sleep(args.window)
        window_end = time.time()
        track_files = len([n for n in os.listdir(tracks) if n.endswith(".trk")])
        os.kill(pid, signal.SIGTERM)
        term = time.time()
        plotter.wait(timeout=120)
        exit_seconds = time.time() - term
        print("track files at the close: %d" % track_files)
        print("SIGTERM to exit: %.2f s (exit code %d)" % (exit_seconds, plotter.returncode))
        if args.strace:
            report(trace, pid, window_start, window_end, term, args.window)
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        if args.keep:
            print("kept: " + root)
        else:
            shutil.rmtree(root, ignore_errors=True)


def report(trace, gui, window_start, window_end, term, window):
    call = re.compile(r"^(\d+)\s+([\d.]+)\s+(fdatasync|fsync|openat|open)\((.*)")
    counts = {"gui": 0, "other": 0, "close syncs": 0, "close gui syncs": 0, "close opens": 0}
    files = {}
    closing = {}
    with open(trace) as lines:
        for line in lines:
            found = call.match(line)
            if not found:
                continue
            tid, stamp, name = int(found.group(1)), float(found.group(2)), found.group(3)
            if name in ("fdatasync", "fsync"):
                if window_start <= stamp < window_end:
                    counts["gui" if tid == gui else "other"] += 1
                    if tid == gui:
                        target = re.search(r"<([^>]*)>", found.group(4))
                        kind = os.path.basename(target.group(1)) if target else "?"
                        kind = ".trk" if kind.endswith(".trk") else kind
                        files[kind] = files.get(kind, 0) + 1
                if stamp >= term:
                    counts["close syncs"] += 1
                    counts["close gui syncs"] += tid == gui
                    target = re.search(r"<([^>]*)>", found.group(4))
                    kind = os.path.basename(target.group(1)) if target else "?"
                    kind = ".trk" if kind.endswith(".trk") else kind
                    closing[kind] = closing.get(kind, 0) + 1
            elif stamp >= term and "/Plot/" in found.group(4):
                counts["close opens"] += 1
    print("fdatasync/fsync in %.0f s: GUI thread %d %s, other threads %d" %
          (window, counts["gui"], sorted(files.items()), counts["other"]))
    print("at the close: %d syncs (%d on the GUI thread) %s, %d opens of map files" %
          (counts["close syncs"], counts["close gui syncs"], sorted(closing.items()), counts["close opens"]))


if __name__ == "__main__":
    sys.exit(main())
