#!/usr/bin/env python3
"""setup_test.py SOURCE: need_packages, of scripts/lib/setup.sh, with apt-get, sudo, id and, where a
case needs it, dpkg-query replaced by the fakes of tests/user/fakes: it installs only what is
missing, as root or through sudo, and tells a user whom sudo refuses how to install as root."""
import unittest

from scratch import fakes, run, scratch_folder, source_argument

SOURCE = source_argument()


class NeedPackages(unittest.TestCase):
    def setUp(self):
        self.work = scratch_folder("setup test ", self.addCleanup)
        self.log = self.work / "log"

    def need(self, packages, uid, sudo="", faked=()):
        return run(["bash", "-c", f"source scripts/lib/setup.sh && need_packages a-script {packages}"], SOURCE,
                   {"FAKE_LOG": str(self.log), "FAKE_UID": str(uid), "FAKE_SUDO": sudo},
                   path=fakes(self.work, "apt-get", "id", "sudo", *faked))

    def test_installs_only_what_is_missing(self):
        result = self.need("coreutils era-probe-no-such-package", 0)
        self.assertEqual(result.returncode, 0, result.stderr)
        installs = [line for line in self.log.read_text().splitlines() if " install " in line]
        self.assertEqual(len(installs), 1, installs)
        self.assertTrue(installs[0].endswith(" install -y era-probe-no-such-package"), installs[0])

    def test_takes_only_a_fully_installed_package_for_installed(self):
        result = self.need("installed removed unpacked half forgotten never", 0, faked=["dpkg-query"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("apt-get install -y removed unpacked half forgotten never\n", self.log.read_text())

    def test_a_user_whom_sudo_refuses_is_told_to_install_as_root(self):
        result = self.need("coreutils era-probe-no-such-package", 1000, "refuses")
        self.assertEqual(result.returncode, 1)
        self.assertIn("install them as root (apt-get install era-probe-no-such-package) and", result.stderr)
        self.assertFalse(self.log.exists(), "apt-get ran although sudo refused")

    def test_a_user_whom_sudo_lets_in_installs_through_it(self):
        result = self.need("coreutils era-probe-no-such-package", 1000, "lets-in")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("install -y era-probe-no-such-package", self.log.read_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
