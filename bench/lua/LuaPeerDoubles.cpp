// The file helpers of the tests, built into the Lua benchmark (the map
// benchmarks write their map files into a temporary folder).
#include "support/TempDir.cpp"
