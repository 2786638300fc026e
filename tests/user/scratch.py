"""What the tests of the user's paths share: the source tree they are given, scratch copies of
it, and running commands as a user would."""
import os
import pathlib
import shlex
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


def hiding(folder, programs):
    """A command prefix that runs a command in a mount namespace of its own where each of PROGRAMS
    that exists is an empty file no one may run, as if its package were not installed; the empty
    file is made in FOLDER."""
    empty = pathlib.Path(folder) / "hidden"
    empty.write_bytes(b"")
    empty.chmod(0o644)
    there = [p for p in programs if os.path.exists(p)]
    binds = "".join(f'mount --bind "$0" {shlex.quote(p)} || exit 99\n' for p in there)
    unshare = ["unshare", "--mount"] + ([] if os.getuid() == 0 else ["--map-root-user"])
    return unshare + ["sh", "-c", binds + 'exec "$@"', str(empty)]


FAKES = pathlib.Path(__file__).resolve().parent / "fakes"


def fakes(folder, *names):
    """A folder to put first on PATH, made in FOLDER, in which each of NAMES is the fake of that
    name in tests/user/fakes."""
    on_path = pathlib.Path(folder) / "fakes"
    on_path.mkdir(parents=True, exist_ok=True)
    for name in names:
        (on_path / name).unlink(missing_ok=True)
        (on_path / name).symlink_to(FAKES / name)
    return on_path
