// The peer doubles and helpers of tests/support that the load benchmark
// uses, compiled into it where the build has no test support library.
#include "support/DBServerDouble.cpp"
#include "support/GateDouble.cpp"
#include "support/SampleProgramDir.cpp"
#include "support/ServerProcess.cpp"
#include "support/SessionServerDouble.cpp"
#include "support/TempDir.cpp"
