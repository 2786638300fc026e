"""What the tests of the user's paths share: the source tree they are given, scratch copies of
it, and running commands as a user would."""
import os
import pathlib
import shutil
import subprocess
import sys


def source_argument():
    """The source tree, the test's first argument, taken off the arguments unittest reads."""
    return pathlib.Path(sys.argv.pop(1)).resolve()


def copy_tree(source, to):
    """The source tree as a fresh clone has it: no build folders, no repository."""
    source = pathlib.Path(source)
    shutil.copytree(source, to, symlinks=True,
                    ignore=lambda folder, names: [n for n in names if pathlib.Path(folder) == source and
                                                  (n.startswith("build") or n == ".git")])


def run(command, cwd, env=None, unset=(), path=None):
    """COMMAND in CWD with no input, in this test's environment less the variables UNSET, with
    ENV's and with the folder PATH first on PATH; its output captured as text."""
    environment = {k: v for k, v in os.environ.items() if k not in unset}
    if path:
        environment["PATH"] = f"{path}:{environment['PATH']}"
    environment.update(env or {})
    return subprocess.run(command, cwd=cwd, env=environment, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)
