"""Prints what CMake needs to build _zoravel for this interpreter, one value a line.

Fails (exit status 1, from the import) when NumPy cannot be imported.
"""
import os
import sys
import sysconfig

import numpy

# Where packages go under an install prefix. Debian's interpreter searches dist-packages under
# /usr/local, not the site-packages that its posix_prefix scheme names.
if sysconfig.get_default_scheme() == "posix_local":
    platlib = "lib/python{}.{}/dist-packages".format(*sys.version_info[:2])
else:
    platlib = os.path.relpath(
        sysconfig.get_path("platlib", vars={"base": "/", "platbase": "/"}), "/")

print(sysconfig.get_paths()["include"])
print(sysconfig.get_config_var("EXT_SUFFIX"))
print(numpy.get_include())
print(numpy.__version__)
print(platlib)
