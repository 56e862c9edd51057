// The peer doubles of the tests (gate, session server, database server) and
// the helpers that run the built server program, built into the benchmark.
#include "support/DBServerDouble.cpp"
#include "support/GateDouble.cpp"
#include "support/ServerProcess.cpp"
#include "support/SessionServerDouble.cpp"
