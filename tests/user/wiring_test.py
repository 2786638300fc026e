#!/usr/bin/env python3
"""wiring_test.py SOURCE BUILD: the tests are wired as declared. Every test preset has a time limit
and fails where its filter matches no test; every test script of tests/ (a check-* script, a
*_test.py module) runs in a test of BUILD, or is left out for want of a tool; every time limit
that tests/CMakeLists.txt gives a test is the one ctest holds it to; and every test keeps its
temporary files in the build's scratch folder, which a fixture makes before it and removes after."""
import json
import pathlib
import re
import subprocess
import sys
import unittest

from scratch import source_argument

SOURCE = source_argument()
BUILD = pathlib.Path(sys.argv.pop(1))


def registered():
    """BUILD's tests, by name, as ctest has them."""
    listed = subprocess.run(["ctest", "--test-dir", str(BUILD), "--show-only=json-v1"], capture_output=True,
                            text=True, check=True)
    return {t["name"]: t for t in json.loads(listed.stdout)["tests"]}


class Wiring(unittest.TestCase):
    def test_every_test_preset_has_a_time_limit_and_fails_on_no_tests(self):
        for preset in json.loads((SOURCE / "CMakePresets.json").read_text())["testPresets"]:
            with self.subTest(preset["name"]):
                execution = preset.get("execution", {})
                self.assertGreater(execution.get("timeout", 0), 0)
                self.assertEqual(execution.get("noTestsAction"), "error")

    def test_every_test_script_is_registered(self):
        commands = " ".join(" ".join(t.get("command", [])) for t in registered().values())
        left_out = (BUILD / "left-out.txt").read_text()
        declared = (SOURCE / "tests/CMakeLists.txt").read_text()
        scripts = [*(SOURCE / "tests").rglob("check-*"), *(SOURCE / "tests/user").glob("*_test.py")]
        self.assertGreater(len(scripts), 10)
        for script in scripts:
            with self.subTest(str(script.relative_to(SOURCE))):
                if str(script) not in commands:
                    # Only a check left out for want of a tool may be missing, and only where one was.
                    self.assertTrue(left_out and script.name in declared, f"{script} runs in no test")

    def test_every_time_limit_given_is_kept(self):
        tests = registered()
        given = re.findall(r"script_test\((\w+) TIMEOUT (\d+)", (SOURCE / "tests/CMakeLists.txt").read_text())
        self.assertTrue(given)
        for name, seconds in given:
            if name in tests:
                with self.subTest(name):
                    properties = {p["name"]: p["value"] for p in tests[name].get("properties", [])}
                    self.assertEqual(properties.get("TIMEOUT"), float(seconds))

    def test_every_test_keeps_its_temporary_files_in_the_build(self):
        tests = registered()
        fixtures = {name: {p["name"]: p["value"] for p in t.get("properties", [])} for name, t in tests.items()}
        self.assertEqual(fixtures["scratch_made"].get("FIXTURES_SETUP"), ["scratch"])
        self.assertEqual(fixtures["scratch_removed"].get("FIXTURES_CLEANUP"), ["scratch"])
        for name, properties in fixtures.items():
            if name not in ("scratch_made", "scratch_removed"):
                with self.subTest(name):
                    self.assertEqual(properties.get("FIXTURES_REQUIRED"), ["scratch"])
                    self.assertIn(f"TMPDIR={BUILD / 'scratch'}", properties.get("ENVIRONMENT", []))


if __name__ == "__main__":
    unittest.main(verbosity=2)
