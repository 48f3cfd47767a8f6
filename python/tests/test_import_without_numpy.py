"""Importing _zoravel where NumPy cannot be imported."""
import os
import subprocess
import sys
import textwrap

HIDE_NUMPY = textwrap.dedent("""
    import sys

    class HideNumpy:
        def find_spec(self, name, path=None, target=None):
            if name == "numpy" or name.startswith("numpy."):
                raise ImportError("numpy is hidden from this interpreter")
            return None

    sys.meta_path.insert(0, HideNumpy())
    try:
        import _zoravel
    except ImportError as error:
        print("ImportError:", error)
    else:
        print("imported")
    print("loaded:", "_zoravel" in sys.modules)
""")


def test_import_fails_with_numpys_error_printed():
    result = subprocess.run([sys.executable, "-c", HIDE_NUMPY], capture_output=True, text=True,
                            env=dict(os.environ), check=True)
    assert result.stdout.splitlines() == [
        "ImportError: numpy.core.multiarray failed to import", "loaded: False"]
    assert "numpy is hidden from this interpreter" in result.stderr


def test_import_succeeds_with_numpy():
    program = "import _zoravel; print(_zoravel.ZORAVEL_MODE_ALL)"
    result = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                            env=dict(os.environ), check=True)
    assert result.stdout == "5\n"
