"""The package installs, with pip from the source tree and with cmake --install, and works there.

CTest passes the built module's directory and the build tree; run by hand without them, these
tests are skipped.
"""
import os
import shutil
import subprocess
import sys
import textwrap

import pytest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODULE_DIR = os.environ.get("ZORAVEL_PREBUILT_MODULE")
BUILD_DIR = os.environ.get("ZORAVEL_CMAKE_BUILD_DIR")
CMAKE = os.environ.get("ZORAVEL_CMAKE_COMMAND", "cmake")

# Run in a fresh interpreter that sees only the installed tree (and the system's NumPy).
CHECK = textwrap.dedent("""
    import sys, os
    import numpy, zoravel, _zoravel
    root = os.path.realpath(sys.argv[1])
    assert os.path.realpath(zoravel.__file__).startswith(root), zoravel.__file__
    assert os.path.realpath(_zoravel.__file__).startswith(root), _zoravel.__file__
    samples = zoravel.encode("install12")
    audio = numpy.concatenate([numpy.zeros(20000, numpy.float32), samples,
                               numpy.zeros(20000, numpy.float32)])
    with zoravel.Decoder() as decoder:
        texts = [m.text for m in decoder.feed(audio)]
    # The robust receiver's calls come from the installed module's shared object too.
    with zoravel.Decoder(robust=True) as decoder:
        strict = [m.text for m in decoder.feed(audio) if m.strict_ok]
    print(texts, strict)
""")


def run_installed(site):
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    environment["PYTHONPATH"] = site
    result = subprocess.run([sys.executable, "-c", CHECK, site], capture_output=True, text=True,
                            env=environment, cwd="/")
    assert result.returncode == 0, result.stderr
    return result.stdout


@pytest.mark.skipif(not MODULE_DIR, reason="needs ZORAVEL_PREBUILT_MODULE")
def test_pip_installs_from_the_source_tree_without_an_index(tmp_path):
    pytest.importorskip("pip")
    # A copy of the package sources, so that the build leaves the source tree untouched.
    source = tmp_path / "source"
    shutil.copytree(SOURCE, source, ignore=shutil.ignore_patterns("tests", "build", "*.egg-info",
                                                                  "__pycache__"))
    target = tmp_path / "site"
    environment = dict(os.environ, ZORAVEL_PREBUILT_MODULE=os.path.abspath(MODULE_DIR))
    result = subprocess.run(
        [sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-index",
         "--no-deps", "--no-cache-dir", "--disable-pip-version-check", "--target", str(target),
         str(source)], capture_output=True, text=True, env=environment)
    assert result.returncode == 0, result.stdout + result.stderr
    assert run_installed(str(target)) == "['install12'] ['install12']\n"


@pytest.mark.skipif(not BUILD_DIR, reason="needs ZORAVEL_CMAKE_BUILD_DIR")
def test_cmake_installs_module_and_package(tmp_path):
    prefix = tmp_path / "prefix"
    result = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", str(prefix),
                             "--component", "python"], capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    sites = [os.path.dirname(root) for root, dirs, files in os.walk(prefix)
             if os.path.basename(root) == "zoravel" and "__init__.py" in files]
    assert len(sites) == 1, sites
    assert run_installed(sites[0]) == "['install12'] ['install12']\n"
