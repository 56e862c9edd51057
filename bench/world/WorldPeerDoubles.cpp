// The database server double of the tests, built into the world benchmark.
#include "support/DBServerDouble.cpp"
