#!/usr/bin/env python3
"""Checks the status values, attribute identifiers and event types of visa.h
against an independent table: the constants module of the pyvisa package.

Usage: check_constants.py VISA_H STATUS_TEXT_CPP
Exits 77 (skipped) when pyvisa cannot be imported.
"""
import re
import sys

SKIP = 77

# Names visa.h has that the pyvisa table lacks or spells otherwise. pyvisa
# gives the 32-bit window size under the plain name and has no 64-bit one.
NOT_IN_TABLE = {
    "VI_ATTR_WIN_SIZE_32", "VI_ATTR_WIN_SIZE_64",
    "VI_ERROR_INV_SESSION", "VI_ERROR_INV_LOST",
}
DIFFERENT_IN_TABLE = {"VI_ATTR_WIN_SIZE"}

CHECKED = re.compile(r"^VI_(SUCCESS|WARN|ERROR|ATTR|EVENT)\w*$|^VI_ALL_ENABLED_EVENTS$")


def evaluate(name, defines, seen=()):
    text = defines[name]
    if name in seen:
        raise ValueError("circular " + name)
    text = text.replace("(ViStatus)", "").replace("_VI_ERROR", "(-2147483647 - 1)")
    text = re.sub(r"\b(0x[0-9A-Fa-f]+|\d+)[UuLl]*\b", r"\1", text)
    text = re.sub(r"\b(VI_\w+)\b", lambda m: "(%d)" % evaluate(m.group(1), defines, seen + (name,)), text)
    if not re.fullmatch(r"[\s\d()+\-x0-9A-Fa-f]*", text):
        raise ValueError("cannot evaluate %s: %s" % (name, text))
    return eval(text)


def main():
    try:
        import pyvisa.constants as table
    except ImportError as error:
        print("skipped: the pyvisa constants module cannot be imported (%s); "
              "install Debian's python3-pyvisa" % error)
        return SKIP

    header = open(sys.argv[1]).read()
    defines = dict(re.findall(r"^#define (VI_\w+) (.+?)\s*$", header, re.M))
    failures = []
    compared = 0
    for name in sorted(defines):
        if not CHECKED.match(name):
            continue
        mine = evaluate(name, defines) & 0xFFFFFFFF
        if name in NOT_IN_TABLE:
            if hasattr(table, name):
                failures.append("%s is in the table now; check it" % name)
            continue
        if not hasattr(table, name):
            failures.append("%s = 0x%08X is not in the table" % (name, mine))
            continue
        theirs = getattr(table, name)
        theirs = int(getattr(theirs, "value", theirs)) & 0xFFFFFFFF
        if name in DIFFERENT_IN_TABLE:
            continue
        compared += 1
        if mine != theirs:
            failures.append("%s: visa.h 0x%08X, table 0x%08X" % (name, mine, theirs))

    # Every completion and error code of visa.h has a status text.
    texts = set(re.findall(r"^\s*S\((VI_\w+),", open(sys.argv[2]).read(), re.M))
    statuses = {n for n in defines if re.match(r"^VI_(SUCCESS|WARN|ERROR)", n)}
    aliases = {n for n in statuses if re.fullmatch(r"VI_\w+", defines[n].strip())}
    for name in sorted(statuses - aliases - texts):
        failures.append("%s has no status text" % name)
    for name in sorted(texts - statuses):
        failures.append("status text for %s, which visa.h does not define" % name)

    for f in failures:
        print("FAIL " + f)
    print("%d constants compared with the pyvisa table, %d statuses with texts, %d failures"
          % (compared, len(texts), len(failures)))
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
