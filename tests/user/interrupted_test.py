#!/usr/bin/env python3
"""interrupted_test.py SOURCE CMAKE CPACK: the tests that make scratch folders remove them when a
signal stops them, a Ctrl-C (SIGINT to the process group) or a SIGTERM to the test alone: a shell
check (the Debian package's reproducibility), a Python driver (the install test) and one whose
command would run for ten minutes, each sent the signal once its scratch is there, in a
temporary folder of its own, and ended within one."""
import os
import signal
import subprocess
import sys
import time
import unittest

from scratch import FAKES, scratch_folder, source_argument

SOURCE = source_argument()
CMAKE, CPACK = sys.argv.pop(1), sys.argv.pop(1)


class Interrupted(unittest.TestCase):
    def test_a_signal_leaves_no_scratch(self):
        for name, command in [
            ("check-reproducible", ["sh", str(SOURCE / "tests/package/check-reproducible"), CMAKE, CPACK, str(SOURCE)]),
            ("install_test.py", [sys.executable, str(SOURCE / "tests/user/install_test.py"), str(SOURCE)]),
            ("a long command", [sys.executable, str(FAKES / "scratch-user")]),
        ]:
            for signal_number, group in [(signal.SIGINT, True), (signal.SIGTERM, False)]:
                with self.subTest(name, signal=signal_number.name):
                    temporary = scratch_folder("interrupted test ", self.addCleanup)
                    started = subprocess.Popen(command, env={**os.environ, "TMPDIR": str(temporary)},
                                               start_new_session=True, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
                    while not any(temporary.iterdir()) and started.poll() is None:
                        time.sleep(0.05)
                    self.assertIsNone(started.poll(), "it ended before its scratch was seen")
                    if group:
                        os.killpg(started.pid, signal_number)
                    else:
                        started.send_signal(signal_number)
                    self.assertNotEqual(started.wait(timeout=60), 0)
                    self.assertEqual(list(temporary.iterdir()), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
