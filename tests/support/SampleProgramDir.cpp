/*
 * Copies the sample tree into the test's directory, then parses the copied Setup.json, changes its
 * addresses and ports and writes it back, leaving the sample itself untouched.
 */
#include "support/SampleProgramDir.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quarn::test {

void MakeSampleProgramDir(const TempDir& dir, const std::filesystem::path& sample, int gatePort, int dbPort,
                          int sessionPort) {
  using json = nlohmann::json;
  std::filesystem::copy(sample, dir.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::string text = dir.Read("Setup.json");
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  json setup = json::parse(text);
  // Indexing a mutable json object creates a missing section or key, so a sample without one still
  // gets these values; the other settings keep theirs.
  setup["Iocp-Service"]["IOCPIpaddr"] = "127.0.0.1";
  setup["Iocp-Service"]["IOCPPort"] = gatePort;
  setup["DGate-Service"]["DataIpaddr"] = "127.0.0.1";
  setup["DGate-Service"]["DataPort"] = dbPort;
  setup["Ssid-Service"]["SSIDIpaddr"] = "127.0.0.1";
  setup["Ssid-Service"]["SSIDPort"] = sessionPort;
  setup["Console-Service"]["ConsolePort"] = 0;
  setup["Web-Console"]["WebConsolePort"] = 0;
  // The byte order mark cut off before parsing goes back in front here.
  dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
  // The settings hold the peers' secrets: readable by this user only.
  ::chmod((dir / "Setup.json").c_str(), 0600);
}

}  // namespace quarn::test
