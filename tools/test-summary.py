#!/usr/bin/env python3
"""Adds up the GoogleTest XML reports of the test trees and prints 'N passed, N failed'.

A test executable that ran under CTest but left no report (a crash, a time-out) counts as
one failure, so nothing that failed is hidden by a missing file."""
import os
import sys
import xml.etree.ElementTree as ET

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
            elif case.get("status") == "notrun" or case.find("skipped") is not None:
                skipped += 1
            else:
                passed += 1
    log = tree.rstrip("/") + ".ctest.log"
    if os.path.exists(log):
        for line in open(log, errors="replace"):
            # "  3 - name (Failed)" lines of CTest's summary
            parts = line.split()
            if len(parts) >= 4 and parts[1] == "-" and parts[0].isdigit() and parts[-1].startswith("("):
                if not reported.get(parts[2]):
                    failed += 1
                    print(f"FAILED {os.path.basename(tree)}: {parts[2]} {parts[-1]} outside its test cases")

line = f"{passed} passed, {failed} failed"
if skipped:
    line += f", {skipped} skipped"
print(line)
sys.exit(1 if failed else 0)
