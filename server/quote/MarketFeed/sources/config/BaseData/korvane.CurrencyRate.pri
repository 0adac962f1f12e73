# currency number, exchange rate to the base currency
"CNY","1"
"USD","7.1"
"HKD","0.91"
