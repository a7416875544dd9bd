#!/usr/bin/env python3
"""Adds up the GoogleTest XML reports of the test trees and prints 'N passed, N failed'.

A test executable that ran under CTest but left no report (a crash, a time-out, or an exit
with status 0 before its cases ran) counts as one failure, so nothing that failed is hidden by
a missing file."""
import os
import re
import sys
import xml.etree.ElementTree as ET

# How many lines of a failed program's or a failed case's output are shown.
SHOWN_LINES = 20


def unfinished_cases(log):
    """The test cases each test executable had started and not ended, read from the output
    CTest prints after a test that failed or timed out (the case a hung executable was in),
    and the last lines each of them printed."""
    import re
    result = {}
    tails = {}
    current = None
    started = []
    tail = []
    head = re.compile(r"Test\s+#\d+: (\S+) \.*\*\*\*")
    other = re.compile(r"^\s*(Start\s+\d+:|\d+/\d+ Test\s+#)")
    for line in open(log, errors="replace"):
        m = head.search(line)
        if m or other.match(line):
            if current and started:
                result[current] = started
            if current:
                tails[current] = tail[-SHOWN_LINES:]
            current, started, tail = (m.group(1) if m else None), [], []
            continue
        if current:
            tail.append(line.rstrip("\n"))
            m = re.search(r"\[ RUN      \] (\S+)", line)
            if m:
                started.append(m.group(1))
            m = re.search(r"\[ +(OK|FAILED|SKIPPED) +\] (\S+)", line)
            if m and m.group(2) in started:
                started.remove(m.group(2))
    if current and started:
        result[current] = started
    if current:
        tails[current] = tail[-SHOWN_LINES:]
    return result, tails


passed = failed = skipped = 0
args = sys.argv[1:]
if len(args) >= 2 and args[0] == "--build-failures":
    # A tree that did not build counts as a failure of its own.
    failed += int(args[1])
    args = args[2:]
for tree in args:
    resdir = os.path.join(tree, "test-results")
    if not os.path.isdir(resdir):
        continue
    reported = {}
    for name in sorted(os.listdir(resdir)):
        if not name.endswith(".xml"):
            continue
        reported[name[:-4]] = 0
        try:
            root = ET.parse(os.path.join(resdir, name)).getroot()
        except ET.ParseError:
            print(f"{tree}: unreadable report {name}")
            failed += 1
            continue
        for case in root.iter("testcase"):
            if case.find("failure") is not None or case.find("error") is not None:
                failed += 1
                reported[name[:-4]] += 1
                print(f"FAILED {os.path.basename(tree)}: {case.get('classname')}.{case.get('name')}")
                # What the failed assertions said, so a failure seen once (in CI) can be read.
                for problem in list(case.iter("failure")) + list(case.iter("error")):
                    text = (problem.get("message") or problem.text or "").strip().splitlines()
                    for said in text[:SHOWN_LINES]:
                        print(f"  | {said}")
                    if len(text) > SHOWN_LINES:
                        print(f"  | ... ({len(text) - SHOWN_LINES} more lines)")
            elif case.get("status") == "notrun" or case.find("skipped") is not None:
                skipped += 1
            else:
                passed += 1
    log = tree.rstrip("/") + ".ctest.log"
    running, tails = unfinished_cases(log) if os.path.exists(log) else ({}, {})
    if os.path.exists(log):
        for line in open(log, errors="replace"):
            # "12/46 Test #40: name ....   Passed" with no report: the program ended without
            # running its cases to the end (a silent exit), which is a failure of its own.
            m = re.search(r"Test\s+#\d+: (\S+) \.+\s+Passed", line)
            if m and m.group(1) not in reported:
                failed += 1
                print(f"FAILED {os.path.basename(tree)}: {m.group(1)} passed but left no report")
            # "  3 - name (Failed)" lines of CTest's summary
            parts = line.split()
            if len(parts) >= 4 and parts[1] == "-" and parts[0].isdigit() and parts[-1].startswith("("):
                if not reported.get(parts[2]):
                    failed += 1
                    print(f"FAILED {os.path.basename(tree)}: {parts[2]} {parts[-1]} outside its test cases")
                    for case in running.get(parts[2], []):
                        print(f"  {parts[2]} was in {case} when it was stopped")
                    if tails.get(parts[2]):   # also what tools/wine-run said of it
                        print(f"  the last lines it printed:")
                        for text in tails.get(parts[2], []):
                            print(f"  | {text}")

line = f"{passed} passed, {failed} failed"
if skipped:
    line += f", {skipped} skipped"
print(line)
sys.exit(1 if failed else 0)
