#!/usr/bin/env python3
"""interrupted_test.py SOURCE BUILD: what a stopped test leaves stays in the build. A test that
ctest kills at its time limit, which runs none of its cleanups, leaves nothing in the TMPDIR that
ctest was started with; a driver whose output reader goes away, as ctest's does when it ends,
still removes its scratch; and each shell check that a signal to its process group ends, while
a program it runs takes long, removes its own."""
import os
import pathlib
import signal
import subprocess
import sys
import time
import unittest

from scratch import FAKES, scratch_folder, source_argument

SOURCE = source_argument()
BUILD = pathlib.Path(sys.argv.pop(1))


class Interrupted(unittest.TestCase):
    def setUp(self):
        self.work = scratch_folder("interrupted test ", self.addCleanup)
        self.outside = self.work / "outside"
        self.outside.mkdir()

    def test_a_test_killed_at_its_time_limit_leaves_nothing_outside_the_build(self):
        # BUILD's tests, seen from a folder of this test's own, so that this ctest's records and
        # the scratch fixture's runs stay out of the ctest running this test.
        tests = self.work / "tests"
        tests.mkdir()
        (tests / "CTestTestfile.cmake").write_text(f'subdirs("{BUILD / "tests"}")\n')
        ran = subprocess.run(["ctest", "--test-dir", str(tests), "-R", "^user_compile_locale$", "--timeout", "5"],
                             env={**os.environ, "TMPDIR": str(self.outside)}, capture_output=True, text=True)
        self.assertIn("***Timeout", ran.stdout, ran.stdout + ran.stderr)
        self.assertEqual(list(self.outside.iterdir()), [])

    def test_a_driver_whose_reader_has_gone_removes_its_scratch(self):
        go = self.work / "go"
        driver = subprocess.Popen([sys.executable, str(FAKES / "scratch-user")], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env={**os.environ, "TMPDIR": str(self.outside),
                                                               "FAKE_GO": str(go)})
        while not any(self.outside.iterdir()) and driver.poll() is None:
            time.sleep(0.01)
        self.assertIsNone(driver.poll(), "it ended before its scratch was seen")
        driver.stdout.close()
        driver.stderr.close()
        go.touch()
        driver.wait(timeout=60)
        self.assertEqual(list(self.outside.iterdir()), [])

    def test_a_signal_ends_each_shell_check_and_its_scratch(self):
        sleeper = str(FAKES / "sleeper")
        checks = {
            "bigendian/check-program": [sleeper, str(SOURCE), sleeper, str(self.work), "ja_JP.UTF-8"],
            "memory/check-program": [sleeper, str(self.work), sleeper, sleeper],
            "package/check-package": [sleeper, sleeper, str(self.work), str(self.work), str(self.work)],
            "package/check-reproducible": [sleeper, sleeper, str(SOURCE)],
            "windows/check-reproducible": [sleeper, sleeper, str(SOURCE)],
        }
        for check, arguments in checks.items():
            for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                with self.subTest(check, signal=number.name):
                    started = subprocess.Popen(["sh", str(SOURCE / "tests" / check), *arguments],
                                               env={**os.environ, "TMPDIR": str(self.outside)},
                                               start_new_session=True, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
                    while not self.sleeping(started.pid) and started.poll() is None:
                        time.sleep(0.01)
                    self.assertIsNone(started.poll(), "it ended before it ran its program")
                    os.killpg(started.pid, number)
                    self.assertEqual(started.wait(timeout=60), 128 + number)
                    self.assertEqual(list(self.outside.iterdir()), [])

    @staticmethod
    def sleeping(session):
        """Whether the sleep of the fake has started in the session SESSION."""
        for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
            try:
                fields = stat.read_text().rsplit(")", 1)[1].split()
                command = (stat.parent / "comm").read_text().strip()
            except OSError:
                continue
            if int(fields[3]) == session and command == "sleep":
                return True
        return False


if __name__ == "__main__":
    unittest.main(verbosity=2)
