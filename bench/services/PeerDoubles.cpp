// The loopback HTTP server of the tests, built into the benchmark.
#include "support/HttpTestServer.cpp"
