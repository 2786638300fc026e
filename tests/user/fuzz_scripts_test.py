#!/usr/bin/env python3
"""fuzz_scripts_test.py SOURCE: fuzz/run and fuzz/check-memory, with the fake fuzzer of
tests/user/fakes, skip at FUZZ_SECONDS=0 without fuzzing, are bounded by the seconds otherwise, and
fail on a finding or on memory that grows."""
import unittest

from scratch import FAKES, run, scratch_folder, source_argument

SOURCE = source_argument()


class FuzzScripts(unittest.TestCase):
    def setUp(self):
        self.work = scratch_folder("fuzz scripts test ", self.addCleanup)
        self.log = self.work / "fuzzer.log"

    def script(self, name, seconds, cached="60", fuzzer=None):
        env = {"FAKE_LOG": str(self.log), **(fuzzer or {})}
        if seconds is not None:
            env["FUZZ_SECONDS"] = seconds
        return run(["sh", str(SOURCE / "fuzz" / name), str(FAKES / "fuzzer"), str(self.work), str(self.work / "work"),
                    cached], self.work, env, unset={"FUZZ_SECONDS"})

    def test_zero_seconds_skips_without_running_the_fuzzer(self):
        for name in ("run", "check-memory"):
            with self.subTest(name):
                result = self.script(name, "0")
                self.assertEqual(result.returncode, 77, result.stdout + result.stderr)
                self.assertFalse(self.log.exists())

    def test_a_finding_or_memory_growth_fails(self):
        # libFuzzer's own exit status for a finding is 77, which ctest would read as a skip.
        for name, fuzzer, status, said in [
            ("run", {"FAKE_STATUS": "77"}, 1, "found a fault (exit status 77)"),
            ("run", {"FAKE_STATUS": "70"}, 1, "found a fault (exit status 70)"),
            ("check-memory", {"FAKE_STATUS": "77"}, 1, "found a fault while its memory was measured"),
            ("check-memory", {"FAKE_GROWTH": "9"}, 1, "memory grew by 9 MB"),
            ("check-memory", {"FAKE_GROWTH": "8"}, 0, ""),
            ("check-memory", {"FAKE_PEAK": "none"}, 1, "could not read the fuzzer's peak_rss_mb"),
            ("check-memory", {"FAKE_PEAK": "none-long"}, 1, "could not read the fuzzer's peak_rss_mb from"),
        ]:
            with self.subTest(f"{name} {fuzzer}"):
                result = self.script(name, "7", fuzzer=fuzzer)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                self.assertIn(said, result.stderr)

    def test_the_seconds_bound_the_run_and_the_memory_check(self):
        # Each run's options, compared as whole words: the seconds (FUZZ_SECONDS, else the build's,
        # an empty FUZZ_SECONDS counting as unset), libFuzzer's time limit on one input, and the
        # memory check's two lengths of run.
        for name, seconds, cached, expected in [
            ("run", "7", "60", ["-max_total_time=7 -timeout=10"]),
            ("run", None, "9", ["-max_total_time=9 -timeout=10"]),
            ("run", "", "9", ["-max_total_time=9 -timeout=10"]),
            ("check-memory", "7", "60", ["-runs=2000000 -max_total_time=7", "-runs=12000"]),
        ]:
            with self.subTest(f"{name} FUZZ_SECONDS={seconds}"):
                self.log.unlink(missing_ok=True)
                result = self.script(name, seconds, cached)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                runs = self.log.read_text().splitlines()
                self.assertEqual(len(runs), len(expected), runs)
                for line, options in zip(runs, expected):
                    self.assertLessEqual(set(options.split()), set(line.split()), line)

    def test_seconds_that_are_no_whole_number_are_refused(self):
        for name, seconds, cached in [("run", None, ""), ("run", "7s", "60"), ("check-memory", None, "")]:
            with self.subTest(f"{name} FUZZ_SECONDS={seconds} seconds={cached!r}"):
                result = self.script(name, seconds, cached)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn("it takes a whole number of seconds", result.stderr)
                self.assertFalse(self.log.exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
