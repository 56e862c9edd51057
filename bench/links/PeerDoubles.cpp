// The log server double of the tests, built into the benchmark.
#include "support/LogServerDouble.cpp"
// The key-store double of the tests, built into the benchmark.
#include "support/TongStoreDouble.cpp"
