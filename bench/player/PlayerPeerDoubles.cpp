// The peer doubles and file helpers of the tests, built into the benchmark.
#include "support/DBServerDouble.cpp"
#include "support/GateDouble.cpp"
#include "support/SessionServerDouble.cpp"
#include "support/TempDir.cpp"
