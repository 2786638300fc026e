#!/usr/bin/env python3
"""survey_test.py SOURCE: scripts/survey as a user runs it, from a scratch clone whose path holds a
space and a command substitution, under settings of each kind: installed, uninstalled but
compiled by the survey under another spelling, uninstalled in a UTF-8 terminal, and no setting
at all. Every command it prints is run as printed and gives the answer printed beside it; the
table says what the program says in each locale, and is the one the README shows; nothing is run
that the path names. Then the survey's build installs as the README says."""
import os
import pathlib
import re
import shutil
import subprocess
import unittest

from scratch import binding, copy_tree, fakes, hiding, scratch_folder, source_argument

SOURCE = source_argument()
LOCALE_VARIABLES = ("LC_ALL", "LC_CTYPE", "LC_TIME", "LC_MESSAGES", "LC_COLLATE", "LC_NUMERIC", "LANG", "LANGUAGE")


def environment(settings):
    """The test's environment with no locale variable but the case's own."""
    env = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES and k != "LOCPATH"}
    env.update(settings)
    return env


def installed(name):
    result = subprocess.run(["locale"], env={"PATH": os.environ["PATH"], "LC_ALL": name}, capture_output=True, text=True)
    return "Cannot set" not in result.stderr


def codeset_of(label):
    codeset = label.split(".", 1)[1] if "." in label else "UTF-8"
    return {"SJIS": "SHIFT_JIS"}.get(codeset, codeset)


def displayed(text, codeset, terminal):
    """TEXT, bytes in CODESET, as the survey writes it to a terminal of the code set TERMINAL, read
    as the test reads the survey's output; None where the terminal cannot write it."""
    written = subprocess.run(["iconv", "-f", codeset, "-t", terminal], input=text, capture_output=True)
    return written.stdout.decode("utf-8", "backslashreplace") if written.returncode == 0 else None


def reachable(clone):
    """A command prefix that runs a command in a mount namespace of its own where CLONE is seen at
    /mnt/era-probe too, under a folder anyone may enter, whatever the folders above CLONE let
    another user do (a TMPDIR or a home of mode 0700); and that path."""
    seen = pathlib.Path("/mnt/era-probe")
    script = f'mount -t tmpfs tmpfs /mnt && mkdir {seen} && mount --bind "$0" {seen} && exec "$@"'
    return ["unshare", "--mount", "sh", "-c", script, str(clone)], seen


ASCII = "ANSI_X3.4-1968"
# How the survey tells this user to run a command as root.
ROOT = "{}" if os.getuid() == 0 else ("sudo {}" if shutil.which("sudo") else "{} (as root)")


