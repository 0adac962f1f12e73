# zq_base_api: the Python layer over c_base_api. StrategyHost imports it
# after the strategy module and copies its names into the builtins, so a
# strategy calls its functions without an import.
#
# Each function of c_base_api gets a wrapper here named without its "E_"
# prefix, with the defaults its family gives passed positionally (the log
# wrappers pass their argument tuple). c_base_api is looked up when a
# wrapper is called, never at import: the client's interpreter imports this
# module too, and its c_base_api is empty.


def _api(name):
    import c_base_api
    return getattr(c_base_api, name)
