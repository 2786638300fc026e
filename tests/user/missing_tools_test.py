#!/usr/bin/env python3
"""missing_tools_test.py SOURCE BUILD: where a tool is missing, the build names the Debian package
that has it. Configured with every tool of the checks hidden, the tests leave out just the checks
that need them, each named in left-out.txt at the top of the build folder, and nothing is written
into the source tree; cpack refuses a Debian package made without dpkg-dev or with CMake's own
flags; the Windows toolchain names its cross compiler's package; the fuzz build's advice to gcc
runs as printed from a path with a quote in it. BUILD is the build folder these tests run in."""
import pathlib
import re
import sys
import unittest

from scratch import copy_tree, hiding, run, scratch_folder, source_argument

SOURCE = source_argument()
BUILD = pathlib.Path(sys.argv.pop(1))


def files(tree):
    return sorted(str(p.relative_to(tree)) for p in tree.rglob("*") if not p.relative_to(tree).parts[0].startswith("build"))


def script_tests(build):
    """The tests of a build folder that are not GoogleTest's, and those it left out."""
    listed = run(["ctest", "--test-dir", str(build), "-N"], build).stdout
    tests = {name for name in re.findall(r"Test +#\d+: (\S+)", listed) if "." not in name and not name.endswith("_NOT_BUILT")}
    left_out = {line.split(":")[0] for line in (build / "left-out.txt").read_text().splitlines()}
    return tests, left_out


class MissingTools(unittest.TestCase):
    def setUp(self):
        self.scratch = scratch_folder("missing tools ", self.addCleanup)
        self.clone = self.scratch / "a folder" / "era-probe"
        copy_tree(SOURCE, self.clone)

    def sh(self, command, hidden=(), cwd=None):
        return run(hiding(self.scratch, hidden) + ["sh", "-c", command], cwd or self.clone)

    def test_every_check_left_out_is_named_and_the_source_tree_kept(self):
        tools = re.findall(r"^tool\((\w+) ", (SOURCE / "tests/CMakeLists.txt").read_text(), re.M)
        self.assertIn("VALGRIND", tools)
        before = files(self.clone)
        hidden = " ".join(f"-D{tool}=" for tool in tools)
        configured = self.sh(f"cmake -S . -B build -DERA_PROBE_TESTS=ON {hidden}")
        self.assertEqual(configured.returncode, 0, configured.stderr)
        self.assertEqual(files(self.clone), before)
        tests, left_out = script_tests(self.clone / "build")
        all_tests, all_left_out = script_tests(BUILD)
        self.assertEqual(tests & left_out, set())
        self.assertEqual(tests | left_out, all_tests | all_left_out)
        self.assertTrue({"valgrind_program", "valgrind_replay_date_format", "valgrind_replay_era_entry"} <= left_out)
        for line in (self.clone / "build/left-out.txt").read_text().splitlines():
            self.assertRegex(line, r"^\w+: apt-get install [\w.+-]+( [\w.+-]+)*$")
            packages = line.split(" install ")[1].split()
            self.assertEqual(len(packages), len(set(packages)), line)

    def test_a_tool_found_on_configuring_again_is_no_longer_named(self):
        valgrind = re.search(r"^VALGRIND:FILEPATH=(.+)$", (BUILD / "CMakeCache.txt").read_text(), re.M).group(1)
        for value, named in [("", True), (valgrind, False)]:
            with self.subTest(VALGRIND=value):
                configured = self.sh(f"cmake -S . -B build -DERA_PROBE_TESTS=ON -DVALGRIND={value}")
                self.assertEqual(configured.returncode, 0, configured.stderr)
                left_out = (self.clone / "build/left-out.txt").read_text()
                self.assertEqual("valgrind_program: apt-get install valgrind\n" in left_out, named, left_out)

    def test_cpack_refuses_a_debian_package_without_debians_flags(self):
        built = self.sh("cmake -S . -B build && cmake --build build --target era-probe")
        self.assertEqual(built.returncode, 0, built.stderr)
        without_flags = self.sh("cmake -S . -B build-without-flags", hidden=["/usr/bin/dpkg-buildflags"])
        self.assertEqual(without_flags.returncode, 0, without_flags.stderr)
        own_flags = self.sh("cmake -S . -B build-own-flags -DERA_PROBE_DEBIAN_FLAGS=OFF")
        self.assertEqual(own_flags.returncode, 0, own_flags.stderr)
        dpkg_dev = "apt-get install dpkg-dev"
        for name, folder, hidden, said in [
            ("dpkg-shlibdeps missing when cpack runs", "build", ["/usr/bin/dpkg-shlibdeps"], dpkg_dev),
            ("dpkg-buildflags missing when the build was configured", "build-without-flags", [], dpkg_dev),
            ("CMake's own flags", "build-own-flags", [], "configure it again with -DERA_PROBE_DEBIAN_FLAGS=ON"),
        ]:
            with self.subTest(name):
                made = self.sh("cpack -G DEB", hidden, cwd=self.clone / folder)
                self.assertNotEqual(made.returncode, 0, made.stdout)
                self.assertIn(said, " ".join((made.stdout + made.stderr).split()))
                self.assertEqual(list((self.clone / folder).glob("*.deb")), [])

    def test_the_windows_build_names_the_cross_compilers_package(self):
        configured = self.sh("cmake -S . -B build-win32 --toolchain cmake/i686-w64-mingw32.cmake && cmake --build build-win32",
                             hidden=["/usr/bin/i686-w64-mingw32-g++-win32", "/usr/bin/i686-w64-mingw32-g++"])
        self.assertNotEqual(configured.returncode, 0)
        said = " ".join(configured.stderr.split())
        self.assertIn("apt-get install g++-mingw-w64-i686-win32", said)
        # Its message is the last.
        self.assertEqual(said.count("CMake Error"), 1, configured.stderr)

    def test_the_fuzz_builds_advice_runs_as_printed(self):
        self.clone = self.scratch / "it's here" / "era-probe"
        copy_tree(SOURCE, self.clone)
        refused = self.sh("cmake -S . -B build-gcc -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DERA_PROBE_FUZZ=ON")
        self.assertNotEqual(refused.returncode, 0)
        advice = re.search(r"^ +(cmake -S .*)$", refused.stderr, re.M)
        self.assertIsNotNone(advice, refused.stderr)
        configured = self.sh(advice.group(1), cwd=self.scratch)
        self.assertEqual(configured.returncode, 0, configured.stderr)
        self.assertTrue((self.clone / "build-sanitize/CMakeCache.txt").exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
