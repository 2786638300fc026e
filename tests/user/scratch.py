"""What the tests of the user's paths share."""
import pathlib
import shutil


def copy_tree(source, to):
    """The source tree as a fresh clone has it: no build folders, no repository."""
    source = pathlib.Path(source)
    shutil.copytree(source, to, symlinks=True,
                    ignore=lambda folder, names: [n for n in names if pathlib.Path(folder) == source and
                                                  (n.startswith("build") or n == ".git")])
