"""The two forms of each module under test.

compiled(name) imports the extension module the build staged (PYTHONPATH
names the installation's Zudev/Dlls) and fails unless it came from a file
ending in the interpreter's extension suffix, so that no case can pass on a
.py by accident. source(name) imports the module's Python source by path,
under a name of its own. The cases run against both: the compiled form adds
nothing to the source's behaviour.
"""

import importlib
import importlib.util
import os
import sysconfig

EXT_SUFFIX = sysconfig.get_config_var("EXT_SUFFIX")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def source_path(name):
    return os.path.join(SOURCE_DIR, name, name + ".py")


def check_compiled(module):
    path = getattr(module, "__file__", None) or ""
    if not path.endswith(EXT_SUFFIX):
        raise AssertionError("%s was imported from %r, not from a file ending in %s"
                             % (module.__name__, path, EXT_SUFFIX))
    return module


def compiled(name):
    return check_compiled(importlib.import_module(name))


def source(name):
    spec = importlib.util.spec_from_file_location(name + "_source", source_path(name))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module
