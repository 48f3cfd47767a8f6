"""Builds the _zoravel extension module for pip.

Two ways, both offline:
  * ZORAVEL_PREBUILT_MODULE names the module CMake built, by absolute path (the file, or the
    directory holding it, e.g. $PWD/build/python/module): it is copied into the installation.
  * Otherwise the SWIG wrapper and the whole C++ library are compiled here, with SWIG and the
    NumPy headers of the interpreter running pip.
"""
import glob
import os
import shutil
import subprocess
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SUFFIX = sysconfig.get_config_var("EXT_SUFFIX")


def prebuilt_module():
    given = os.environ.get("ZORAVEL_PREBUILT_MODULE")
    if not given:
        return None
    # pip runs this file from a copy or from python/, so a relative path would mislead.
    if not os.path.isabs(given):
        raise SystemExit(f"ZORAVEL_PREBUILT_MODULE must be an absolute path, got {given!r}")
    path = given
    if os.path.isdir(path):
        path = os.path.join(path, "_zoravel" + SUFFIX)
    if not os.path.isfile(path):
        raise SystemExit(f"ZORAVEL_PREBUILT_MODULE: no module {path} for this interpreter")
    return path


class BuildZoravel(build_ext):
    """Copies the prebuilt module, or generates the wrapper with SWIG before compiling."""

    def build_extension(self, ext):
        target = self.get_ext_fullpath(ext.name)
        prebuilt = prebuilt_module()
        if prebuilt:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(prebuilt, target)
            return
        import numpy

        os.makedirs(self.build_temp, exist_ok=True)
        wrapper = os.path.join(self.build_temp, "zoravelPYTHON_wrap.cxx")
        swig = shutil.which("swig4.0") or shutil.which("swig") or "swig"
        subprocess.check_call([swig, "-python", "-c++", "-noproxy", "-fastproxy",
                               "-I" + os.path.join(ROOT, "include"), "-o", wrapper,
                               os.path.join(HERE, "zoravel.i")])
        ext.sources = [wrapper] + sorted(glob.glob(os.path.join(ROOT, "src", "*", "*.cpp")))
        ext.include_dirs += [os.path.join(ROOT, "include"), os.path.join(ROOT, "src"),
                             numpy.get_include()]
        super().build_extension(ext)


setup(
    ext_modules=[Extension(
        "_zoravel",
        sources=[],
        language="c++",
        define_macros=[("ZORAVEL_BUILDING_LIBRARY", None)],
        # Never any option that changes float semantics: exact sample values depend on them.
        extra_compile_args=["-std=c++17", "-fvisibility=hidden", "-fvisibility-inlines-hidden"],
    )],
    cmdclass={"build_ext": BuildZoravel},
)
