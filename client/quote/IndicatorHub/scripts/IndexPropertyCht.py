# The indicator catalogue (繁體中文): one dict per indicator, in menu order.
# "name" is also the script module's name (System/<name>.py); "param" lists
# {name: (default, value for a default of 0)}; "type" groups the menus
# (1 price chart, 3 and 4 sub-charts, 5 user indicators, 7 option values
# the chart draws itself, no script); "bMain" draws on the price chart.
IndexsList = [
    {"name": "MA", "desciption": "移動平均線", "type": 1, "bHot": True, "bMain": True,
     "param": [{"N1": (5, 5)}, {"N2": (10, 10)}, {"N3": (20, 20)}]},
    {"name": "VOL", "desciption": "成交量", "type": 3, "bHot": True, "bMain": False,
     "param": [{"M1": (5, 5)}, {"M2": (10, 10)}]},
    {"name": "MACD", "desciption": "平滑異同移動平均線", "type": 3, "bHot": True, "bMain": False,
     "param": [{"SHORT": (12, 12)}, {"LONG": (26, 26)}, {"M": (9, 9)}]},
    {"name": "KDJ", "desciption": "隨機指標", "type": 3, "bHot": True, "bMain": False,
     "param": [{"N": (9, 9)}, {"M1": (3, 3)}, {"M2": (3, 3)}]},
    {"name": "RSI", "desciption": "相對強弱指標", "type": 4, "bHot": True, "bMain": False,
     "param": [{"N1": (6, 6)}, {"N2": (12, 12)}, {"N3": (24, 24)}]},
    {"name": "WR", "desciption": "威廉指標", "type": 4, "bHot": True, "bMain": False,
     "param": [{"N": (10, 10)}, {"N1": (6, 6)}]},
    {"name": "BIAS", "desciption": "乖離率", "type": 4, "bHot": True, "bMain": False,
     "param": [{"N1": (6, 6)}, {"N2": (12, 12)}, {"N3": (24, 24)}]},
    {"name": "TheoryPrice", "desciption": "理論價格", "type": 7, "bHot": True, "bMain": False, "param": []},
    {"name": "IV", "desciption": "隱含波動率", "type": 7, "bHot": True, "bMain": False, "param": []},
    {"name": "Delta", "desciption": "Delta", "type": 7, "bHot": True, "bMain": False, "param": []},
    {"name": "Gamma", "desciption": "Gamma", "type": 7, "bHot": True, "bMain": False, "param": []},
    {"name": "Vega", "desciption": "Vega", "type": 7, "bHot": True, "bMain": False, "param": []},
    {"name": "Theta", "desciption": "Theta", "type": 7, "bHot": True, "bMain": False, "param": []},
    {"name": "Rho", "desciption": "Rho", "type": 7, "bHot": True, "bMain": False, "param": []},
]
