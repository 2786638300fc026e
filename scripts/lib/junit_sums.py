#!/usr/bin/env python3
"""junit_sums.py WORKFLOW=FILE...: the tests ctest's JUnit FILEs count, as a first line "PASSED
FAILED SKIPPED", then a line "failed: ..." and one "skipped: ...", where there are any, naming each
test with its WORKFLOW. A FILE that is not there counts nothing."""
import os
import sys
import xml.etree.ElementTree as ET


def status_of(case):
    """passed, failed or skipped: ctest marks a test it could not run notrun, as it does one that
    skipped itself, but with a message other than its SKIP_ ones."""
    status, skip = case.get("status"), case.find("skipped")
    if status == "disabled" or (status == "notrun" and skip is not None and skip.get("message", "").startswith("SKIP_")):
        return "skipped"
    if status in ("fail", "notrun") or case.find("failure") is not None or case.find("error") is not None:
        return "failed"
    return "passed"


def main(arguments):
    names = {"passed": [], "failed": [], "skipped": []}
    for argument in arguments:
        workflow, path = argument.split("=", 1)
        if os.path.exists(path):
            for case in ET.parse(path).getroot().iter("testcase"):
                names[status_of(case)].append(f"{case.get('name')} ({workflow})")
    print(len(names["passed"]), len(names["failed"]), len(names["skipped"]))
    for kind in ("failed", "skipped"):
        if names[kind]:
            print(f"{kind}: " + ", ".join(names[kind]))


if __name__ == "__main__":
    main(sys.argv[1:])
