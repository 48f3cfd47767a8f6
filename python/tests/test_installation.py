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

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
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
    # Both receivers, through the receiving stream in the installed module's shared object:
    # the message alone, with nothing around it.
    exact = [m.text for m in zoravel.decode(samples, robust=False) if m.valid]
    with zoravel.Decoder() as decoder:
        robust = [m.text for m in decoder.feed(samples) + decoder.flush() if m.strict_ok]
    print(exact, robust)
""")


def run_installed(site, interpreter=sys.executable):
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    if interpreter == sys.executable:
        environment["PYTHONPATH"] = site
    result = subprocess.run([interpreter, "-c", CHECK, site], capture_output=True, text=True,
                            env=environment, cwd="/")
    assert result.returncode == 0, result.stderr
    return result.stdout


def copy_of_the_sources(destination):
    """What the README's pip commands install from (the root holds python/, include/ and src/),
    copied so that a build leaves the source tree untouched."""
    skip = shutil.ignore_patterns("tests", "build", "*.egg-info", "__pycache__")
    for folder in ("python", "include", "src"):
        shutil.copytree(os.path.join(ROOT, folder), destination / folder, ignore=skip)
    return destination / "python"


@pytest.mark.parametrize("way", ["prebuilt module", "compiled by setuptools"])
def test_pip_installs_into_a_venv_without_an_index(way, tmp_path):
    """As the README says: a venv that sees the system's NumPy, then pip offline."""
    pytest.importorskip("pip")
    if way == "prebuilt module" and not MODULE_DIR:
        pytest.skip("needs ZORAVEL_PREBUILT_MODULE")
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                   check=True, capture_output=True)
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("PYTHONPATH", "ZORAVEL_PREBUILT_MODULE")}
    if way == "prebuilt module":
        environment["ZORAVEL_PREBUILT_MODULE"] = os.path.abspath(MODULE_DIR)
    python = str(venv / "bin" / "python")
    result = subprocess.run(
        [python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-deps",
         "--no-cache-dir", "--disable-pip-version-check", str(copy_of_the_sources(tmp_path))],
        capture_output=True, text=True, env=environment)
    assert result.returncode == 0, result.stdout + result.stderr
    assert run_installed(str(venv), python) == "['install12'] ['install12']\n"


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
