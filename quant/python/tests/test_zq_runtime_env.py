"""zq_runtime_env: set_runtime_env, each case in an interpreter of its own."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

import zq_modules

PYTHON = "/usr/bin/python3"
HERE = os.path.dirname(os.path.abspath(__file__))
COMPILED_FILE = zq_modules.compiled("zq_runtime_env").__file__
# A folder that need not exist: nothing is tested or normalised.
PYHOME = "/tmp/x/Zudev"


class RuntimeEnvCases:
    form = None

    def run_case(self, case, pyhome=PYHOME):
        env = dict(os.environ)
        env.pop("PYTHONUSERBASE", None)
        child = subprocess.run([PYTHON, os.path.join(HERE, "runtime_env_child.py"), self.form, case, pyhome],
                               cwd=HERE, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                               timeout=60)
        self.assertEqual(child.returncode, 0, child.stderr)
        result = json.loads(child.stdout.splitlines()[-1])
        if self.form == "compiled":
            self.assertEqual(result["module_file"], COMPILED_FILE)
            self.assertTrue(result["module_file"].endswith(zq_modules.EXT_SUFFIX))
        else:
            self.assertEqual(result["module_file"], zq_modules.source_path("zq_runtime_env"))
        return result

    def real_pyhome(self):
        """A Zudev folder with Lib/site-packages, removed after the case."""
        top = tempfile.mkdtemp(prefix="zq_runtime_env-")
        self.addCleanup(shutil.rmtree, top, ignore_errors=True)
        pyhome = os.path.join(top, "Zudev")
        os.makedirs(os.path.join(pyhome, "Lib", "site-packages"))
        return pyhome

    def check_home(self, before, after, pyhome, pymodule):
        self.assertEqual(after["PYTHONUSERBASE"], pyhome)
        self.assertEqual(after["argv"], [pymodule] + before["argv"])
        self.assertEqual(after["prefix"], pyhome)
        self.assertEqual(after["exec_prefix"], pyhome)
        self.assertEqual(after["executable"], pyhome + "/python")
        self.assertEqual(after["USER_BASE"], pyhome)
        self.assertEqual(after["USER_SITE"], pyhome + "/Lib/site-packages")
        self.assertIs(after["ENABLE_USER_SITE"], True)
        self.assertEqual(after["path"], before["path"] + [pyhome + "/Lib/site-packages"])

    def test_the_home_it_sets(self):
        result = self.run_case("paths")
        self.assertIsNone(result["before"]["PYTHONUSERBASE"])
        self.check_home(result["before"], result["after"], PYHOME, "/opt/strategies/s1.py")
        self.assertEqual(result["after"]["executable"], "/tmp/x/Zudev/python")
        self.assertEqual(result["after"]["USER_SITE"], "/tmp/x/Zudev/Lib/site-packages")
        self.assertEqual(result["after"]["path"][-1], "/tmp/x/Zudev/Lib/site-packages")
        self.assertTrue(result["returned_none"])

    def test_arguments_by_keyword(self):
        result = self.run_case("keywords")
        self.check_home(result["before"], result["after"], PYHOME, "/opt/strategies/s1.py")

    def test_a_second_call(self):
        pyhome = self.real_pyhome()
        result = self.run_case("twice", pyhome)
        before, once, after = result["before"], result["once"], result["after"]
        self.check_home(before, once, pyhome, "s1.py")
        # The same module path in front of sys.argv once more; the site folder
        # is not added a second time.
        self.assertEqual(after["argv"], ["s1.py", "s1.py"] + before["argv"])
        self.assertEqual(after["path"], once["path"])
        self.assertEqual(after["path"].count(pyhome + "/Lib/site-packages"), 1)

    def test_packages_in_the_site_folder_import(self):
        pyhome = self.real_pyhome()
        packages = os.path.join(pyhome, "Lib", "site-packages")
        elsewhere = os.path.join(os.path.dirname(pyhome), "linked")
        os.makedirs(elsewhere)
        with open(os.path.join(packages, "rt_probe_direct.py"), "w") as f:
            f.write('WHERE = "site-packages"\n')
        with open(os.path.join(elsewhere, "rt_probe_pth.py"), "w") as f:
            f.write('WHERE = "linked"\n')
        with open(os.path.join(packages, "linked.pth"), "w") as f:
            f.write(elsewhere + "\n")
        result = self.run_case("imports", pyhome)
        self.assertEqual(result["found"], {
            "rt_probe_direct": [os.path.join(packages, "rt_probe_direct.py"), "site-packages"],
            "rt_probe_pth": [os.path.join(elsewhere, "rt_probe_pth.py"), "linked"],
        })
        self.assertEqual(result["after"]["path"][-2:], [packages, elsewhere])

    def test_a_home_that_is_not_text(self):
        result = self.run_case("not_text")
        self.assertEqual(result["raised"], "TypeError")
        # The first step refused it: nothing after it ran.
        self.assertEqual(result["after"], result["before"])


class CompiledRuntimeEnv(RuntimeEnvCases, unittest.TestCase):
    form = "compiled"


class SourceRuntimeEnv(RuntimeEnvCases, unittest.TestCase):
    form = "source"


if __name__ == "__main__":
    unittest.main()