class Survey(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = scratch_folder("survey test ", cls.addClassCleanup)
        cls.clone = cls.scratch / "a b$(touch pwned)" / "era-probe"
        copy_tree(SOURCE, cls.clone)
        cls.probe = cls.clone / "build" / "era-probe"
        cls.locales = cls.clone / "build" / "locales"

    def survey(self, settings, path=None, script=None, prefix=()):
        env = environment(settings)
        if path:
            env["PATH"] = f"{path}:{env['PATH']}"
        result = subprocess.run([*prefix, str(script or self.clone / "scripts" / "survey")], cwd=self.scratch, env=env,
                                capture_output=True, stdin=subprocess.DEVNULL)
        out = result.stdout.decode("utf-8", "backslashreplace")
        self.assertEqual(result.returncode, 0, out + result.stderr.decode(errors="replace"))
        return out, result.stderr.decode(errors="replace")

    def shell(self, command, settings):
        """A printed command, run by a shell as a user would paste it."""
        return subprocess.run(["bash", "-c", command], cwd=self.scratch, env=environment(settings), capture_output=True)

    def answer(self, label):
        """What the program says with LC_ALL=label under the survey's locales."""
        out = subprocess.run([str(self.probe)], env={"LOCPATH": str(self.locales), "LC_ALL": label},
                             capture_output=True).stdout
        lines = out.split(b"\n")
        return lines[0].split(b" ")[1].decode(), lines[1].split(b" ")[1].decode(), lines[2]

    def table(self, out):
        """The rows of the survey's table by their locale, each cell by its column's name."""
        lines = [line for line in out.splitlines() if line.startswith("|")]
        names = [cell.strip().strip("`") for cell in lines[0].strip("|").split("|")]
        rows = {}
        for line in lines[2:]:
            row = dict(zip(names, (cell.strip() for cell in line.strip("|").split("|"))))
            rows[row["LC_ALL"].split("`")[1]] = row
        return rows

    def check_table(self, out, terminal):
        rows = self.table(out)
        self.assertGreaterEqual(len(rows), 3, out)
        for label, row in rows.items():
            with self.subTest(row=label):
                want_error, want_ret, want_text = self.answer(label)
                self.assertEqual((row["error"], row["ret"]), (want_error, want_ret))
                codeset = codeset_of(label)
                hexed = " ".join(f"{b:02x}" for b in want_text)
                shown = displayed(want_text, codeset, terminal)
                if not want_text:
                    self.assertEqual((row["text"], row["bytes"]), ("(empty)", ""))
                elif shown is not None:
                    self.assertEqual(row["text"], shown)
                    self.assertEqual(row["bytes"], "" if codeset == "UTF-8" else hexed)
                else:
                    self.assertEqual((row["text"], row["bytes"]), ("(not shown)", hexed))
        return rows

    def printed_command(self, out, after):
        lines = out.splitlines()
        for i, line in enumerate(lines):
            if after in line:
                return lines[i + 1].strip(), [l.strip() for l in lines[i + 2:i + 5]]
        return None, None

    def check_own_answer(self, out, said, settings, codeset, terminal):
        """The three lines the survey shows under "Your setting", as the table would show them."""
        ran = subprocess.run([str(self.probe)], env=environment(settings), capture_output=True).stdout.split(b"\n")
        text = displayed(ran[2], codeset, terminal)
        self.assertEqual(self.own_answer(out, said),
                         [ran[0].decode(), ran[1].decode(),
                          text if text is not None else "(not shown) " + " ".join(f"{b:02x}" for b in ran[2])])

    def test_a_setting_the_host_has_no_locale_for(self):
        self.check_settings(lambda case: case["verdict"] == "missing")

    def test_a_setting_of_each_other_kind(self):
        self.check_settings(lambda case: case["verdict"] != "missing")

    def check_settings(self, chosen):
        """The survey under each setting of the table that CHOSEN picks."""
        locales = str(self.locales)
        # Each case: the setting; what the survey should say it read (said) and make of it (verdict:
        # a locale of the host, of the user's LOCPATH, one it is not, or no setting: the C locale); the
        # code set of the answer under the setting; the locale of the survey's whose answer the
        # printed command gives (answer_of, None: no command); the terminal's code set; the line of
        # the host's list it should offer to install (None: no advice to install); what else it says.
        cases = [
            dict(settings={"LANG": "C.UTF-8"}, said="LANG=C.UTF-8", verdict="host", codeset="UTF-8", terminal="UTF-8",
                 also=["C.UTF-8 has no era calendar: era-probe answers with the year of the Gregorian calendar"]),
            dict(settings={"LC_ALL": "xx_LATE.UTF-8", "LC_TIME": "ja_JP.UTF-8", "LANG": "th_TH"},
                 said="LC_ALL=xx_LATE.UTF-8 (which overrides your LC_TIME=ja_JP.UTF-8, and your LANG=th_TH)",
                 verdict="missing", codeset=ASCII, answer_of="xx_LATE.UTF-8", terminal="UTF-8"),
            dict(settings={"LC_TIME": "ja_JP.utf8", "LANG": "C.UTF-8"},
                 said="LC_TIME=ja_JP.utf8 (which overrides your LANG=C.UTF-8)", verdict="missing", codeset=ASCII,
                 answer_of="ja_JP.UTF-8", terminal="UTF-8", install_line="ja_JP.UTF-8 UTF-8"),
            dict(settings={"LANG": "th_TH"}, said="LANG=th_TH", verdict="missing", codeset=ASCII,
                 answer_of="th_TH.TIS-620", terminal="TIS-620", install_line="th_TH TIS-620"),
            dict(settings={"LC_ALL": "zh_TW"}, said="LC_ALL=zh_TW", verdict="missing", codeset=ASCII,
                 answer_of="zh_TW.BIG5", terminal="BIG5", install_line="zh_TW BIG5"),
            dict(settings={"LC_ALL": "fr_FR.UTF-8"}, said="LC_ALL=fr_FR.UTF-8", verdict="missing", codeset=ASCII,
                 answer_of="fr_FR.UTF-8", terminal="UTF-8",
                 also=["fr_FR.UTF-8 has no era calendar", "Installing it would change nothing here."]),
            dict(settings={"LC_ALL": "fr_FR.UTF-8", "LC_CTYPE": "C"}, said="LC_ALL=fr_FR.UTF-8", verdict="missing",
                 codeset=ASCII, answer_of="fr_FR.UTF-8", terminal="UTF-8",
                 also=["Installing it would change nothing here."]),
            dict(settings={"LANG": "ja_JP.UTF-8"}, said="LANG=ja_JP.UTF-8", verdict="missing", codeset=ASCII,
                 answer_of="ja_JP.UTF-8", terminal="UTF-8", install_line="ja_JP.UTF-8 UTF-8"),
            dict(settings={"LANG": "ja_JP.UTF-8", "LOCPATH": locales}, said="LANG=ja_JP.UTF-8", verdict="yours",
                 codeset="UTF-8", terminal="UTF-8"),
            dict(settings={}, said="none of LC_ALL, LC_TIME and LANG is set", verdict="C", codeset=ASCII,
                 terminal=ASCII, also=["(the C locale's: none of LC_ALL, LC_CTYPE and LANG is set)"]),
            dict(settings={"LC_ALL": "POSIX", "LANG": "C.UTF-8"},
                 said="LC_ALL=POSIX (which overrides your LANG=C.UTF-8)", verdict="host", codeset=ASCII,
                 terminal=ASCII, also=["POSIX has no era calendar"]),
            dict(settings={"LC_ALL": "-n", "LC_TIME": "ja_JP.UTF-8"},
                 said="LC_ALL=-n (which overrides your LC_TIME=ja_JP.UTF-8)", verdict="missing", codeset=ASCII,
                 terminal=ASCII),
            dict(settings={"LC_ALL": "ja_JP"}, said="LC_ALL=ja_JP", verdict="missing", codeset=ASCII,
                 answer_of="ja_JP.EUC-JP", terminal="EUC-JP", install_line="ja_JP.EUC-JP EUC-JP"),
            dict(settings={"LC_ALL": "ja_JP.UTF-8\n"}, said="LC_ALL=$'ja_JP.UTF-8\\n'", verdict="missing",
                 codeset=ASCII, answer_of="ja_JP.UTF-8", terminal="UTF-8", install_line="ja_JP.UTF-8 UTF-8"),
            dict(settings={"LANG": "ja_JP@x"}, said="LANG=ja_JP@x", verdict="missing", codeset=ASCII, terminal=ASCII,
                 install_line=""),
            dict(settings={"LANG": "C.UTF-8", "LOCPATH": locales}, said="LANG=C.UTF-8", verdict="host",
                 codeset="UTF-8", terminal="UTF-8"),
            dict(settings={"LC_CTYPE": "x.UTF-16", "LANG": "C.UTF-8"}, said="LANG=C.UTF-8", verdict="host",
                 codeset=ASCII, terminal=ASCII,
                 also=["Your LC_CTYPE names the code set UTF-16, in which no terminal writes ASCII: "
                       "the survey writes ASCII."]),
        ]
        verdicts = {"host": ", a locale of this host.", "yours": ", a locale found through your LOCPATH.",
                    "missing": ", which names no locale installed on this host", "C": ", so era-probe answers in the C locale:"}
        for case in filter(chosen, cases):
            settings, said, verdict, codeset, terminal = (case[k] for k in ("settings", "said", "verdict", "codeset",
                                                                              "terminal"))
            answer_of, install_line, also = case.get("answer_of"), case.get("install_line"), case.get("also", [])
            with self.subTest(settings=settings):
                setting = next((v for k in ("LC_ALL", "LC_TIME", "LANG") if (v := settings.get(k))), "C")
                if verdict == "missing" and installed(setting):
                    self.skipTest(f"{setting} is installed on this host")
                out, err = self.survey(settings)
                self.assertNotRegex(err, "warning|setlocale|Cannot")
                self.assertIn(f"Your setting: {said}{verdicts[verdict]}", out)
                for line in also:
                    self.assertIn(line, out)
                self.check_own_answer(out, said, settings, codeset, terminal)
                rows = self.check_table(out, terminal)

                command, printed = self.printed_command(out, "this gives your answer:")
                if answer_of is None:
                    self.assertIsNone(command, out)
                else:
                    self.assertIsNotNone(command, out)
                    ran = self.shell(command, settings)
                    lines = ran.stdout.split(b"\n")
                    answer = rows[answer_of] if answer_of in rows else dict(zip(("error", "ret"), self.answer(answer_of)))
                    self.assertEqual(lines[:3], [f"error: {answer['error']}".encode(), f"ret: {answer['ret']}".encode(),
                                                 self.answer(answer_of)[2]])
                    self.assertEqual(printed[:2], [f"error: {answer['error']}", f"ret: {answer['ret']}"])

                if install_line is None:
                    self.assertNotIn("To install", out)
                elif not install_line:
                    self.assertIn(f"    {ROOT.format('dpkg-reconfigure locales')}\n", out)
                    self.assertNotIn("/etc/locale.gen", out)
                elif pathlib.Path("/etc/locale.gen").exists():
                    commented = f"# {install_line}" in pathlib.Path("/etc/locale.gen").read_text().splitlines()
                    self.assertIn(f'or {"uncomment" if commented else "add"} the line "{"# " if commented else ""}'
                                  f'{install_line}"', out)
                    self.assertIn(f"run: {ROOT.format('locale-gen')}\n", out)
                    self.assertIn(f"    {ROOT.format('dpkg-reconfigure locales')}\n", out)

                hint = re.search(r"every row shows its text: (.*)$", out, re.M)
                self.assertEqual(hint is not None, "(not shown)" in out.split("era-probe in every era calendar")[1], out)
                if hint:
                    variable = next((k for k in ("LC_ALL", "LC_CTYPE", "LANG") if settings.get(k)), None)
                    self.assertIn(f"The code set of your setting for characters, {terminal} (from {variable})" if variable else
                                  "(the C locale's: none of LC_ALL, LC_CTYPE and LANG is set)", out)
                    ran = self.shell(hint.group(1), settings)
                    self.assertEqual(ran.returncode, 0, ran.stderr)
                    self.assertNotIn(b"(not shown)", ran.stdout)
                    # The same setting for dates: LC_ALL, which would override the terminal's, given to LC_TIME.
                    time_variable = next((k for k in ("LC_ALL", "LC_TIME", "LANG") if settings.get(k)), None)
                    if time_variable:
                        self.assertIn(f"Your setting: {'LC_TIME' if time_variable == 'LC_ALL' else time_variable}="
                                      f"{setting}".encode(), ran.stdout)
        self.assertEqual(list(self.scratch.rglob("pwned")), [])

    def own_answer(self, out, said):
        """The three lines under "Your setting: SAID"."""
        lines = out.splitlines()
        at = next(i for i, line in enumerate(lines) if line.startswith(f"Your setting: {said}"))
        return [line.strip() for line in lines[at + 1:at + 4]]

    def test_a_locpath_of_the_users_own(self):
        # A LOCPATH folder that holds a locale's LC_TIME alone, and one named relative to the
        # folder the survey is started in: era-probe reads them so.
        self.survey({"LANG": "C.UTF-8"})
        alone = self.scratch / "time alone" / "ja_JP.UTF-8"
        alone.mkdir(parents=True, exist_ok=True)
        shutil.copy(self.locales / "ja_JP.utf8" / "LC_TIME", alone / "LC_TIME")
        shutil.copytree(self.locales, self.scratch / "L", symlinks=True, dirs_exist_ok=True)
        for locpath in (str(alone.parent), "L"):
            with self.subTest(LOCPATH=locpath):
                settings = {"LC_ALL": "ja_JP.UTF-8", "LOCPATH": locpath}
                ran = subprocess.run([str(self.probe)], cwd=self.scratch, env=environment(settings),
                                     capture_output=True).stdout.decode().splitlines()
                self.assertEqual(ran, ["error: 0", "ret: 9", "西暦00"])
                out, _ = self.survey(settings)
                self.assertIn("Your setting: LC_ALL=ja_JP.UTF-8, a locale found through your LOCPATH.", out)
                self.assertEqual(self.own_answer(out, "LC_ALL=ja_JP.UTF-8"), ran)
                self.assertNotIn("To install", out)

    @unittest.skipUnless(os.getuid() == 0, "needs root, for a locale archive of the host's own")
    def test_a_locale_the_host_has(self):
        # ja_JP.UTF-8 installed as locale-gen installs it, in the locale archive, which a LOCPATH
        # hides; and a line of /etc/locale.gen that is there already, uncommented.
        archive = self.scratch / "archive"
        (archive / "usr/lib/locale").mkdir(parents=True, exist_ok=True)
        subprocess.run(["localedef", f"--prefix={archive}", "-i", "ja_JP", "-f", "UTF-8", "ja_JP.UTF-8"],
                       capture_output=True)
        self.assertTrue((archive / "usr/lib/locale/locale-archive").exists())
        locale_gen = self.scratch / "locale.gen"
        locale_gen.write_text("ja_JP.UTF-8 UTF-8\n")
        empty = self.scratch / "no locales"
        empty.mkdir(exist_ok=True)
        host = binding([(archive / "usr/lib/locale", "/usr/lib/locale"), (locale_gen, "/etc/locale.gen")])
        for settings, verdict, then in [
            ({"LANG": "ja_JP.UTF-8"}, "a locale of this host. era-probe prints:", None),
            ({"LANG": "ja_JP.UTF-8", "LOCPATH": str(empty)}, "a locale of this host that your LOCPATH hides",
             "Without LOCPATH, the host's locale gives:"),
        ]:
            with self.subTest(settings=settings):
                result = subprocess.run(host + [str(self.clone / "scripts/survey")], cwd=self.scratch,
                                        env=environment(settings), capture_output=True, text=True,
                                        stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn(f"Your setting: LANG=ja_JP.UTF-8, {verdict}", result.stdout)
                self.assertNotIn("To install", result.stdout)
                if then:
                    self.assertEqual(self.own_answer(result.stdout, "LANG=ja_JP.UTF-8"), ["error: 0", "ret: 3", "00"])
                    command, printed = self.printed_command(result.stdout, then)
                    ran = subprocess.run(host + ["bash", "-c", command], cwd=self.scratch, env=environment(settings),
                                         capture_output=True, text=True)
                    self.assertEqual(ran.stdout.splitlines(), ["error: 0", "ret: 9", "西暦00"])
                    self.assertEqual(printed, ran.stdout.splitlines())
        # Not installed, its line is there: locale-gen is what installs it.
        if installed("ja_JP.UTF-8"):
            self.skipTest("ja_JP.UTF-8 is installed on this host")
        result = subprocess.run(binding([(locale_gen, "/etc/locale.gen")]) + [str(self.clone / "scripts/survey")],
                                cwd=self.scratch, env=environment({"LANG": "ja_JP.UTF-8"}), capture_output=True,
                                text=True, stdin=subprocess.DEVNULL)
        self.assertIn(f'or, as /etc/locale.gen has the line "ja_JP.UTF-8 UTF-8" already, run: '
                      f'{ROOT.format("locale-gen")}\n', result.stdout)

    @unittest.skipUnless(os.getuid() == 0, "needs root, for a user other than the clone's owner")
    def test_another_users_clone_is_said_to_be_theirs(self):
        uid = next(u for u in range(4300, 5000) if subprocess.run(["getent", "passwd", str(u)]).returncode != 0)
        prefix, seen = reachable(self.clone)
        result = subprocess.run(prefix + ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups",
                                          str(seen / "scripts/survey")], cwd="/", env=environment({"LANG": "C.UTF-8"}),
                                capture_output=True, text=True, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(f"scripts/survey: this clone, {seen}, belongs to root: run scripts/survey in a clone of "
                      "your own, or as root\n", result.stderr)

    def test_a_locale_command_that_writes_slowly(self):
        # The survey decides on all that locale(1) wrote, not on whether it was still writing
        # when what was read so far sufficed.
        path = fakes(self.scratch / "slow locale", "locale=slow-locale")
        for settings, said, then in [
            ({"LANG": "C.UTF-8"}, "LANG=C.UTF-8, a locale of this host.", "C.UTF-8 has no era calendar"),
            ({"LC_ALL": "fr_FR.UTF-8"}, "LC_ALL=fr_FR.UTF-8, which names no locale installed",
             "fr_FR.UTF-8 has no era calendar"),
        ]:
            with self.subTest(settings=settings):
                out, _ = self.survey(settings, path)
                self.assertIn(f"Your setting: {said}", out)
                self.assertIn(then, out)
                self.check_table(out, "UTF-8")

    def test_one_row_not_shown_is_explained(self):
        # A UTF-8 terminal shows every row, but for the one whose code set iconv does not know here.
        out, _ = self.survey({"LANG": "C.UTF-8"}, fakes(self.scratch / "no EUC-TW", "iconv=iconv-without-euc-tw"))
        self.assertEqual(self.table(out)["zh_TW.EUC-TW"]["text"], "(not shown)")
        self.assertIn("The code set of your setting for characters, UTF-8 (from LANG), cannot write the text of 1 row: "
                      "it says (not shown)",
                      out)

    def test_a_name_with_a_modifier_is_compiled_from_its_own_source(self):
        if not pathlib.Path("/usr/share/i18n/locales/sr_RS@latin").exists() or installed("sr_RS@latin"):
            self.skipTest("the host has no source of sr_RS@latin, or has it installed")
        out, _ = self.survey({"LANG": "sr_RS@latin"})
        self.assertIn("sr_RS@latin has no era calendar", out)
        months = subprocess.run(["locale", "mon"], env={"PATH": os.environ["PATH"], "LOCPATH": str(self.locales),
                                                        "LC_ALL": "sr_RS@latin"}, capture_output=True, text=True)
        self.assertTrue(months.stdout.startswith("januar;"), months.stdout)

    def test_a_locale_command_that_fails_tells_nothing(self):
        out, _ = self.survey({"LANG": "ja_JP.UTF-8"}, fakes(self.scratch / "failing locale", "locale=failing-locale"))
        self.assertIn("Your setting: LANG=ja_JP.UTF-8; whether a locale of this host serves it cannot be told", out)
        self.assertNotIn("a locale of this host.", out)

    def test_runs_from_its_clone_whatever_cdpath_says(self):
        elsewhere = self.scratch / "elsewhere"
        (elsewhere / "scripts/lib").mkdir(parents=True, exist_ok=True)
        result = subprocess.run(["scripts/survey"], cwd=self.clone, capture_output=True, text=True,
                                env={**environment({"LANG": "C.UTF-8"}), "CDPATH": str(elsewhere)},
                                stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Your setting: LANG=C.UTF-8, a locale of this host.", result.stdout)
        self.assertNotIn(str(elsewhere), result.stdout + result.stderr)

    def test_says_nothing_of_building_once_built(self):
        self.survey({"LANG": "C.UTF-8"})
        out, _ = self.survey({"LANG": "C.UTF-8"})
        self.assertNotIn("era-probe's survey:", out)

    def test_advises_root_as_the_user_can_become_it(self):
        # A user who is not root, whose sudo is there or not.
        hidden = [path for path in ("/usr/bin/sudo", "/bin/sudo") if os.path.exists(path)]
        for name, faked, advice in [("with sudo", ["id", "sudo"], "sudo dpkg-reconfigure locales"),
                                    ("without sudo", ["id"], "dpkg-reconfigure locales (as root)")]:
            with self.subTest(name):
                path = fakes(self.scratch / name, *faked)
                env = {**environment({"LANG": "ja_JP.UTF-8", "FAKE_UID": "1000", "FAKE_SUDO": "lets-in"}),
                       "PATH": f"{path}:{os.environ['PATH']}"}
                hide = hiding(self.scratch, hidden if name == "without sudo" else [])
                result = subprocess.run(hide + [str(self.clone / "scripts" / "survey")], cwd=self.scratch, env=env,
                                        capture_output=True, text=True, stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"\n    {advice}\n", result.stdout)

    @unittest.skipUnless(os.getuid() == 0, "needs root, for a read-only mount and a clone of another user's")
    def test_a_read_only_clone_is_said_to_be_one(self):
        clone = self.scratch / "read-only" / "era-probe"
        copy_tree(SOURCE, clone)
        result = subprocess.run(["unshare", "--mount", "sh", "-c",
                                 'mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" && exec "$1/scripts/survey"',
                                 "sh", str(clone)], cwd=self.scratch, env=environment({"LANG": "C.UTF-8"}),
                                capture_output=True, text=True, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"scripts/survey: {clone} is read-only here: run scripts/survey in a clone you can write to",
                      result.stderr)

    @unittest.skipUnless(os.getuid() == 0, "needs root, for a clone of another user's")
    def test_root_builds_as_an_owner_without_an_account_once(self):
        uid = next(u for u in range(4242, 5000) if subprocess.run(["getent", "passwd", str(u)]).returncode != 0)
        clone = self.scratch / "another user" / "era-probe"
        copy_tree(SOURCE, clone)
        subprocess.run(["chown", "-R", f"{uid}:{uid}", str(clone)], check=True)
        prefix, seen = reachable(clone)
        out, _ = self.survey({"LANG": "C.UTF-8"}, script=seen / "scripts" / "survey", prefix=prefix)
        self.assertEqual(out.count("era-probe's survey: building build/"), 1, out)
        self.assertIn(f"scripts/survey: building as uid {uid}, who owns this clone and has no account here\n", out)
        self.assertEqual((clone / "build" / "era-probe").stat().st_uid, uid)
        again, _ = self.survey({"LANG": "C.UTF-8"}, script=seen / "scripts" / "survey", prefix=prefix)
        self.assertNotIn("era-probe's survey:", again)

    def test_its_locales_serve_from_a_moved_clone(self):
        # The names the survey links (th_TH for th_TH.tis620) still find their folders once the
        # clone has moved and nothing is left where it was.
        self.survey({"LANG": "C.UTF-8"})
        moved = self.scratch / "moved"
        self.clone.rename(moved)
        try:
            def answer(name):
                return subprocess.run([str(moved / "build/era-probe")], capture_output=True,
                                      env={"LOCPATH": str(moved / "build/locales"), "LC_ALL": name}).stdout

            for name, spelled_out in [("th_TH", "th_TH.TIS-620"), ("zh_TW", "zh_TW.BIG5")]:
                with self.subTest(name):
                    self.assertNotEqual(answer(spelled_out), b"error: 0\nret: 3\n00\n")
                    self.assertEqual(answer(name), answer(spelled_out))
        finally:
            moved.rename(self.clone)

    def test_the_readme_shows_the_table_it_prints(self):
        out, _ = self.survey({"LANG": "C.UTF-8"})
        readme = (SOURCE / "README.md").read_text().split("## The survey", 1)[1].split("\n## ", 1)[0]
        rows = lambda text: [line for line in text.splitlines() if line.startswith("| `")]
        self.assertEqual(rows(readme), rows(out))

    def test_the_quick_starts_example_prints_what_the_readme_says(self):
        self.survey({"LANG": "C.UTF-8"})
        readme = (SOURCE / "README.md").read_text()
        command, printed = re.search(r"After\s+the survey.*?```sh\n(.*?)\n```\n\n```\n(.*?)\n```", readme, re.S).groups()
        ran = subprocess.run(["sh", "-c", command], cwd=self.clone, env=environment({}), capture_output=True, text=True)
        self.assertEqual(ran.stdout, printed + "\n", ran.stderr)

    def test_one_row_by_hand(self):
        out, _ = self.survey({"LANG": "C.UTF-8"})
        row = self.table(out)["zh_TW.UTF-8"]
        ran = subprocess.run(["sh", "-c", 'LOCPATH="$PWD/build/locales" LC_ALL=zh_TW.UTF-8 build/era-probe'],
                             cwd=self.clone, env=environment({}), capture_output=True, text=True)
        self.assertEqual(ran.stdout, f"error: {row['error']}\nret: {row['ret']}\n{row['text']}\n")

    def test_its_build_installs(self):
        self.survey({"LANG": "C.UTF-8"})
        prefix = self.scratch / "installed here"
        result = subprocess.run(["cmake", "--install", "build", "--prefix", str(prefix)], cwd=self.clone,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for file in ("bin/era-probe", "share/man/man1/era-probe.1.gz", "share/doc/era-probe/README",
                     "share/doc/era-probe/changelog.gz", "share/doc/era-probe/copyright"):
            self.assertTrue((prefix / file).is_file(), file)
        ran = subprocess.run([str(prefix / "bin/era-probe")], env={"LOCPATH": str(self.locales),
                                                                    "LC_ALL": "ja_JP.UTF-8"}, capture_output=True)
        self.assertEqual(ran.stdout, "error: 0\nret: 9\n西暦00\n".encode())


if __name__ == "__main__":
    unittest.main(verbosity=2)
