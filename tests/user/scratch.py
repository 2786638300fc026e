"""What the tests of the user's paths share: the source tree they are given, scratch folders and
copies of the tree, fakes of programs, and running commands as a user would."""
import os
import pathlib
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def source_argument():
    """The source tree, the test's first argument, taken off the arguments unittest reads."""
    return pathlib.Path(sys.argv.pop(1)).resolve()


_scratch = []
_children = set()


def _end_session(leader, number):
    """Ends the session of a command run() started, and all it started: sent the signal that ends
    the test program, so that each program removes what it made (the compiler its temporary
    files), and, where some are left after a while, killed; waits until none is left."""
    try:
        os.killpg(leader, number)
    except ProcessLookupError:
        return
    give_up = time.monotonic() + 10
    while True:
        try:
            os.waitpid(leader, os.WNOHANG)
        except ChildProcessError:
            pass
        try:
            os.killpg(leader, signal.SIGKILL if time.monotonic() > give_up else 0)
        except ProcessLookupError:
            return
        time.sleep(0.02)


def _remove_scratch_and_exit(number, _frame):
    # The commands go first, lest they write on.
    for child in list(_children):
        _end_session(child.pid, number)
    for folder in _scratch:
        shutil.rmtree(folder, ignore_errors=True)
    os._exit(128 + number)


# A signal ends a test program without its cleanups: its scratch folders go first.
_ENDING = {signal.SIGHUP, signal.SIGINT, signal.SIGTERM}
for _number in _ENDING:
    signal.signal(_number, _remove_scratch_and_exit)


def scratch_folder(prefix, add_cleanup):
    """A new folder in the temporary folder, removed by the cleanup ADD_CLEANUP registers (a test's
    or a test class's) and by a signal that ends the test program."""
    folder = pathlib.Path(tempfile.mkdtemp(prefix=prefix))
    _scratch.append(folder)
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
    ENV's and with the folder PATH first on PATH; its output captured as text. It runs in a
    session of its own, which a signal that ends the test program ends too."""
    environment = {k: v for k, v in os.environ.items() if k not in unset}
    if path:
        environment["PATH"] = f"{path}:{environment['PATH']}"
    environment.update(env or {})
    # Known before a signal can end the program: the signals wait while it starts, not in it.
    signal.pthread_sigmask(signal.SIG_BLOCK, _ENDING)
    try:
        child = subprocess.Popen(command, cwd=cwd, env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, text=True, start_new_session=True,
                                 preexec_fn=lambda: signal.pthread_sigmask(signal.SIG_UNBLOCK, _ENDING))
        _children.add(child)
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, _ENDING)
    with child:
        try:
            out, err = child.communicate()
        finally:
            _children.discard(child)
    return subprocess.CompletedProcess(command, child.returncode, out, err)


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
    name in tests/user/fakes, or, for NAME=FILE, the fake FILE under the name NAME."""
    on_path = pathlib.Path(folder) / "fakes"
    on_path.mkdir(parents=True, exist_ok=True)
    for name in names:
        name, _, file = name.partition("=")
        (on_path / name).unlink(missing_ok=True)
        (on_path / name).symlink_to(FAKES / (file or name))
    return on_path
