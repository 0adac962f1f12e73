# The installation's Python home for StrategyHost's embedded interpreter.
#
# The embedded interpreter was not started from the installation's own
# python, so its idea of its home, its executable and its package folders is
# the host's, not the installation's. StrategyHost imports this module first
# and calls set_runtime_env once, with the folder of its own executable (the
# installation's Zudev folder) and the strategy's module path: packages
# installed under <pyhome>/Lib/site-packages (and the folders their .pth files
# name) become importable, and sys.executable names the installation's
# interpreter for whatever a script starts through it.
#
# The steps run in this order and nothing is normalised or tested: the
# folders need not exist, a second call puts pymodule in front of sys.argv
# once more, and an exception in one step leaves the later ones undone.

import os
import sys
import site


def set_runtime_env(pyhome, pymodule):
    os.environ['PYTHONUSERBASE'] = pyhome
    sys.argv.insert(0, pymodule)
    sys.prefix = pyhome
    sys.exec_prefix = pyhome
    sys.executable = "%s/python" % pyhome
    site.USER_BASE = pyhome
    site.USER_SITE = "%s/Lib/site-packages" % pyhome
    site.addsitedir("%s/Lib/site-packages" % pyhome)
    site.ENABLE_USER_SITE = True
