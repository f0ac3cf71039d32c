#!/usr/bin/env python3
"""Times rorazere-batch against its peers on camera-like photos, fairly.

Run through bench/compare_peers.sh, which installs the peers and builds the
program. Every command gets the same advantages as rorazere-batch with its two
workers: two processes at once, one library thread each, and a reduced JPEG
decode where the peer offers one. Each round runs every command once, in an
order shuffled for that round; the table shows the median and the spread
(lowest..highest) of wall time, of CPU seconds (user + system of the whole
process tree) and of the peak memory summed over the processes alive at once.
Quality sits beside speed: the result sizes against the expected ones, and the
PSNR of each result to a reference made from a full decode.

Tasks:
  A  width 750, keep ratio, quality 90
  B  A + a text watermark + a 3-pixel border
  C  re-encode at quality 80
The floor is libjpeg-turbo alone: djpeg (at the decoder's reduced scale for A
and B) piped into cjpeg, two at a time.
"""

import argparse
import json
import os
import random
import re
import shlex
import statistics
import struct
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

CONVERT = "/usr/bin/convert-im6.q16"
MOGRIFY = "/usr/bin/mogrify-im6.q16"
COMPARE = "/usr/bin/compare-im6.q16"
IDENTIFY = "/usr/bin/identify-im6.q16"
ADOBE_RGB = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"
CORPUS_VERSION = "2"  # bump when the generator changes: the corpus is rebuilt
WIDTH, HEIGHT = 4000, 3000
# Pictures that carry an EXIF orientation (index -> EXIF value), and the one
# tagged Adobe RGB. Index 0..: present whenever the corpus has that many.
ORIENTED = {1: 6, 4: 8, 7: 3}
ADOBE_INDEX = 2


# ---------------------------------------------------------------- corpus

def exif_with_orientation(value):
    """An APP1 segment holding a minimal EXIF block with one orientation tag."""
    tiff = b"II*\x00" + struct.pack("<I", 8)
    tiff += struct.pack("<H", 1) + struct.pack("<HHIHH", 0x0112, 3, 1, value, 0)
    tiff += struct.pack("<I", 0)
    payload = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def insert_after_soi(path, segment):
    data = path.read_bytes()
    path.write_bytes(data[:2] + segment + data[2:])


def make_picture(path, index):
    """A 4000 x 3000 photo-like JPEG: soft fractal light, hard-edged shapes
    (the detail a lens resolves), a slight lens blur and sensor noise; 4:2:0 at
    quality 92 as cameras write."""
    rng = random.Random(1000 + index)
    draw = []
    for _ in range(60):
        colour = "#%02x%02x%02x" % (rng.randrange(256), rng.randrange(256), rng.randrange(256))
        x, y = rng.randrange(WIDTH), rng.randrange(HEIGHT)
        kind = rng.randrange(3)
        if kind == 0:
            w, h = rng.randrange(20, 900), rng.randrange(20, 700)
            draw += ["-fill", colour, "-stroke", "none", "-draw", f"rectangle {x},{y} {x + w},{y + h}"]
        elif kind == 1:
            x2, y2 = rng.randrange(WIDTH), rng.randrange(HEIGHT)
            draw += ["-fill", "none", "-stroke", colour, "-strokewidth", str(rng.randrange(1, 9)),
                     "-draw", f"line {x},{y} {x2},{y2}"]
        else:
            r = rng.randrange(10, 400)
            draw += ["-fill", colour, "-stroke", "none", "-draw", f"circle {x},{y} {x + r},{y}"]
    cmd = [CONVERT, "-seed", str(index + 1), "-size", f"{WIDTH // 4}x{HEIGHT // 4}", "plasma:fractal",
           "-resize", f"{WIDTH}x{HEIGHT}!", *draw, "-blur", "0x0.8",
           "-attenuate", "0.5", "+noise", "Gaussian"]
    if index == ADOBE_INDEX:
        cmd += ["-profile", ADOBE_RGB]
    cmd += ["-sampling-factor", "2x2", "-quality", "92", str(path)]
    subprocess.run(cmd, check=True)
    if index in ORIENTED:
        insert_after_soi(path, exif_with_orientation(ORIENTED[index]))


def build_corpus(folder, count):
    folder.mkdir(parents=True, exist_ok=True)
    stamp = folder / ".version"
    if not stamp.exists() or stamp.read_text() != CORPUS_VERSION:
        for old in folder.glob("*.jpg"):
            old.unlink()
        stamp.write_text(CORPUS_VERSION)
    pictures = [folder / f"photo{i + 1:03d}.jpg" for i in range(count)]

    def make(i):
        p = pictures[i]
        if not p.exists():
            print(f"making {p.name}", file=sys.stderr)
            tmp = p.with_suffix(".tmp.jpg")
            make_picture(tmp, i)
            tmp.rename(p)

    with ThreadPoolExecutor(max_workers=2) as pool:
        list(pool.map(make, range(count)))
    return pictures


