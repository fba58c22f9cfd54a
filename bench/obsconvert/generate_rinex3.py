#!/usr/bin/env python3
"""Writes a synthetic multi-GNSS RINEX 3.04 observation file.

The satellites move along straight lines in range, so code, phase and
Doppler agree with each other; signal strengths, the odd missing value and
the odd loss of lock vary from a fixed seed, so two runs with the same
arguments give the same file.

    generate_rinex3.py OUT [--epochs N | --megabytes M] [--rate SECONDS]
                           [--satellites G12,R8,E9,C8,J2,S2] [--event-every K]

--megabytes writes epochs until the file reaches that size. --event-every K
puts an event record (new header information, with a comment) after every
K-th epoch.
"""

import argparse
import random
import sys

# Codes per system; G and E list more than 13, so their records take a
# continuation line, and the codes RINEX 2 wants are not all among the first 13.
CODES = {
    "G": "C1C L1C D1C S1C C1W S1W C2W L2W D2W S2W C2L L2L D2L S2L C5Q L5Q D5Q S5Q".split(),
    "R": "C1C L1C D1C S1C C1P L1P C2C L2C D2C S2C C2P L2P".split(),
    "E": "C1C L1C D1C S1C C5Q L5Q D5Q S5Q C7Q L7Q D7Q S7Q C8Q L8Q D8Q S8Q".split(),
    "C": "C2I L2I D2I S2I C7I L7I D7I S7I C6I L6I D6I S6I".split(),
    "J": "C1C L1C D1C S1C C2L L2L D2L S2L C5Q L5Q D5Q S5Q".split(),
    "S": "C1C L1C D1C S1C".split(),
}
C = 299792458.0
FREQ = {"1": 1575.42e6, "2": 1227.60e6, "5": 1176.45e6, "6": 1268.52e6, "7": 1207.14e6, "8": 1191.795e6}
FREQ_R = {"1": 1602.0e6, "2": 1246.0e6}
SYSTEM_ORDER = "GRECJS"


def header_line(text, label):
    return f"{text:<60}{label}"


def obs_types_lines(system):
    codes = CODES[system]
    lines = []
    for start in range(0, len(codes), 13):
        chunk = " ".join(codes[start:start + 13])
        head = f"{system}  {len(codes):3d}" if start == 0 else " " * 6
        lines.append(header_line(f"{head} {chunk}", "SYS / # / OBS TYPES"))
    return lines


def header(first, rate, comment):
    y, mo, d, h, mi, s = first
    lines = [
        header_line("     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE"),
        header_line("generate_rinex3     kelvane             20240110 000000 UTC", "PGM / RUN BY / DATE"),
        header_line(comment, "COMMENT"),
        header_line("SYNT", "MARKER NAME"),
        header_line("SYNT00XXX", "MARKER NUMBER"),
        header_line("GEODETIC", "MARKER TYPE"),
        header_line("kelvane bench       kelvane", "OBSERVER / AGENCY"),
        header_line("0000001             SYNTHETIC RECEIVER  1.0", "REC # / TYPE / VERS"),
        header_line("0000001             SYNTHETIC ANT       NONE", "ANT # / TYPE"),
        header_line("  4027893.7800   307045.6400  4919474.9100", "APPROX POSITION XYZ"),
        header_line("        0.0000        0.0000        0.0000", "ANTENNA: DELTA H/E/N"),
    ]
    for system in SYSTEM_ORDER:
        lines += obs_types_lines(system)
    lines += [
        header_line(f"{rate:10.3f}", "INTERVAL"),
        header_line(f"{y:6d}{mo:6d}{d:6d}{h:6d}{mi:6d}{s:13.7f}     GPS", "TIME OF FIRST OBS"),
        header_line("    18", "LEAP SECONDS"),
        header_line("", "END OF HEADER"),
    ]
    return lines


class Satellite:
    def __init__(self, system, prn, rng):
        self.system = system
        self.prn = prn
        self.range0 = rng.uniform(20.0e6, 25.5e6)
        self.velocity = rng.uniform(-800.0, 800.0)
        self.snr = rng.uniform(35.0, 50.0)
        self.freq = {}
        for band in "125678":
            f = FREQ_R.get(band, FREQ[band]) if system == "R" else FREQ[band]
            if system == "R":
                f += (prn % 14 - 7) * (562.5e3 if band == "1" else 437.5e3)
            self.freq[band] = f

    def line(self, t, rng):
        r = self.range0 + self.velocity * t
        fields = []
        for code in CODES[self.system]:
            kind, band = code[0], code[1]
            wavelength = C / self.freq[band]
            if rng.random() < 0.01:
                fields.append(" " * 16)
                continue
            lli = " "
            if kind == "C":
                v = r + rng.uniform(-0.8, 0.8)
            elif kind == "L":
                v = r / wavelength + rng.uniform(-0.01, 0.01)
                lli = "1" if rng.random() < 0.001 else " "
            elif kind == "D":
                v = -self.velocity / wavelength
            else:
                v = self.snr + rng.uniform(-1.5, 1.5)
            ssi = str(max(1, min(9, int(self.snr / 6))))
            fields.append(f"{v:14.3f}{lli}{ssi}")
        return (f"{self.system}{self.prn:02d}" + "".join(fields)).rstrip()


def calendar(first, seconds):
    y, mo, d, h, mi, s = first
    total = ((h * 60) + mi) * 60 + s + seconds
    days, rest = divmod(total, 86400)
    return y, mo, d + int(days), int(rest // 3600), int(rest % 3600 // 60), rest % 60


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("out")
    p.add_argument("--epochs", type=int, default=0)
    p.add_argument("--megabytes", type=float, default=0.0)
    p.add_argument("--rate", type=float, default=1.0)
    p.add_argument("--satellites", default="G12,R8,E9,C8,J2,S2")
    p.add_argument("--event-every", type=int, default=0)
    p.add_argument("--comment", default="synthetic data for obsconvert benchmarks")
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    if a.epochs <= 0 and a.megabytes <= 0:
        p.error("give --epochs or --megabytes")

    rng = random.Random(a.seed)
    satellites = []
    for item in a.satellites.split(","):
        system, count = item[0], int(item[1:])
        if system not in CODES:
            p.error(f"unknown system {system}")
        prns = rng.sample(range(1, 33), count)
        satellites += [Satellite(system, prn, rng) for prn in sorted(prns)]

    first = (2024, 1, 10, 0, 0, 0.0)
    limit = a.megabytes * 1e6
    written = 0
    with open(a.out, "w", newline="\n", buffering=1 << 20) as f:
        text = "\n".join(header(first, a.rate, a.comment)) + "\n"
        f.write(text)
        written += len(text)
        epoch = 0
        while (a.epochs and epoch < a.epochs) or (not a.epochs and written < limit):
            t = epoch * a.rate
            y, mo, d, h, mi, s = calendar(first, t)
            lines = [f"> {y:4d} {mo:02d} {d:02d} {h:02d} {mi:02d}{s:11.7f}  0{len(satellites):3d}"]
            lines += [sat.line(t, rng) for sat in satellites]
            epoch += 1
            if a.event_every and epoch % a.event_every == 0:
                y, mo, d, h, mi, s = calendar(first, t + a.rate / 2)
                lines.append(f"> {y:4d} {mo:02d} {d:02d} {h:02d} {mi:02d}{s:11.7f}  4  2")
                lines.append(header_line("antenna height measured again", "COMMENT"))
                lines.append(header_line("        0.0015        0.0000        0.0000", "ANTENNA: DELTA H/E/N"))
            text = "\n".join(lines) + "\n"
            f.write(text)
            written += len(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
