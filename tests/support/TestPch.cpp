// Builds the tests' precompiled header (TestPch.h); every test executable
// reuses it. Runs no test of its own.
int main() { return 0; }