# ---------------------------------------------------------------- settings

A_SETTINGS = ["bSize=1", "zoomType=0", "sizeType=0", "zoomUnit=0", "sizeValue=750",
              "bZoomSameScale=1", "bQuanlity=1", "quanlity=90", "qualityMode=0"]
B_EXTRA = ["bSYText=1", "sy_text=版权所有 rorazere", "sy_text_fontName=文泉驿正黑",
           "sy_text_fontSize=26", "sy_text_opacity=100", "sy_text_w_direction=2",
           "sy_text_w_value=16", "sy_text_h_direction=2", "sy_text_h_value=16",
           "sy_text_htmlColor=#ffffff", "sy_text_weight=400", "sy_text_background_color=-1",
           "bBorder=1", "border_location=0", "border_size=3", "border_color=0", "border_padding=0"]
C_SETTINGS = ["bQuanlity=1", "quanlity=80", "qualityMode=0"]


def write_settings(work):
    files = {"A": A_SETTINGS, "B": A_SETTINGS + B_EXTRA, "C": C_SETTINGS}
    for task, lines in files.items():
        (work / f"{task}.sz").write_bytes(("\r\n".join(lines) + "\r\n").encode("gbk"))


# ---------------------------------------------------------------- commands

def two_lists(pictures):
    return [pictures[0::2], pictures[1::2]]


def commands_for(task, pictures, batch, work, font):
    """(name, kind, builder) where builder(out) returns the shell command line."""
    q = lambda paths: " ".join(shlex.quote(str(p)) for p in paths)
    halves = [h for h in two_lists(pictures) if h]
    # Two processes at once, each over its half of the list.
    def split(prefix):
        return lambda out: " & ".join(f"{prefix(out)} {q(h)}" for h in halves) + " & wait"
    # Two at a time, one process (or pipe) per picture.
    def each(line):
        listing = " ".join(shlex.quote(str(p)) for p in pictures)
        return lambda out: (f"printf '%s\\0' {listing} | xargs -0 -P2 -n1 sh -c "
                            + shlex.quote(line.replace("OUT", shlex.quote(str(out)))) + " sh")
    mog = f"MAGICK_THREAD_LIMIT=1 {MOGRIFY}"
    rz = lambda out: (f"{shlex.quote(str(batch))} --quiet --jobs 2 --settings "
                      f"{shlex.quote(str(work / (task + '.sz')))} --output {shlex.quote(str(out))} "
                      + q(pictures))
    if task in ("A", "B"):
        extra = ""
        if task == "B":
            extra = (f" -font {shlex.quote(font)} -pointsize 35 -fill white -gravity southeast"
                     f" -annotate +16+16 {shlex.quote('版权所有 rorazere')}"
                     " -bordercolor black -border 3")
        ops = f"-auto-orient -resize 750x{extra} -quality 90"
        cmds = [
            ("rorazere-batch", rz),
            ("mogrify x2", split(lambda out: f"{mog} -path {shlex.quote(str(out))} {ops}")),
            ("mogrify jpeg:size x2",
             split(lambda out: f"{mog} -define jpeg:size=750x750 -path {shlex.quote(str(out))} {ops}")),
        ]
        if task == "A":
            cmds.append(("vipsthumbnail x2", split(
                lambda out: f"VIPS_CONCURRENCY=1 vipsthumbnail --size 750x -o "
                            f"{shlex.quote(str(out))}/%s.jpg[Q=90,subsample-mode=on]")))
        cmds.append(("floor djpeg|cjpeg x2", each(
            'djpeg -scale 1/4 "$1" | cjpeg -quality 90 -sample 2x2 -optimize > OUT/"$(basename "$1")"')))
        return cmds
    return [
        ("rorazere-batch", rz),
        ("mogrify x2", split(lambda out: f"{mog} -path {shlex.quote(str(out))} -auto-orient -quality 80")),
        ("vips autorot x2", each(
            'VIPS_CONCURRENCY=1 vips autorot "$1" OUT/"$(basename "$1")"[Q=80]')),
        ("floor djpeg|cjpeg x2", each(
            'djpeg "$1" | cjpeg -quality 80 -optimize > OUT/"$(basename "$1")"')),
    ]


# ---------------------------------------------------------------- measuring

