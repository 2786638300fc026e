#!/usr/bin/env python3
"""scripts_test.py SOURCE: the project's own scripts do what they say, each run from a scratch copy
with the programs it calls, where their answers matter, replaced by small fakes on PATH:
scripts/test runs every workflow and adds up their JUnit files; setup.sh installs what is
missing and tells a user whom sudo refuses how to install as root; compile-locale replaces only
a compiled locale; the fuzz scripts skip at FUZZ_SECONDS=0 and are bounded by it otherwise."""
import os
import pathlib
import shutil
import subprocess
import tempfile
import textwrap
import unittest

import scratch

SOURCE = scratch.source_argument()


def fake(folder, name, script):
    """Writes an executable sh script NAME into FOLDER."""
    path = pathlib.Path(folder) / name
    path.write_text("#!/bin/sh\n" + textwrap.dedent(script))
    path.chmod(0o755)


def run(command, cwd, path=None, env=None):
    return scratch.run(command, cwd, env, unset={"FUZZ_SECONDS"}, path=path)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="scripts test "))
        self.addCleanup(shutil.rmtree, self.work)
        self.fakes = self.work / "fakes"
        self.fakes.mkdir()


class TestScript(Scratch):
    """scripts/test with a cmake whose workflows write the JUnit files the presets name."""

    def setUp(self):
        super().setUp()
        self.tree = self.work / "tree"
        shutil.copytree(SOURCE / "scripts", self.tree / "scripts")
        fake(self.fakes, "dpkg-query", "echo 'install ok installed'\n")
        self.calls = self.work / "calls"
        # Each workflow's JUnit files: "tests failures errors skipped" for each, and its exit status.
        fake(
            self.fakes,
            "cmake",
            f"""\
            [ "$1 $2" = "--workflow --preset" ] || exit 2
            echo "$3" >>'{self.calls}'
            exec python3 - "$3" <<'PY'
            import json, sys
            workflow = sys.argv[1]
            plan = json.load(open("{self.work}/plan.json"))[workflow]
            for n, (path, (tests, failures, errors, skipped)) in enumerate(plan["junit"].items()):
                # Test i of file n is named w{{n}}.{{i}}: the first failures fail, the errors err, then
                # the skipped are skipped.
                cases = []
                for i in range(tests):
                    inside, status = "", "run"
                    if i < failures:
                        inside, status = '<failure message=""/>', "fail"
                    elif i < failures + errors:
                        inside = '<error message=""/>'
                    elif i < failures + errors + skipped:
                        inside, status = '<skipped message=""/>', "notrun"
                    cases.append(f'<testcase name="w{{n}}.{{i}}" status="{{status}}">{{inside}}</testcase>')
                with open(path, "w") as f:
                    f.write(f'<testsuite tests="{{tests}}" failures="{{failures}}" errors="{{errors}}" skipped="{{skipped}}">'
                            + "".join(cases) + "</testsuite>")
            sys.exit(plan["status"])
            PY
            """,
        )
        for build in ("build", "build-sanitize", "build-thread"):
            (self.tree / build).mkdir()

    def plan(self, plan):
        import json

        (self.work / "plan.json").write_text(json.dumps(plan))

    def test_adds_up_every_workflows_tests_and_fails_where_one_did(self):
        # Each workflow's exit status and JUnit files, as "tests failures errors skipped".
        def run_of(status, files=None):
            return {"status": status, "junit": files or {}}

        thread = run_of(0, {"build-thread/junit-thread.xml": [10, 0, 0, 0],
                           "build-thread/junit-thread-repeated.xml": [2, 0, 0, 0]})
        fuzz = run_of(0, {"build-sanitize/junit-fuzz.xml": [3, 0, 0, 0]})
        sanitize = run_of(0, {"build-sanitize/junit-sanitize.xml": [20, 0, 0, 0]})
        # The last lines scripts/test prints.
        cases = [
            ("all pass", {},
             {"tests": run_of(0, {"build/junit-tests.xml": [30, 0, 0, 1]}), "sanitize": sanitize, "fuzz": fuzz,
              "thread": thread},
             ["tests", "sanitize", "fuzz", "thread"], 0, ["skipped: w0.0 (tests)", "64 passed, 0 failed, 1 skipped"]),
            ("a failing test, and a workflow that stops before its tests", {},
             {"tests": run_of(1, {"build/junit-tests.xml": [30, 2, 1, 0]}), "sanitize": run_of(1), "fuzz": fuzz,
              "thread": run_of(0, {"build-thread/junit-thread.xml": [10, 0, 0, 1],
                                   "build-thread/junit-thread-repeated.xml": [2, 1, 0, 0]})},
             ["tests", "sanitize", "fuzz", "thread"], 1,
             ["failed: w0.0 (tests), w0.1 (tests), w0.2 (tests), w1.0 (thread)", "skipped: w0.0 (thread)",
              "workflow tests failed", "workflow sanitize failed before its tests ran", "40 passed, 5 failed, 1 skipped"]),
            ("no fuzzing", {"FUZZ_SECONDS": "0"},
             {"tests": run_of(0, {"build/junit-tests.xml": [30, 0, 0, 0]}), "sanitize": sanitize, "thread": thread},
             ["tests", "sanitize", "thread"], 0, ["62 passed, 0 failed"]),
        ]
        for name, env, plan, workflows, status, last_lines in cases:
            with self.subTest(name):
                self.calls.unlink(missing_ok=True)
                for old in self.tree.glob("build*/junit-*.xml"):
                    old.unlink()
                # A JUnit file an earlier run left must not count.
                (self.tree / "build-sanitize/junit-sanitize.xml").write_text('<testsuite tests="99"/>')
                self.plan(plan)
                result = run(["scripts/test"], self.tree, self.fakes, env)
                self.assertEqual(self.calls.read_text().split(), workflows, result.stdout + result.stderr)
                lines = result.stdout.strip().splitlines()
                self.assertEqual(lines[-len(last_lines):], last_lines, result.stdout + result.stderr)
                self.assertEqual(result.returncode, status)


