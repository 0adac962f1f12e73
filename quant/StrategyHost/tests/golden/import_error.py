# A strategy whose import fails two levels down.
def load():
    return {}['missing']


TABLE = load()
