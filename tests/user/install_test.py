#!/usr/bin/env python3
"""install_test.py SOURCE: the builds the README gives (the plain recipe, the program workflow, the Debian package),
each from a scratch clone, then installed into a scratch prefix as the README says, and removed
again by the README's command; the manual
page read there with man -l and through MANPATH, its footer showing the version of project() and
the date of the changelog's first entry."""
import datetime
import email.utils
import os
import re
import subprocess
import textwrap
import unittest

from scratch import copy_tree, run, scratch_folder, source_argument

SOURCE = source_argument()

VERSION = re.search(r"project\(era-probe VERSION ([0-9.]+)", (SOURCE / "CMakeLists.txt").read_text()).group(1)
TRAILER = re.search(r"^ -- .*>  (.*)$", (SOURCE / "packaging/changelog.in").read_text().replace("@ERA_PROBE_MAINTAINER@", "x <y>"), re.M)
RELEASED = email.utils.parsedate_to_datetime(TRAILER.group(1)).astimezone(datetime.timezone.utc)


def sh(command, cwd, env=None):
    return run(["sh", "-c", command], cwd, env, unset={"SOURCE_DATE_EPOCH"})


class Install(unittest.TestCase):
    def setUp(self):
        self.scratch = scratch_folder("install test ", self.addCleanup)

    def build_and_install(self, build_command):
        clone = self.scratch / "clone"
        copy_tree(SOURCE, clone)
        built = sh(build_command, clone)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        prefix = self.scratch / "prefix"
        installed = sh(f"cmake --install build --prefix '{prefix}'", clone)
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        return clone, built, prefix

    def check_installed(self, prefix):
        files = sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*") if p.is_file())
        self.assertEqual(files, ["bin/era-probe", "share/doc/era-probe/README", "share/doc/era-probe/changelog.gz",
                                 "share/doc/era-probe/copyright", "share/man/man1/era-probe.1.gz"])
        ran = subprocess.run([str(prefix / "bin/era-probe")], env={"LC_ALL": "C"}, capture_output=True, text=True)
        self.assertEqual(ran.stdout, "error: 0\nret: 3\n00\n")
        footer = f"era-probe {VERSION}\\s+{RELEASED:%Y-%m-%d}\\s+ERA-PROBE\\(1\\)"
        for name, command, env in [
            ("man -l", f"man -l '{prefix}/share/man/man1/era-probe.1.gz'", {}),
            ("MANPATH", "man era-probe", {"MANPATH": f"{prefix}/share/man"}),
        ]:
            with self.subTest(name):
                page = sh(command, self.scratch, {"MANWIDTH": "80", "MAN_KEEP_FORMATTING": "", "PAGER": "cat",
                                                  "MANPAGER": "cat", **env})
                self.assertEqual(page.returncode, 0, page.stderr)
                self.assertRegex(page.stdout, footer)
                self.assertIn("LOCPATH", page.stdout)
                self.assertNotIn("@", page.stdout.split("SEE ALSO")[-1])

    def test_the_plain_recipe_then_install_and_its_removal(self):
        clone, built, prefix = self.build_and_install("cmake -S . -B build && cmake --build build && build/era-probe")
        self.assertRegex(built.stdout, r"error: -?\d+\nret: \d+\n.*\n$")
        self.check_installed(prefix)
        undo = re.search(r"install_manifest\.txt`;.*?```sh\n(.*?)\n```", (SOURCE / "README.md").read_text(), re.S).group(1)
        removed = sh(undo, clone)
        self.assertEqual(removed.returncode, 0, removed.stderr)
        self.assertEqual([p for p in prefix.rglob("*") if not p.is_dir()], [])

    def test_the_program_workflow_then_install(self):
        _, built, prefix = self.build_and_install("cmake --workflow --preset program && build/era-probe")
        self.assertRegex(built.stdout, r"error: -?\d+\nret: \d+\n.*\n$")
        self.check_installed(prefix)


    @unittest.skipUnless(os.getuid() == 0, "installs a package: needs root, for dpkg and a mount namespace")
    def test_the_debian_package_as_the_readme_makes_installs_and_removes_it(self):
        readme = (SOURCE / "README.md").read_text()
        block = re.search(r"### The Debian package\n.*?```sh\n(.*?)```", readme, re.S).group(1)
        clone, _, _ = self.build_and_install("cmake -S . -B build && cmake --build build")
        # The system seen through overlays that vanish with the namespace: dpkg changes only them.
        script = """\
            mount -t tmpfs tmpfs "$1" || exit 99
            for d in usr var etc; do
                mkdir -p "$1/$d/upper" "$1/$d/work" &&
                    mount -t overlay overlay -o "lowerdir=/$d,upperdir=$1/$d/upper,workdir=$1/$d/work" "/$d" || exit 99
            done
            sh -ec "$2"
            echo "status $?"
            [ -e /usr/bin/era-probe ] || echo "removed"
            """
        overlays = self.scratch / "overlays"
        overlays.mkdir()
        ran = subprocess.run(["unshare", "--mount", "sh", "-c", textwrap.dedent(script), "sh", str(overlays), block],
                             cwd=clone, capture_output=True, text=True, env={**os.environ, "LC_ALL": "C"})
        self.assertEqual(ran.stdout.splitlines()[-2:], ["status 0", "removed"], ran.stdout + ran.stderr)
        self.assertRegex(ran.stdout, r"Unpacking era-probe .*\n(.*\n)*error: 0\nret: 3\n00\n(.*\n)*Removing era-probe")
        self.assertTrue(list((clone / "build").glob("era-probe_*.deb")))

    def test_a_refused_sanitizer_is_not_kept(self):
        clone = self.scratch / "clone"
        copy_tree(SOURCE, clone)
        refused = sh("cmake -S . -B build -DERA_PROBE_SANITIZE=memory", clone)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("no longer in the cache", refused.stderr)
        again = sh("cmake -S . -B build", clone)
        self.assertEqual(again.returncode, 0, again.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
