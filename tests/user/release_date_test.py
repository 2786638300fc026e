#!/usr/bin/env python3
"""release_date_test.py SOURCE: cmake/release-date.cmake reads the changelog's trailer as GNU date
does: the epoch and the day of each stamp."""
import os
import subprocess
import unittest

from scratch import scratch_folder, source_argument

SOURCE = source_argument()


class ReleaseDate(unittest.TestCase):
    def test_the_epoch_and_day_of_a_trailer_are_dates(self):
        work = scratch_folder("release date test ", self.addCleanup)
        script = work / "read.cmake"
        script.write_text(f'include("{SOURCE}/cmake/release-date.cmake")\n'
                          'release_date("${changelog}" epoch day)\nmessage("${epoch} ${day}")\n')
        for stamp in ["Sun, 20 Dec 2026 12:00:00 +0000", "Thu, 29 Feb 2024 23:30:00 -0800",
                      "Tue, 01 Mar 2022 00:15:00 +0530", "Mon, 28 Feb 2000 08:00:00 +1400",
                      "Thu, 01 Jan 1970 00:00:00 +0000", "Sat, 31 Dec 2039 23:59:59 -1200"]:
            with self.subTest(stamp):
                changelog = work / "changelog"
                changelog.write_text(f"era-probe (1.0.0) unstable; urgency=medium\n\n  * A release.\n\n"
                                     f" -- The developers <a@b.example>  {stamp}\n")
                env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
                read = subprocess.run(["cmake", f"-Dchangelog={changelog}", "-P", str(script)], env=env,
                                      capture_output=True, text=True)
                self.assertEqual(read.returncode, 0, read.stderr)
                epoch = subprocess.run(["date", "-d", stamp, "+%s"], capture_output=True, text=True, check=True)
                day = subprocess.run(["date", "-u", "-d", f"@{epoch.stdout.strip()}", "+%F"], capture_output=True,
                                     text=True, check=True)
                self.assertEqual(read.stderr.split(), [epoch.stdout.strip(), day.stdout.strip()])


if __name__ == "__main__":
    unittest.main(verbosity=2)
