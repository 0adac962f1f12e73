# Which indicators the menus offer first ("bHot"); names the catalogue
# does not list are ignored.
IndexsList = [
    {"name": "BIAS", "bHot": False},
]