class NeedPackages(Scratch):
    """need_packages with apt-get and sudo replaced: what it would install, and as whom."""

    def setUp(self):
        super().setUp()
        self.log = self.work / "log"
        fake(self.fakes, "apt-get", f"echo \"apt-get $*\" >>'{self.log}'\n")

    def need(self, uid, sudo):
        fake(self.fakes, "id", f'[ "$1" = -u ] && echo {uid} || exec /usr/bin/id "$@"\n')
        fake(self.fakes, "sudo", sudo)
        return run(
            ["bash", "-c", 'source scripts/lib/setup.sh && need_packages a-script coreutils era-probe-no-such-package'],
            SOURCE,
            self.fakes,
        )

    def test_installs_only_what_is_missing(self):
        result = self.need(0, "exit 99\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        installs = [line for line in self.log.read_text().splitlines() if " install " in line]
        self.assertEqual(len(installs), 1, installs)
        self.assertTrue(installs[0].endswith(" install -y era-probe-no-such-package"), installs[0])

    def test_takes_only_a_fully_installed_package_for_installed(self):
        # What dpkg-query says of a package in each state.
        fake(
            self.fakes,
            "dpkg-query",
            """\
            case $3 in
            installed) printf 'install ok installed' ;;
            removed) printf 'deinstall ok config-files' ;;
            unpacked) printf 'install ok unpacked' ;;
            half) printf 'install reinstreq half-installed' ;;
            forgotten) printf 'unknown ok not-installed' ;;
            *) echo "dpkg-query: no packages found matching $3" >&2; exit 1 ;;
            esac
            """,
        )
        fake(self.fakes, "id", '[ "$1" = -u ] && echo 0 || exec /usr/bin/id "$@"\n')
        result = run(["bash", "-c", "source scripts/lib/setup.sh && need_packages a-script installed removed unpacked half forgotten never"],
                     SOURCE, self.fakes)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("apt-get install -y removed unpacked half forgotten never\n", self.log.read_text())

    def test_a_user_whom_sudo_refuses_is_told_to_install_as_root(self):
        result = self.need(1000, "echo 'Sorry, user may not run sudo.' >&2; exit 1\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("install them as root (apt-get install era-probe-no-such-package) and", result.stderr)
        self.assertFalse(self.log.exists(), "apt-get ran although sudo refused")

    def test_a_user_whom_sudo_lets_in_installs_through_it(self):
        result = self.need(1000, '[ "$1" = -n ] && shift; [ "$1" = -v ] && exit 0; exec "$@"\n')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("install -y era-probe-no-such-package", self.log.read_text())


class CompileLocale(Scratch):
    def compile(self, folder, charmap="UTF-8", path=None):
        return run(["sh", str(SOURCE / "scripts/compile-locale"), "ja_JP", charmap, str(folder)], self.work, path)

    def charmap_of(self, folder):
        result = run(["locale", "charmap"], self.work, env={"LOCPATH": str(folder.parent), "LC_ALL": folder.name})
        return result.stdout.strip()

    def test_replaces_a_compiled_locale_in_place(self):
        locale = self.work / "locales" / "ja_JP_ours"
        self.assertEqual(self.compile(locale, "EUC-JP").returncode, 0)
        self.assertEqual(self.charmap_of(locale), "EUC-JP")
        result = self.compile(locale, "UTF-8")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.charmap_of(locale), "UTF-8")
        self.assertTrue(all(p.name.startswith("LC_") for p in locale.iterdir()), sorted(locale.iterdir()))
        self.assertEqual(sorted(p.name for p in locale.parent.iterdir()), ["ja_JP_ours"])

    def test_leaves_a_folder_that_is_not_a_compiled_locale(self):
        cases = {
            "a folder of other files": lambda p: (p.mkdir(), (p / "notes.txt").write_text("mine")),
            "a compiled locale with a file of someone else's": lambda p: (
                self.compile(p),
                (p / "notes.txt").write_text("mine"),
            ),
            "a folder of names like a locale's": lambda p: (
                (p / "LC_BACKUP").mkdir(parents=True),
                (p / "LC_BACKUP" / "thesis.tex").write_text("mine"),
                (p / "LC_NOTES.txt").write_text("mine"),
            ),
            "a file": lambda p: p.write_text("mine"),
            "a link to a folder": lambda p: p.symlink_to(self.work),
            "a link to a compiled locale": lambda p: (self.compile(self.work / "linked"),
                                                      p.symlink_to(self.work / "linked")),
        }
        for name, make in cases.items():
            with self.subTest(name):
                target = self.work / name
                make(target)
                before = sorted(os.listdir(target)) if target.is_dir() else target.read_text()
                result = self.compile(target)
                self.assertEqual(result.returncode, 1)
                self.assertIn("not replacing it", result.stderr)
                after = sorted(os.listdir(target)) if target.is_dir() else target.read_text()
                self.assertEqual(after, before)

    def test_leaves_a_folder_made_while_localedef_runs(self):
        target = self.work / "made meanwhile"
        fake(self.fakes, "localedef", f"""\
            mkdir '{target}' && echo mine >'{target}/notes.txt'
            exec /usr/bin/localedef "$@"
            """)
        result = self.compile(target, path=self.fakes)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("not replacing it", result.stderr)
        self.assertEqual(os.listdir(target), ["notes.txt"])
        self.assertEqual([p for p in self.work.iterdir() if p.name.startswith(".compile-locale")], [])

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
        result = run(unshare + ["sh", "-c", textwrap.dedent(script), "sh", str(disk),
                                str(SOURCE / "scripts/compile-locale")], self.work)
        self.assertEqual(result.stdout.splitlines(), ["status 1", "the same locale", "UTF-8", "ja"],
                         result.stdout + result.stderr)
        self.assertIn("No space left on device", result.stderr)
        self.assertIn("is left as it was", result.stderr)

    def test_refuses_arguments_it_cannot_take(self):
        for arguments, said in [
            ([], "usage: compile-locale SOURCE CHARMAP DIR"),
            (["ja_JP", "UTF-8"], "usage: compile-locale SOURCE CHARMAP DIR"),
            (["-ja_JP", "UTF-8", "out"], "'-ja_JP' starts with '-'; name it as ./-ja_JP"),
            (["ja_JP", "UTF-8", "-out"], "'-out' starts with '-'; name it as ./-out"),
            (["ja_JP", "UTF-8", "."], "DIR '.' names no folder of its own"),
            (["ja_JP", "UTF-8", "locales/.."], "DIR 'locales/..' names no folder of its own"),
        ]:
            with self.subTest(arguments=arguments):
                before = sorted(os.listdir(self.work))
                result = run(["sh", str(SOURCE / "scripts/compile-locale"), *arguments], self.work)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(said, result.stderr)
                self.assertEqual(sorted(os.listdir(self.work)), before)

    def test_fails_where_localedef_fails_or_writes_no_lc_time(self):
        cases = {
            "exit 0, no LC_TIME": 'mkdir -p "$6" && touch "$6/LC_CTYPE"; exit 0\n',
            "exit 4, both written": 'mkdir -p "$6" && touch "$6/LC_CTYPE" "$6/LC_TIME"; exit 4\n',
        }
        for name, script in cases.items():
            with self.subTest(name):
                fake(self.fakes, "localedef", script)
                target = self.work / name
                result = self.compile(target, path=self.fakes)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertFalse(target.exists())
                self.assertEqual([p for p in self.work.iterdir() if p.name.startswith(".compile-locale")], [])


class FuzzScripts(Scratch):
    """fuzz/run and fuzz/check-memory with a fake fuzzer that logs how it was started."""

    def setUp(self):
        super().setUp()
        self.log = self.work / "fuzzer.log"
        fake(
            self.fakes,
            "fuzzer",
            f"""\
            echo "$*" >>'{self.log}'
            # A finding is FAKE_STATUS; the long run of the memory check grows by FAKE_GROWTH MB.
            peak=40
            case " $* " in *" -runs=2000000 "*) peak=$((40 + ${{FAKE_GROWTH:-0}})) ;; esac
            echo "stat::number_of_executed_units: 120000"
            echo "stat::peak_rss_mb: $peak"
            exit "${{FAKE_STATUS:-0}}"
            """,
        )

    def script(self, name, seconds, cached="60", fuzzer=None):
        env = {} if seconds is None else {"FUZZ_SECONDS": seconds}
        env.update(fuzzer or {})
        work = self.work / "work"
        return run(["sh", str(SOURCE / "fuzz" / name), str(self.fakes / "fuzzer"), str(self.work), str(work), cached],
                   self.work, env=env)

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
        ]:
            with self.subTest(f"{name} {fuzzer}"):
                result = self.script(name, "7", fuzzer=fuzzer)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                self.assertIn(said, result.stderr)

    def test_the_seconds_bound_the_run_and_the_memory_check(self):
        for name, seconds, cached, expected in [
            ("run", "7", "60", ["-max_total_time=7"]),
            ("run", None, "9", ["-max_total_time=9"]),
            ("check-memory", "7", "60", ["-runs=2000000 -max_total_time=7", "-runs=12000"]),
        ]:
            with self.subTest(f"{name} FUZZ_SECONDS={seconds}"):
                self.log.unlink(missing_ok=True)
                result = self.script(name, seconds, cached)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                runs = self.log.read_text().splitlines()
                self.assertEqual(len(runs), len(expected), runs)
                for line, options in zip(runs, expected):
                    self.assertTrue(line.startswith(options), line)


class ReleaseDate(Scratch):
    """cmake/release-date.cmake reads the changelog's trailer as GNU date does."""

    def test_the_epoch_and_day_of_a_trailer_are_dates(self):
        script = self.work / "read.cmake"
        script.write_text(f'include("{SOURCE}/cmake/release-date.cmake")\n'
                          'release_date("${changelog}" epoch day)\nmessage("${epoch} ${day}")\n')
        for stamp in ["Sun, 20 Dec 2026 12:00:00 +0000", "Thu, 29 Feb 2024 23:30:00 -0800",
                      "Tue, 01 Mar 2022 00:15:00 +0530", "Mon, 28 Feb 2000 08:00:00 +1400",
                      "Thu, 01 Jan 1970 00:00:00 +0000", "Sat, 31 Dec 2039 23:59:59 -1200"]:
            with self.subTest(stamp):
                changelog = self.work / "changelog"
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
