"""One case of set_runtime_env, in an interpreter of its own.

set_runtime_env changes sys.argv, sys.path, os.environ and site of the
process it runs in, so each case runs here, started by test_zq_runtime_env
as `/usr/bin/python3 runtime_env_child.py <form> <case> <pyhome>`, and
prints what it found as one JSON object on its last line of output.
"""

import json
import os
import site
import sys

import zq_modules


def load(form):
    if form == "compiled":
        return zq_modules.compiled("zq_runtime_env")
    return zq_modules.source("zq_runtime_env")


def state():
    return {
        "PYTHONUSERBASE": os.environ.get("PYTHONUSERBASE"),
        "argv": list(sys.argv),
        "path": list(sys.path),
        "prefix": sys.prefix,
        "exec_prefix": sys.exec_prefix,
        "executable": sys.executable,
        "USER_BASE": site.USER_BASE,
        "USER_SITE": site.USER_SITE,
        "ENABLE_USER_SITE": site.ENABLE_USER_SITE,
    }


def case_paths(module, pyhome):
    before = state()
    returned = module.set_runtime_env(pyhome, "/opt/strategies/s1.py")
    return {"before": before, "after": state(), "returned_none": returned is None}


def case_keywords(module, pyhome):
    before = state()
    module.set_runtime_env(pymodule="/opt/strategies/s1.py", pyhome=pyhome)
    return {"before": before, "after": state()}


def case_twice(module, pyhome):
    before = state()
    module.set_runtime_env(pyhome, "s1.py")
    once = state()
    module.set_runtime_env(pyhome, "s1.py")
    return {"before": before, "once": once, "after": state()}


def case_imports(module, pyhome):
    found = {}
    for name in ("rt_probe_direct", "rt_probe_pth"):
        try:
            __import__(name)
            found[name] = "before the call"
        except ImportError:
            pass
    module.set_runtime_env(pyhome, "s1.py")
    for name in ("rt_probe_direct", "rt_probe_pth"):
        if name not in found:
            probe = __import__(name)
            found[name] = [probe.__file__, probe.WHERE]
    return {"found": found, "after": state()}


def case_not_text(module, pyhome):
    before = state()
    try:
        module.set_runtime_env(5, "s1.py")
        raised = None
    except Exception as error:  # reported to the test, which checks its type
        raised = type(error).__name__
    return {"before": before, "after": state(), "raised": raised}


def main():
    form, case, pyhome = sys.argv[1:4]
    module = load(form)
    result = globals()["case_" + case](module, pyhome)
    result["module_file"] = module.__file__
    sys.stdout.write("\n" + json.dumps(result) + "\n")


if __name__ == "__main__":
    main()
