#pragma once
// The sample world as a program directory for the built server: the
// checkout's sample/ copied and its settings pointed at a gate port and at
// peer doubles on loopback (consoles off).
#include <filesystem>

#include "support/TempDir.h"

namespace quarn::test {

void MakeSampleProgramDir(const TempDir& dir, const std::filesystem::path& sample, int gatePort, int dbPort,
                          int sessionPort);

}  // namespace quarn::test
