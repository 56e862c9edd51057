// The peer doubles of the tests (gate, session server, database server),
// built into the benchmark.
#include "support/DBServerDouble.cpp"
#include "support/GateDouble.cpp"
#include "support/SessionServerDouble.cpp"
