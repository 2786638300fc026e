#!/usr/bin/env python3
"""test_script_test.py SOURCE: scripts/test, through a fake cmake that logs what it is asked, runs
every workflow from the clone whatever CDPATH says, names the workflows that failed, and leaves no
process behind when told to stop; its sums (scripts/lib/junit_sums.py) count the tests of small
JUnit files as ctest writes them."""
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from scratch import fakes, run, scratch_folder, source_argument

SOURCE = source_argument()
JUNIT = SOURCE / "tests/user/junit"


class TestScript(unittest.TestCase):
    def setUp(self):
        self.work = scratch_folder("test script test ", self.addCleanup)
        self.tree = self.work / "tree"
        shutil.copytree(SOURCE / "scripts", self.tree / "scripts")
        (self.tree / "build").mkdir()
        self.path = fakes(self.work, "cmake", "dpkg-query")
        self.calls = self.work / "calls"
        # A folder CDPATH leads to, holding a scripts/ of its own.
        self.elsewhere = self.work / "elsewhere"
        (self.elsewhere / "scripts").mkdir(parents=True)

    def scripts_test(self, env):
        return run(["scripts/test"], self.tree, {"FAKE_CALLS": str(self.calls), "CDPATH": str(self.elsewhere), **env},
                   unset={"FUZZ_SECONDS"}, path=self.path)

    def test_runs_every_workflow_from_the_clone_and_names_those_that_failed(self):
        cases = [
            # The fake writes no JUnit file: no test ran.
            ("every workflow", {}, ["tests", "sanitize", "fuzz", "thread"],
             ["scripts/test: no test ran", "0 passed, 1 failed"]),
            ("no fuzzing", {"FUZZ_SECONDS": "0"}, ["tests", "sanitize", "thread"], ["scripts/test: no test ran"]),
            ("two fail", {"FAKE_FAILING": "tests thread"}, ["tests", "sanitize", "fuzz", "thread"],
             ["workflow tests failed before its tests ran", "workflow thread failed before its tests ran",
              "0 passed, 2 failed"]),
            # What a filter that matches nothing gives: the workflow fails, its tests all passed.
            ("one fails whose tests passed", {"FAKE_FAILING": "tests", "FAKE_JUNIT": str(JUNIT / "passing.xml")},
             ["tests", "sanitize", "fuzz", "thread"], ["workflow tests failed", "1 passed, 0 failed, 1 skipped"]),
        ]
        for name, env, workflows, said in cases:
            with self.subTest(name):
                self.calls.unlink(missing_ok=True)
                result = self.scripts_test(env)
                calls = self.calls.read_text().splitlines()
                self.assertEqual(calls, [f"{self.tree} --workflow --preset {w}" for w in workflows], result.stdout)
                for line in said:
                    self.assertIn(line + "\n", result.stdout + result.stderr)
                self.assertEqual(result.returncode, 1)

    def test_a_signal_stops_every_workflow_and_what_it_started(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                hang = self.work / "hanging"
                hang.unlink(missing_ok=True)
                env = {**os.environ, "PATH": f"{self.path}:{os.environ['PATH']}", "FAKE_CALLS": str(self.calls),
                       "FAKE_HANG": str(hang)}
                started = subprocess.Popen(["scripts/test"], cwd=self.tree, env=env, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL)
                while not (hang.exists() and len(hang.read_text().split()) == 2) and started.poll() is None:
                    time.sleep(0.01)
                self.assertIsNone(started.poll(), "it ended before its workflow started")
                started.send_signal(number)
                self.assertEqual(started.wait(timeout=60), 128 + number)
                for pid in map(int, hang.read_text().split()):
                    give_up = time.monotonic() + 60
                    while os.path.exists(f"/proc/{pid}") and time.monotonic() < give_up:
                        time.sleep(0.01)
                    self.assertFalse(os.path.exists(f"/proc/{pid}"), f"process {pid} runs on")


class Sums(unittest.TestCase):
    def test_counts_each_test_as_ctest_marks_it(self):
        for files, lines in [
            ({"tests": "passing.xml"}, ["1 0 1", "skipped: skips_itself (tests)"]),
            ({"tests": "passing.xml", "thread": "failing.xml", "fuzz": "not-there.xml"},
             ["2 3 2", "failed: fails (thread), could_not_run (thread), errs (thread)",
              "skipped: skips_itself (tests), disabled (thread)"]),
            ({"sanitize": "not-there.xml"}, ["0 0 0"]),
        ]:
            with self.subTest(files=files):
                ran = run([sys.executable, str(SOURCE / "scripts/lib/junit_sums.py"),
                           *(f"{workflow}={JUNIT / name}" for workflow, name in files.items())], JUNIT)
                self.assertEqual(ran.stdout.splitlines(), lines, ran.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
