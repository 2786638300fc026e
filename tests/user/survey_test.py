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
import subprocess
import unittest

from scratch import copy_tree, fakes, scratch_folder, source_argument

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


def displayed(text, codeset, terminal_shows):
    """TEXT, bytes in CODESET, as the survey shows it: in UTF-8 where the terminal (UTF-8 or ASCII)
    can write it, else (not shown) and its bytes."""
    if terminal_shows or text.isascii():
        return subprocess.run(["iconv", "-f", codeset, "-t", "UTF-8"], input=text, capture_output=True,
                              check=True).stdout.decode()
    return "(not shown) " + " ".join(f"{b:02x}" for b in text)


ROOT = "" if os.getuid() == 0 else "sudo "


class Survey(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = scratch_folder("survey test ", cls.addClassCleanup)
        cls.clone = cls.scratch / "a b$(touch pwned)" / "era-probe"
        copy_tree(SOURCE, cls.clone)
        cls.probe = cls.clone / "build" / "era-probe"
        cls.locales = cls.clone / "build" / "locales"

    def survey(self, settings, path=None):
        env = environment(settings)
        if path:
            env["PATH"] = f"{path}:{env['PATH']}"
        result = subprocess.run([str(self.clone / "scripts" / "survey")], cwd=self.scratch, env=env,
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
        rows = {}
        for line in out.splitlines():
            if line.startswith("| `"):
                cells = [cell.strip() for cell in line.strip("|").split("|")]
                if cells[1] != "error":  # the header
                    rows[cells[0].split("`")[1]] = cells
        return rows

    def check_table(self, out, terminal_shows):
        rows = self.table(out)
        self.assertGreaterEqual(len(rows), 3, out)
        for label, (_, error, ret, text, byte_column) in rows.items():
            with self.subTest(row=label):
                want_error, want_ret, want_text = self.answer(label)
                self.assertEqual((error, ret), (want_error, want_ret))
                codeset = codeset_of(label)
                hexed = " ".join(f"{b:02x}" for b in want_text)
                if not want_text:
                    self.assertEqual((text, byte_column), ("(empty)", ""))
                elif terminal_shows or want_text.isascii():
                    self.assertEqual(text, displayed(want_text, codeset, True))
                    self.assertEqual(byte_column, "" if codeset == "UTF-8" else hexed)
                else:
                    self.assertEqual((text, byte_column), ("(not shown)", hexed))
        return rows

    def printed_command(self, out, after):
        lines = out.splitlines()
        for i, line in enumerate(lines):
            if after in line:
                return lines[i + 1].strip(), [l.strip() for l in lines[i + 2:i + 5]]
        return None, None

    def check_own_answer(self, out, said, settings, codeset, terminal_shows):
        """The three lines the survey shows under "Your setting", as the table would show them."""
        lines = out.splitlines()
        at = next(i for i, line in enumerate(lines) if line.startswith(f"Your setting: {said}"))
        ran = subprocess.run([str(self.probe)], env=environment(settings), capture_output=True).stdout.split(b"\n")
        self.assertEqual([l.strip() for l in lines[at + 1:at + 4]],
                         [ran[0].decode(), ran[1].decode(), displayed(ran[2], codeset, terminal_shows)])

    def test_a_setting_of_each_kind(self):
        # setting, what the survey should say it read, what it should make of it (a locale of the
        # host, one it is not, or no setting: the C locale), the code set of the answer under the
        # setting, the locale of the survey's whose answer the printed command gives (None: no
        # command), and whether the terminal shows every row's text.
        cases = [
            ({"LANG": "C.UTF-8"}, "LANG=C.UTF-8", "host", "UTF-8", None, True),
            ({"LC_ALL": "xx_LATE.UTF-8", "LC_TIME": "ja_JP.UTF-8", "LANG": "th_TH"},
             "LC_ALL=xx_LATE.UTF-8 (which overrides your LC_TIME=ja_JP.UTF-8, and your LANG=th_TH)", "missing",
             "ASCII", "xx_LATE.UTF-8", True),
            ({"LC_TIME": "ja_JP.utf8", "LANG": "C.UTF-8"}, "LC_TIME=ja_JP.utf8 (which overrides your LANG=C.UTF-8)",
             "missing", "ASCII", "ja_JP.UTF-8", True),
            ({"LANG": "th_TH"}, "LANG=th_TH", "missing", "ASCII", "th_TH.TIS-620", False),
            ({"LC_ALL": "zh_TW"}, "LC_ALL=zh_TW", "missing", "ASCII", "zh_TW.BIG5", False),
            ({"LC_ALL": "fr_FR.UTF-8"}, "LC_ALL=fr_FR.UTF-8", "missing", "ASCII", None, True),
            ({"LC_ALL": "fr_FR.UTF-8", "LC_CTYPE": "C"}, "LC_ALL=fr_FR.UTF-8", "missing", "ASCII", None, True),
            ({"LANG": "ja_JP.UTF-8"}, "LANG=ja_JP.UTF-8", "missing", "ASCII", "ja_JP.UTF-8", True),
            ({}, "none of LC_ALL, LC_TIME and LANG is set", "C", "ASCII", None, False),
            ({"LC_ALL": "POSIX", "LANG": "C.UTF-8"}, "LC_ALL=POSIX (which overrides your LANG=C.UTF-8)", "host",
             "ASCII", None, False),
        ]
        verdicts = {"host": ", a locale of this host.", "missing": ", which names no locale installed on this host",
                    "C": ", so era-probe answers in the C locale:"}
        for settings, said, verdict, codeset, answer_of, terminal_shows in cases:
            with self.subTest(settings=settings):
                setting = next((v for k in ("LC_ALL", "LC_TIME", "LANG") if (v := settings.get(k))), "C")
                if verdict == "missing" and installed(setting):
                    self.skipTest(f"{setting} is installed on this host")
                out, err = self.survey(settings)
                self.assertNotRegex(err, "warning|setlocale|Cannot")
                self.assertTrue(out.startswith("era-probe's survey: building"), out)
                self.assertIn(f"Your setting: {said}{verdicts[verdict]}", out)
                self.check_own_answer(out, said, settings, codeset, terminal_shows)
                rows = self.check_table(out, terminal_shows)

                command, printed = self.printed_command(out, "this gives your answer:")
                if answer_of is None:
                    self.assertIsNone(command, out)
                else:
                    self.assertIsNotNone(command, out)
                    ran = self.shell(command, settings)
                    lines = ran.stdout.split(b"\n")
                    _, error, ret, _, _ = rows[answer_of]
                    self.assertEqual(lines[:3], [f"error: {error}".encode(), f"ret: {ret}".encode(),
                                                 self.answer(answer_of)[2]])
                    self.assertEqual(printed, [f"error: {error}", f"ret: {ret}",
                                               displayed(lines[2], codeset_of(answer_of), terminal_shows)])

                listed = [l for l in pathlib.Path("/usr/share/i18n/SUPPORTED").read_text().splitlines()
                          if l.split(" ")[0] == setting]
                if verdict == "missing" and listed and pathlib.Path("/etc/locale.gen").exists():
                    commented = f"# {listed[0]}" in pathlib.Path("/etc/locale.gen").read_text().splitlines()
                    self.assertIn(f'or {"uncomment" if commented else "add"} the line "{"# " if commented else ""}'
                                  f'{listed[0]}"', out)
                    self.assertIn(f"run: {ROOT}locale-gen\n", out)
                    self.assertIn(f"    {ROOT}dpkg-reconfigure locales\n", out)

                hint = re.search(r"every row shows its text: (.*)$", out, re.M)
                self.assertEqual(hint is not None, not terminal_shows, out)
                if hint:
                    variable = "LC_ALL" if "LC_ALL" in settings else "LANG"
                    self.assertTrue(hint.group(1).startswith(f"{variable}=C.UTF-8 "), hint.group(1))
                    self.assertIn("(the C locale's: no locale variable is set)" if not settings
                                  else f"(from {variable})", out)
                    ran = self.shell(hint.group(1), settings)
                    self.assertEqual(ran.returncode, 0, ran.stderr)
                    self.assertNotIn(b"(not shown)", ran.stdout)
        self.assertEqual(list(self.scratch.rglob("pwned")), [])

    def test_a_locale_command_that_writes_slowly(self):
        # The survey decides on all that locale(1) wrote, not on whether it was still writing
        # when what was read so far sufficed.
        path = fakes(self.scratch / "slow locale", "locale=slow-locale")
        for settings, said in [({"LANG": "C.UTF-8"}, "LANG=C.UTF-8, a locale of this host."),
                               ({"LC_ALL": "fr_FR.UTF-8"}, "LC_ALL=fr_FR.UTF-8, which names no locale installed")]:
            with self.subTest(settings=settings):
                out, _ = self.survey(settings, path)
                self.assertIn(f"Your setting: {said}", out)
                self.assertNotIn("The survey compiled", out)
                self.check_table(out, True)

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

    def test_one_row_by_hand(self):
        out, _ = self.survey({"LANG": "C.UTF-8"})
        _, error, ret, text, _ = self.table(out)["zh_TW.UTF-8"]
        ran = subprocess.run(["sh", "-c", 'LOCPATH="$PWD/build/locales" LC_ALL=zh_TW.UTF-8 build/era-probe'],
                             cwd=self.clone, env=environment({}), capture_output=True, text=True)
        self.assertEqual(ran.stdout, f"error: {error}\nret: {ret}\n{text}\n")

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
