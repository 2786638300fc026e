"""What the tests of the user's paths share: the source tree they are given, scratch folders and
copies of the tree, fakes of programs, and running commands as a user would. Their scratch lies
in TMPDIR, which ctest points at the build's scratch folder (cmake/checks.cmake)."""
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile


def source_argument():
    """The source tree, the test's first argument, taken off the arguments unittest reads."""
    return pathlib.Path(sys.argv.pop(1)).resolve()


class _Unbroken:
    """An output stream that goes on quietly once its reader has gone, as ctest's does when it
    ends: unittest's report would fail on the broken pipe before the class cleanups ran."""

    def __init__(self, stream):
        self._stream = stream

    def write(self, text):
        try:
            return self._stream.write(text)
        except BrokenPipeError:
            return len(text)

    def flush(self):
        try:
            self._stream.flush()
        except BrokenPipeError:
            pass

    def __getattr__(self, name):
        return getattr(self._stream, name)


sys.stdout, sys.stderr = _Unbroken(sys.stdout), _Unbroken(sys.stderr)


def scratch_folder(prefix, add_cleanup):
    """A new folder in TMPDIR, removed by the cleanup ADD_CLEANUP registers (a test's or a test
    class's)."""
    folder = pathlib.Path(tempfile.mkdtemp(prefix=prefix))
    add_cleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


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
    return subprocess.run(command, cwd=cwd, env=environment, capture_output=True, stdin=subprocess.DEVNULL, text=True)


def binding(mounts):
    """A command prefix that runs a command in a mount namespace of its own where each (SOURCE,
    TARGET) of MOUNTS has SOURCE bound over TARGET."""
    binds = "".join(f"mount --bind {shlex.quote(str(source))} {shlex.quote(str(target))} || exit 99\n"
                    for source, target in mounts)
    unshare = ["unshare", "--mount"] + ([] if os.getuid() == 0 else ["--map-root-user"])
    return unshare + ["sh", "-c", binds + 'exec "$@"', "sh"]


def hiding(folder, programs):
    """A command prefix that runs a command in a mount namespace of its own where each of PROGRAMS
    that exists is an empty file no one may run, as if its package were not installed; the empty
    file is made in FOLDER."""
    empty = pathlib.Path(folder) / "hidden"
    empty.write_bytes(b"")
    empty.chmod(0o644)
    return binding([(empty, p) for p in programs if os.path.exists(p)])


FAKES = pathlib.Path(__file__).resolve().parent / "fakes"


def fakes(folder, *names):
    """A folder to put first on PATH, made in FOLDER, in which each of NAMES is the fake of that
    name in tests/user/fakes, or, for NAME=FILE, the fake FILE under the name NAME."""
    on_path = pathlib.Path(folder) / "fakes"
    on_path.mkdir(parents=True, exist_ok=True)
    for name in names:
        name, _, file = name.partition("=")
        (on_path / name).unlink(missing_ok=True)
        (on_path / name).symlink_to(FAKES / (file or name))
    return on_path
