#!/usr/bin/env python3
"""test_script_test.py SOURCE: scripts/test runs every workflow, each through a fake cmake that writes
the JUnit files the case plans, and adds up their tests: the last lines name what failed or was
skipped, each workflow that failed, and the sums; it fails where a test or a workflow did."""
import json
import shutil
import unittest

from scratch import fakes, run, scratch_folder, source_argument

SOURCE = source_argument()


def run_of(status, files=None):
    """A workflow's exit status and JUnit files, each as [tests, failures, errors, skipped, not run]."""
    return {"status": status, "junit": files or {}}


class TestScript(unittest.TestCase):
    def setUp(self):
        self.work = scratch_folder("test script test ", self.addCleanup)
        self.tree = self.work / "tree"
        shutil.copytree(SOURCE / "scripts", self.tree / "scripts")
        for build in ("build", "build-sanitize", "build-thread"):
            (self.tree / build).mkdir()
        self.path = fakes(self.work, "cmake", "dpkg-query")
        self.calls = self.work / "calls"

    def test_adds_up_every_workflows_tests_and_fails_where_one_did(self):
        thread = run_of(0, {"build-thread/junit-thread.xml": [10, 0, 0, 0, 0],
                           "build-thread/junit-thread-repeated.xml": [2, 0, 0, 0, 0]})
        fuzz = run_of(0, {"build-sanitize/junit-fuzz.xml": [3, 0, 0, 0, 0]})
        sanitize = run_of(0, {"build-sanitize/junit-sanitize.xml": [20, 0, 0, 0, 0]})
        # The last lines scripts/test prints.
        cases = [
            ("all pass", {},
             {"tests": run_of(0, {"build/junit-tests.xml": [30, 0, 0, 1, 0]}), "sanitize": sanitize, "fuzz": fuzz,
              "thread": thread},
             ["tests", "sanitize", "fuzz", "thread"], 0, ["skipped: w0.0 (tests)", "64 passed, 0 failed, 1 skipped"]),
            ("a failing test, and a workflow that stops before its tests", {},
             {"tests": run_of(1, {"build/junit-tests.xml": [30, 2, 1, 0, 0]}), "sanitize": run_of(1), "fuzz": fuzz,
              "thread": run_of(0, {"build-thread/junit-thread.xml": [10, 0, 0, 1, 0],
                                   "build-thread/junit-thread-repeated.xml": [2, 1, 0, 0, 0]})},
             ["tests", "sanitize", "fuzz", "thread"], 1,
             ["failed: w0.0 (tests), w0.1 (tests), w0.2 (tests), w1.0 (thread)", "skipped: w0.0 (thread)",
              "workflow tests failed", "workflow sanitize failed before its tests ran", "40 passed, 5 failed, 1 skipped"]),
            ("a test that could not run, in a workflow that says it passed", {},
             {"tests": run_of(0, {"build/junit-tests.xml": [30, 0, 0, 1, 1]}), "sanitize": sanitize, "fuzz": fuzz,
              "thread": thread},
             ["tests", "sanitize", "fuzz", "thread"], 1,
             ["failed: w0.1 (tests)", "skipped: w0.0 (tests)", "63 passed, 1 failed, 1 skipped"]),
            ("failures in a workflow that says it passed", {},
             {"tests": run_of(0, {"build/junit-tests.xml": [30, 1, 0, 0, 0]}), "sanitize": sanitize, "fuzz": fuzz,
              "thread": thread},
             ["tests", "sanitize", "fuzz", "thread"], 1, ["failed: w0.0 (tests)", "64 passed, 1 failed"]),
            ("no test at all", {"FUZZ_SECONDS": "0"},
             {"tests": run_of(0, {"build/junit-tests.xml": [0, 0, 0, 0, 0]}),
              "sanitize": run_of(0, {"build-sanitize/junit-sanitize.xml": [0, 0, 0, 0, 0]}),
              "thread": run_of(0, {"build-thread/junit-thread.xml": [0, 0, 0, 0, 0],
                                   "build-thread/junit-thread-repeated.xml": [0, 0, 0, 0, 0]})},
             ["tests", "sanitize", "thread"], 1, ["0 passed, 1 failed"]),
            ("no fuzzing", {"FUZZ_SECONDS": "0"},
             {"tests": run_of(0, {"build/junit-tests.xml": [30, 0, 0, 0, 0]}), "sanitize": sanitize, "thread": thread},
             ["tests", "sanitize", "thread"], 0, ["62 passed, 0 failed"]),
        ]
        for name, env, plan, workflows, status, last_lines in cases:
            with self.subTest(name):
                self.calls.unlink(missing_ok=True)
                for old in self.tree.glob("build*/junit-*.xml"):
                    old.unlink()
                # A JUnit file an earlier run left must not count.
                (self.tree / "build-sanitize/junit-sanitize.xml").write_text(
                    '<testsuite tests="99">' + '<testcase name="stale" status="run"/>' * 99 + "</testsuite>")
                (self.work / "plan.json").write_text(json.dumps(plan))
                result = run(["scripts/test"], self.tree,
                             {"FAKE_PLAN": str(self.work / "plan.json"), "FAKE_CALLS": str(self.calls), **env},
                             unset={"FUZZ_SECONDS"}, path=self.path)
                self.assertEqual(self.calls.read_text().split(), workflows, result.stdout + result.stderr)
                lines = result.stdout.strip().splitlines()
                self.assertEqual(lines[-len(last_lines):], last_lines, result.stdout + result.stderr)
                self.assertEqual(result.returncode, status)


if __name__ == "__main__":
    unittest.main(verbosity=2)
