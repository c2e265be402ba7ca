"""Builds fid._fid: the package's pybind11 module, compiled together with
the library's and the bundled host's C++ sources from the source tree that
holds this folder, so that it needs no installed copy of the library."""

import os
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

HERE = Path(__file__).resolve().parent
ROOT = Path(os.environ.get("FID_SOURCE_DIR", HERE.parent)).resolve()

# Compiler jobs; FID_BUILD_JOBS overrides.
ParallelCompile("FID_BUILD_JOBS", default=min(8, os.cpu_count() or 1)).install()


def library_sources():
    if not (ROOT / "include" / "fi" / "fi.h").is_file():
        raise SystemExit(f"fid: no library sources under {ROOT}; set FID_SOURCE_DIR to the fid source tree")
    found = sorted((ROOT / "src").rglob("*.cpp")) + sorted((ROOT / "host").rglob("*.cpp"))
    return [relative(path) for path in found]


def module_sources():
    return [relative(path) for path in sorted((HERE / "src").glob("*.cpp"))]


def headers():
    # A rebuild in the same folder recompiles when any of these changed too.
    found = [path for folder in ("include", "src", "host") for path in (ROOT / folder).rglob("*.h")]
    found += list((HERE / "src").glob("*.h"))
    return [relative(path) for path in sorted(found)]


def relative(path):
    # setuptools takes sources only as paths relative to this folder.
    return os.path.relpath(path, HERE).replace(os.sep, "/")


extension = Pybind11Extension(
    "fid._fid",
    module_sources() + library_sources(),
    depends=headers(),
    # The library's functions are the module's own here: exported by none.
    define_macros=[("FI_API", "")],
    include_dirs=[str(ROOT / "include"), str(ROOT / "src"), str(ROOT), str(HERE / "src")],
    cxx_std=20,
    extra_compile_args=["-Wall", "-Wextra", "-O2", "-g0"],
)

setup(ext_modules=[extension])
