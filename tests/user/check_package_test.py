#!/usr/bin/env python3
"""check_package_test.py SOURCE CPACK BUILD LOCALES: tests/package/check-package, with a fake lintian,
holds lintian's tags to packaging/lintian-tags both ways: it fails on a tag the file does not name
and on one the file names that lintian no longer finds."""
import re
import sys
import unittest

from scratch import FAKES, run, source_argument

SOURCE = source_argument()
CPACK, BUILD, LOCALES = sys.argv.pop(1), sys.argv.pop(1), sys.argv.pop(1)
TAGS = SOURCE / "packaging/lintian-tags"


class LintianTags(unittest.TestCase):
    def test_are_held_to_the_tags_file_both_ways(self):
        named = re.findall(r"^([a-z0-9-]+): ", TAGS.read_text(), re.M)
        self.assertTrue(named)
        for name, tags, status, said in [
            ("the tags named", named, 0, None),
            ("a tag more", [*named, "a-new-tag"], 1, "< a-new-tag"),
            ("a tag fewer", named[1:], 1, f"> {named[0]}"),
        ]:
            with self.subTest(name):
                ran = run(["sh", str(SOURCE / "tests/package/check-package"), CPACK, str(FAKES / "lintian"), BUILD,
                           LOCALES, str(TAGS)], BUILD, {"FAKE_TAGS": " ".join(tags)})
                self.assertEqual(ran.returncode, status, ran.stdout + ran.stderr)
                if said:
                    self.assertIn("lintian finds the tags on the left, ", ran.stderr)
                    self.assertIn(f"\n{said}", ran.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
