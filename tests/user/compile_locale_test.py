#!/usr/bin/env python3
"""compile_locale_test.py SOURCE: scripts/compile-locale replaces DIR, whatever it held, only with a
whole locale; wherever it stops, a signal included, DIR holds the old locale or the new one and no
work folder is left, but for one that keeps the old locale where it could not go back, which it
names; a relative SOURCE is read from the caller's folder; it refuses what it cannot take.
localedef, mv and locale are replaced, where a case needs it, by the fakes of tests/user/fakes."""
import os
import pathlib
import re
import shutil
import signal
import subprocess
import textwrap
import time
import unittest

from scratch import fakes, run, scratch_folder, source_argument

SOURCE = source_argument()
COMPILE = str(SOURCE / "scripts/compile-locale")


class CompileLocale(unittest.TestCase):
    def setUp(self):
        self.work = scratch_folder("compile-locale test ", self.addCleanup)

    def compile(self, folder, charmap="UTF-8", path=None, env=None):
        return run(["sh", COMPILE, "ja_JP", charmap, str(folder)], self.work, env, path=path)

    def charmap_of(self, folder):
        result = run(["locale", "charmap"], self.work, env={"LOCPATH": str(folder.parent), "LC_ALL": folder.name})
        return result.stdout.strip() if not result.stderr else None

    def work_folders(self, folder):
        return [p.name for p in folder.iterdir() if p.name.startswith(".compile-locale")]

    def test_replaces_a_compiled_locale_in_place(self):
        locale = self.work / "locales" / "ja_JP_ours"
        self.assertEqual(self.compile(locale, "EUC-JP").returncode, 0)
        self.assertEqual(self.charmap_of(locale), "EUC-JP")
        result = self.compile(locale, "UTF-8")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.charmap_of(locale), "UTF-8")
        self.assertTrue(all(p.name.startswith("LC_") for p in locale.iterdir()), sorted(locale.iterdir()))
        self.assertEqual(sorted(p.name for p in locale.parent.iterdir()), ["ja_JP_ours"])

    def test_replaces_whatever_dir_held(self):
        cases = {
            "a locale with a file more": lambda p: (self.compile(p), (p / "LC_EXTRA").write_text("more")),
            "a locale half moved": lambda p: (self.compile(p), (p / "LC_TIME").unlink(), (p / "LC_CTYPE").unlink()),
            "a locale that localedef wrote with a file more": lambda p: self.compile(
                p, path=fakes(self.work / "extra", "localedef"), env={"FAKE_LOCALEDEF": "extra-file"}),
        }
        for name, make in cases.items():
            with self.subTest(name):
                target = self.work / name
                make(target)
                result = self.compile(target, "EUC-JP")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.charmap_of(target), "EUC-JP")
                self.assertNotIn("LC_EXTRA", os.listdir(target))
                self.assertEqual(self.work_folders(self.work), [])

    def test_reads_a_relative_source_from_the_callers_folder_whatever_cdpath_says(self):
        (self.work / "src").mkdir()
        shutil.copy(SOURCE / "tests/locales/xx_LATE", self.work / "src/xx_LATE")
        (self.work / "elsewhere/src").mkdir(parents=True)
        result = run(["sh", COMPILE, "src/xx_LATE", "UTF-8", "out/xx_LATE"], self.work,
                     {"CDPATH": str(self.work / "elsewhere")})
        self.assertEqual(result.returncode, 0, result.stderr)
        era = run(["locale", "era"], self.work, {"LOCPATH": str(self.work / "out"), "LC_ALL": "xx_LATE"})
        self.assertIn("-:800:1899/12/31:1200/01/01:Down:%EC%Ey", era.stdout)

    def test_keeps_the_old_locale_where_the_new_is_not_whole(self):
        # Each case is caught by one check alone: localedef's status, its word on a failed
        # write, and glibc's on what it loads.
        cases = [
            ("localedef exits 4", {"FAKE_LOCALEDEF": "exit-4"}, ["localedef"], "exited with 4"),
            ("localedef says a write failed", {"FAKE_LOCALEDEF": "write-failure"}, ["localedef"],
             "could not write the locale"),
            ("glibc cannot load it", {"FAKE_LOCALEDEF": "unloadable"}, ["localedef"],
             "wrote a locale the C library does not load: "),
            ("locale(1) fails", {}, ["locale=failing-locale"], "wrote a locale the C library does not load;"),
        ]
        target = self.work / "ja"
        self.assertEqual(self.compile(target, "EUC-JP").returncode, 0)
        for name, env, faked, said in cases:
            with self.subTest(name):
                result = self.compile(target, path=fakes(self.work / name, *faked), env=env)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(said, result.stderr)
                self.assertIn("is left as it was", result.stderr)
                self.assertEqual(self.charmap_of(target), "EUC-JP")
                self.assertEqual(self.work_folders(self.work), [])

    def test_puts_the_old_locale_back_where_the_new_cannot_take_its_place(self):
        target = self.work / "ja"
        self.assertEqual(self.compile(target, "EUC-JP").returncode, 0)
        result = self.compile(target, path=fakes(self.work, "mv"), env={"FAKE_MV": "fail-into-place"})
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(self.charmap_of(target), "EUC-JP")
        self.assertEqual(self.work_folders(self.work), [])

    def test_keeps_the_old_locale_and_says_where_where_it_cannot_go_back_either(self):
        target = self.work / "ja"
        self.assertEqual(self.compile(target, "EUC-JP").returncode, 0)
        result = self.compile(target, path=fakes(self.work, "mv"), env={"FAKE_MV": "fail-back-too"})
        self.assertEqual(result.returncode, 1, result.stderr)
        kept = re.search(r"could not put back what .* held: it is in (.*)$", result.stderr, re.M)
        self.assertIsNotNone(kept, result.stderr)
        self.assertEqual(self.charmap_of(pathlib.Path(kept.group(1))), "EUC-JP")

    def test_a_full_disk_leaves_the_locale_as_it_was(self):
        # A sound locale on a small file system with room for one more half of one.
        disk = self.work / "small disk"
        disk.mkdir()
        script = """\
            mount -t tmpfs -o size=1000k tmpfs "$1" || exit 99
            sum() { cat "$1"/LC_* "$1"/LC_MESSAGES/* | md5sum; }
            sh "$2" ja_JP UTF-8 "$1/ja" || exit 98
            before=$(sum "$1/ja")
            sh "$2" ja_JP EUC-JP "$1/ja"
            echo "status $?"
            [ "$(sum "$1/ja")" = "$before" ] && echo "the same locale"
            LOCPATH="$1" LC_ALL=ja locale charmap
            ls -A "$1"
            """
        unshare = ["unshare", "--mount"] + ([] if os.getuid() == 0 else ["--map-root-user"])
        result = run(unshare + ["sh", "-c", textwrap.dedent(script), "sh", str(disk), COMPILE], self.work)
        self.assertEqual(result.stdout.splitlines(), ["status 1", "the same locale", "UTF-8", "ja"],
                         result.stdout + result.stderr)
        self.assertIn("No space left on device", result.stderr)
        self.assertIn("is left as it was", result.stderr)

    def interrupted(self, target, signal_number, after=0.0, env=None, path=None, group=True, once=None):
        """compile-locale of target in EUC-JP, sent the signal AFTER seconds, or once the file ONCE
        is there (to its process group, as a Ctrl-C is, or to it alone); its exit status."""
        environment = {**os.environ, **(env or {})}
        if path:
            environment["PATH"] = f"{path}:{environment['PATH']}"
        started = subprocess.Popen(["sh", COMPILE, "ja_JP", "EUC-JP", str(target)], cwd=self.work, env=environment,
                                   start_new_session=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(after)
        while once and not once.exists() and started.poll() is None:
            time.sleep(0.01)
        try:
            if group:
                os.killpg(started.pid, signal_number)
            else:
                started.send_signal(signal_number)
        except ProcessLookupError:
            pass
        return started.wait()

    def test_a_signal_at_any_moment_leaves_a_whole_locale_and_no_work_folder(self):
        target = self.work / "ja"
        self.assertEqual(self.compile(target, "UTF-8").returncode, 0)
        # Spread over a compilation's time, which is some tenths of a second.
        moments = [0.0, 0.01, 0.05, 0.15, 0.3, 0.45, 0.6, 0.8]
        for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for after in moments:
                with self.subTest(signal=signal_number.name, after=after):
                    self.interrupted(target, signal_number, after, group=signal_number == signal.SIGINT)
                    self.assertIn(self.charmap_of(target), ("UTF-8", "EUC-JP"))
                    self.assertEqual(self.work_folders(self.work), [])

    def test_a_signal_while_the_locales_change_places_lets_them_finish(self):
        target = self.work / "ja"
        self.assertEqual(self.compile(target, "UTF-8").returncode, 0)
        started = self.work / "mv started"
        status = self.interrupted(target, signal.SIGINT, env={"FAKE_MV": "slow", "FAKE_SLEEP": "1",
                                                              "FAKE_STARTED": str(started)},
                                  path=fakes(self.work, "mv"), once=started)
        self.assertEqual(status, 0)
        self.assertEqual(self.charmap_of(target), "EUC-JP")
        self.assertEqual(self.work_folders(self.work), [])

    def test_runs_at_once_into_one_folder_keep_to_their_own_work(self):
        locales = self.work / "locales"
        started = [subprocess.Popen(["sh", COMPILE, "ja_JP", charmap, str(locales / charmap)], cwd=self.work,
                                    stderr=subprocess.PIPE, text=True) for charmap in ("UTF-8", "EUC-JP", "SHIFT_JIS")]
        for process in started:
            self.assertEqual(process.wait(), 0, process.stderr.read())
            process.stderr.close()
        self.assertEqual(sorted(os.listdir(locales)), ["EUC-JP", "SHIFT_JIS", "UTF-8"])
        for charmap in ("UTF-8", "EUC-JP", "SHIFT_JIS"):
            self.assertEqual(self.charmap_of(locales / charmap), charmap)

    def test_refuses_arguments_it_cannot_take(self):
        for arguments, said in [
            ([], "usage: compile-locale SOURCE CHARMAP DIR"),
            (["ja_JP", "UTF-8"], "usage: compile-locale SOURCE CHARMAP DIR"),
            (["-ja_JP", "UTF-8", "out"], "'-ja_JP' starts with '-'; name it as ./-ja_JP"),
            (["ja_JP", "UTF-8", "-out"], "'-out' starts with '-'; name it as ./-out"),
            (["ja_JP", "UTF-8", "."], "DIR '.' names no folder of its own"),
            (["ja_JP", "UTF-8", "locales/.."], "DIR 'locales/..' names no folder of its own"),
            (["./ja_JP", "UTF-8", "out"], "SOURCE './ja_JP' names no file"),
        ]:
            with self.subTest(arguments=arguments):
                before = sorted(os.listdir(self.work))
                result = run(["sh", COMPILE, *arguments], self.work)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(said, result.stderr)
                self.assertEqual(sorted(os.listdir(self.work)), before)


if __name__ == "__main__":
    unittest.main(verbosity=2)
