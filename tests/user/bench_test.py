#!/usr/bin/env python3
"""bench_test.py SOURCE: bench/run, as the README gives it, run to its end in a scratch clone
(with fewer warm calls counted, BENCH_CALLS=200) wherever CDPATH leads, passes its bounds, and
every figure the docs give is one it printed: doc/performance.md holds each line and each table
of its output, each instruction count, and each difference of two, within 1% of the run's (they
move a little from one machine to another), and each ratio within one in its last place. The
peak memory and the wall time, which move from one run to the next with what else the machine
does, are left unchecked. The README, the rest of doc/ and the manual page give no figure of
their own. With every bound below its figure, bench/run prints its tables whole and fails naming
each figure; a signal leaves no profile of its in TMPDIR; without its tools, it names each with
its package before it builds."""
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

from scratch import copy_tree, hiding, run, scratch_folder, source_argument

SOURCE = source_argument()
COUNT = re.compile(r"^([+-]?)(\d+)$")
RATIO = re.compile(r"^\d+\.\d\d$")
# Figures in prose: instructions, percentages, sizes and times.
FIGURE = re.compile(r"\b\d[\d,.]*\s*(instructions|%|KiB|MiB|us\b|ms\b|µs)")


def tables(text):
    """The Markdown tables of TEXT by their header line, each a list of rows of cells, and the other lines."""
    found, lines, table = {}, [], None
    for line in text.splitlines():
        if line.startswith("|"):
            cells = [cell.strip() for cell in line.strip("|").split("|")]
            if table is None:
                table = found.setdefault(line, [])
            elif set(cells) != {"---"}:
                table.append(cells)
        else:
            table = None
            if line.strip():
                lines.append(line)
    return found, lines


def agree(printed, given):
    """Whether a figure a doc gives is the one the run printed, as the module's docstring says."""
    if printed == given:
        return True
    if RATIO.match(printed) and RATIO.match(given):
        return abs(float(printed) - float(given)) <= 0.0100001
    a, b = COUNT.match(printed), COUNT.match(given)
    if not a or not b:
        return False
    printed_value, given_value = (int(m.group(1) + m.group(2)) for m in (a, b))
    return abs(printed_value - given_value) <= 0.01 * abs(printed_value)


class Bench(unittest.TestCase):
    def setUp(self):
        # A fresh clone of the tree for each case, in a folder with a space in its name.
        self.scratch = scratch_folder("bench test ", self.addCleanup)
        self.clone = self.scratch / "a clone" / "era-probe"
        copy_tree(SOURCE, self.clone)

    def test_runs_as_the_readme_gives_it_and_the_docs_give_its_figures(self):
        readme = (SOURCE / "README.md").read_text()
        command = re.search(r"## Performance\n+```sh\n(.*?)\n```", readme, re.S).group(1)
        # CDPATH leads to a folder with a bench/ of its own.
        (self.scratch / "elsewhere/bench").mkdir(parents=True)
        ran = run(["sh", "-c", command], self.clone, {"BENCH_CALLS": "200", "CDPATH": str(self.scratch / "elsewhere")})
        self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
        printed, printed_lines = tables(ran.stdout)
        self.assertGreaterEqual(len(printed), 3, ran.stdout)

        given, given_lines = tables((SOURCE / "doc/performance.md").read_text())
        for line in printed_lines:
            self.assertIn(line, given_lines)
        self.assertEqual(list(given), list(printed))
        for header, rows in printed.items():
            self.assertEqual([r[0] for r in given[header]], [r[0] for r in rows], header)
            for row, doc_row in zip(rows, given[header]):
                self.assertEqual(len(doc_row), len(row), row)
                if row[0].startswith(("median wall time", "peak resident memory")):
                    continue
                for cell, doc_cell in zip(row, doc_row):
                    self.assertTrue(agree(cell, doc_cell), f"{row[0]}: the run printed {cell}, the doc gives {doc_cell}")

    def test_fails_naming_each_figure_past_its_bound(self):
        script = self.clone / "bench/run"
        # Every bound below every figure.
        forced, count = re.subn(r"^(\w+_bound)=[\d.]+$", r"\1=0.01", script.read_text(), flags=re.M)
        self.assertEqual(count, 5)
        script.write_text(forced)
        ran = run(["bench/run"], self.clone, {"BENCH_CALLS": "200"})
        self.assertEqual(ran.returncode, 1, ran.stdout + ran.stderr)
        printed, _ = tables(ran.stdout)
        self.assertEqual(len(printed), 3, ran.stdout)
        warm, runs, _ = printed.values()
        named = {"instructions, from a `LOCPATH` folder": "a run's instructions from a LOCPATH folder",
                 "instructions, from the locale archive": "a run's instructions from the locale archive",
                 "peak resident memory": "a run's peak resident memory"}
        expected = [f"bench/run: past its bound: a warm call, {row[0]}, against glibc: {row[3]}, above 0.01"
                    for row in warm]
        expected += [f"bench/run: past its bound: {named[row[0]]}: {row[3]}, above 0.01" for row in runs if row[4]]
        self.assertEqual(len(expected), 30)
        # gcc's link-time optimizer says what its make could not do where TMPDIR holds a space.
        said = [line for line in ran.stderr.splitlines() if line.startswith("bench/run")]
        self.assertEqual(said, expected)

    def test_a_signal_leaves_no_profile(self):
        temporary = self.scratch / "temporary"
        temporary.mkdir()
        started = subprocess.Popen(["bench/run"], cwd=self.clone, env={**os.environ, "TMPDIR": str(temporary)},
                                   start_new_session=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Once its profile holds the programs, it measures.
        while not list(temporary.glob("*/call-cost")) and started.poll() is None:
            time.sleep(0.05)
        self.assertIsNone(started.poll(), "it ended before it measured")
        os.killpg(started.pid, signal.SIGTERM)
        self.assertEqual(started.wait(timeout=120), 143)
        self.assertEqual(list(temporary.iterdir()), [])

    def test_names_each_tool_it_lacks_and_its_package_before_it_builds(self):
        tools = {"valgrind": "valgrind", "callgrind_annotate": "valgrind", "hyperfine": "hyperfine",
                 "/usr/bin/time": "time"}
        hidden = [shutil.which(tool) for tool in tools]
        ran = run(hiding(self.scratch, hidden) + ["bench/run"], self.clone)
        self.assertEqual(ran.returncode, 1, ran.stdout + ran.stderr)
        self.assertEqual(ran.stderr.splitlines(),
                         [f"bench/run needs {tool} (apt-get install {package})" for tool, package in tools.items()])
        self.assertEqual(ran.stdout, "")
        self.assertFalse((self.clone / "build-bench").exists())

    def test_no_other_doc_gives_a_figure(self):
        docs = [SOURCE / "README.md", SOURCE / "packaging/era-probe.1.in", SOURCE / "packaging/README",
                SOURCE / "packaging/windows/README.txt", *(SOURCE / "doc").glob("*.md")]
        for doc in docs:
            if doc.name == "performance.md":
                continue
            text = doc.read_text()
            for figure in FIGURE.finditer(text):
                line = text.count("\n", 0, figure.start()) + 1
                self.fail(f"{doc.name}:{line} gives a figure no run printed: {figure.group(0)!r}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
