// Carrier of the test programs' shared precompiled header (korvane_test_pch).
int main() { return 0; }