def session_rss_kb(sid):
    total = 0
    for entry in os.scandir("/proc"):
        if not entry.name.isdigit():
            continue
        try:
            with open(f"/proc/{entry.name}/stat", "rb") as f:
                stat = f.read()
            fields = stat[stat.rindex(b")") + 2:].split()
            if int(fields[3]) != sid:  # session id
                continue
            with open(f"/proc/{entry.name}/statm", "rb") as f:
                total += int(f.read().split()[1]) * (os.sysconf("SC_PAGE_SIZE") // 1024)
        except (OSError, ValueError, IndexError):
            continue
    return total


def measure(line):
    """Runs a shell line in its own session: wall seconds, CPU seconds of the
    whole tree, peak MB of the resident sets summed over the session."""
    start = time.monotonic()
    proc = subprocess.Popen(["bash", "-c", line], start_new_session=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak = [0]
    done = threading.Event()

    def sample():
        while not done.is_set():
            peak[0] = max(peak[0], session_rss_kb(proc.pid))
            done.wait(0.02)

    sampler = threading.Thread(target=sample)
    sampler.start()
    try:
        _, status, usage = os.wait4(proc.pid, 0)
    except BaseException:
        os.killpg(proc.pid, 15)  # an interrupted bench leaves nothing running
        done.set()
        raise
    wall = time.monotonic() - start
    done.set()
    sampler.join()
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"failed ({os.waitstatus_to_exitcode(status)}): {line}\n{err[-2000:]}")
    return wall, usage.ru_utime + usage.ru_stime, peak[0] / 1024


def load_average():
    return os.getloadavg()[0]


# ---------------------------------------------------------------- quality

def image_size(path):
    out = subprocess.run([IDENTIFY, "-format", "%w %h", str(path)], check=True,
                         capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def psnr(reference, result):
    r = subprocess.run([COMPARE, "-metric", "PSNR", str(reference), str(result), "null:"],
                       capture_output=True, text=True)
    text = r.stderr.strip().split()[0] if r.stderr.strip() else "0"
    return float("inf") if text == "inf" else float(text)


def make_references(task, pictures, folder):
    """Full decode, then the same resize, kept losslessly (8-bit PPM). B is
    judged against A's reference: the watermark and the border are compared
    by eye, the rest of the picture by number."""
    folder.mkdir(parents=True, exist_ok=True)
    refs = {}
    for p in pictures:
        ref = folder / (p.stem + ".ppm")
        if not ref.exists():
            ops = ["-auto-orient"]
            if task in ("A", "B"):
                ops += ["-resize", "750x"]
            subprocess.run([CONVERT, str(p), *ops, "-depth", "8", str(ref)], check=True)
        refs[p.name] = ref
    return refs


# B: the border (3 pixels) and the bottom strip that holds the text are left out.
B_BORDER, B_TEXT_STRIP = 3, 80


def comparable(task, result, ref, scratch):
    """(result, reference) of the same size to compare, or None when the
    result does not have the size it should."""
    w, h = image_size(ref)
    if task != "B":
        return (result, ref) if image_size(result) == (w, h) else None
    if image_size(result) != (w + 2 * B_BORDER, h + 2 * B_BORDER):
        return None
    crop = f"{w}x{h - B_TEXT_STRIP}+0+0"
    a, b = scratch / "result.ppm", scratch / "reference.ppm"
    subprocess.run([CONVERT, str(result), "-shave", f"{B_BORDER}x{B_BORDER}", "-crop", crop,
                    "+repage", str(a)], check=True)
    subprocess.run([CONVERT, str(ref), "-crop", crop, "+repage", str(b)], check=True)
    return a, b


def judge(task, out, pictures, refs, sample, scratch):
    """(sizes right, results checked, median PSNR, lowest PSNR)."""
    right = 0
    values = []
    for p in pictures:
        result = out / p.name
        if result.exists() and comparable(task, result, refs[p.name], scratch) is not None:
            right += 1
    for p in sample:
        result = out / p.name
        # A result of another size (the floor does not resize) has no PSNR.
        pair = comparable(task, result, refs[p.name], scratch) if result.exists() else None
        if pair:
            values.append(psnr(pair[1], pair[0]))
    finite = [v for v in values if v != float("inf")] or [99.0]
    if not values:
        return right, len(pictures), None, None
    return right, len(pictures), statistics.median(finite), min(finite)


def against_full_decode_peer(out, peer, sample):
    """Median PSNR of a command's results to the plain mogrify results (a full
    decode, the same resize and the same encoder): what a shortcut costs,
    apart from the encoder's own loss."""
    values = []
    for p in sample:
        a, b = out / p.name, peer / p.name
        if a.exists() and b.exists() and image_size(a) == image_size(b):
            v = psnr(b, a)
            values.append(99.0 if v == float("inf") else v)
    return statistics.median(values) if values else None


# ---------------------------------------------------------------- main

def spread(values, fmt):
    return f"{fmt % statistics.median(values)} ({fmt % min(values)}..{fmt % max(values)})"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--count", type=int, default=10)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--work", default="/tmp/rorazere-bench")
    ap.add_argument("--batch", required=True)
    ap.add_argument("--tasks", default="ABC")
    ap.add_argument("--only", default="", help="comma-separated command names to run (others skipped)")
    ap.add_argument("--json", default="", help="also write the raw figures here")
    args = ap.parse_args()

    work = Path(args.work)
    pictures = build_corpus(work / "corpus", args.count)
    write_settings(work)
    font = subprocess.run(["fc-match", "-f", "%{file}", "WenQuanYi Zen Hei"], check=True,
                          capture_output=True, text=True).stdout
    # The quality sample: the oriented and the Adobe RGB pictures are among the first four.
    sample = pictures[:4]

    commands = []
    for task in args.tasks:
        for name, builder in commands_for(task, pictures, Path(args.batch), work, font):
            if args.only and name not in args.only.split(","):
                continue
            commands.append((task, name, builder))

    figures = {(t, n): {"wall": [], "cpu": [], "mem": [], "load": []} for t, n, _ in commands}
    quality = {}
    outputs = {}
    for round_number in range(args.rounds):
        order = list(commands)
        random.Random(round_number).shuffle(order)
        for task, name, builder in order:
            out = work / "out" / task / re.sub(r"[^A-Za-z0-9]+", "_", name)
            subprocess.run(["rm", "-rf", str(out)], check=True)
            out.mkdir(parents=True)
            load = load_average()
            wall, cpu, mem = measure(builder(out))
            f = figures[(task, name)]
            f["wall"].append(wall), f["cpu"].append(cpu), f["mem"].append(mem), f["load"].append(load)
            if (task, name) not in quality:
                refs = make_references(task, pictures, work / "reference" / ("A" if task == "B" else task))
                quality[(task, name)] = judge(task, out, pictures, refs, sample, work)
                outputs[(task, name)] = out
        print(f"round {round_number + 1}/{args.rounds} done (load {load_average():.1f})",
              file=sys.stderr)

    n = len(pictures)
    print(f"{n} pictures {WIDTH}x{HEIGHT} (4:2:0, q92; {len([i for i in ORIENTED if i < n])} with EXIF "
          f"orientation, {1 if ADOBE_INDEX < n else 0} Adobe RGB), {args.rounds} rounds, "
          f"2 processes/workers each; median (lowest..highest)")
    header = (f"{'':2} {'command':22} {'wall s':>20} {'CPU s':>20} {'CPU ms/pic':>10} "
              f"{'pic/s':>6} {'peak MB':>16} {'load':>4} {'CPU/floor':>9} {'sizes':>6} "
              f"{'PSNR dB med/min':>15} {'vs mogrify':>10}")
    print(header)
    table = []
    for task in args.tasks:
        rows = [(nm, figures[(t, nm)]) for t, nm, _ in commands if t == task]
        floor = dict(rows).get("floor djpeg|cjpeg x2")
        for nm, f in rows:
            cpu_pic = statistics.median(f["cpu"]) / n * 1000
            ratio = (statistics.median(f["cpu"]) / statistics.median(floor["cpu"])) if floor else 0
            right, total, med, low = quality[(task, nm)]
            peer = outputs.get((task, "mogrify x2"))
            peer_db = (against_full_decode_peer(outputs[(task, nm)], peer, sample)
                       if peer and nm != "mogrify x2" and task != "B" else None)
            print(f"{task:2} {nm:22} {spread(f['wall'], '%.2f'):>20} {spread(f['cpu'], '%.2f'):>20} "
                  f"{cpu_pic:10.0f} {n / statistics.median(f['wall']):6.1f} "
                  f"{spread(f['mem'], '%.0f'):>16} {statistics.median(f['load']):4.1f} "
                  f"{ratio:8.2f}x {right:>2}/{total:<3} "
                  + (f"{med:7.1f}/{low:<7.1f}" if med is not None else f"{'-':>7}{'':8}")
                  + (f" {peer_db:10.1f}" if peer_db is not None else f" {'-':>10}"))
            table.append({"task": task, "command": nm, **f, "sizes_right": right,
                          "psnr_median": med, "psnr_min": low})
    print("sizes: results of the size a full decode gives; PSNR over the first "
          f"{len(sample)} pictures against a full decode with the same resize (B: without its "
          f"border and the bottom {B_TEXT_STRIP} rows that hold the text); vs mogrify: PSNR to "
          "the plain mogrify results (full decode, same resize and encoder)")
    if args.json:
        Path(args.json).write_text(json.dumps(table, indent=1))


if __name__ == "__main__":
    main()
