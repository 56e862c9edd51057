#pragma once
// The built server with its web console on: the fixture of the console
// forms' tests over HTTP (the console's port in Setup.json, its token, the
// form requests).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/SampleWorldKit.h"
#include "support/LoopbackHttp.h"

namespace quarn::test {

class SampleWorldAdminForm : public SampleWorldE2E {
 protected:
  void SetUp() override {
    std::string text = world.dir.Read("Setup.json");
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    nlohmann::json setup = nlohmann::json::parse(text);
    setup["Web-Console"]["WebConsolePort"] = consolePort;
    world.dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
    ::chmod((world.dir / "Setup.json").c_str(), 0600);  // it holds the peers' secrets
  }
  // Waits for the console's token (written once the console listens).
  bool ReadToken() {
    return WaitUntil([&] {
      token = world.dir.Read("ConsoleToken.txt");
      while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
      return token.size() == 64;
    });
  }
  nlohmann::json Post(const std::string& op, const nlohmann::json& body, int& status) {
    auto [st, text] = LoopbackHttp(consolePort, "POST", "/api/form/" + op, token, body.dump());
    status = st;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    return j.is_discarded() ? nlohmann::json::object() : j;
  }
  int consolePort = FreeLoopbackPort();
  std::string token;
};

}  // namespace quarn::test
