// Compiled into every test program of the AddressSanitizer build: a test
// that starts a thread (counted by NoteThreadStart) while its source is not
// in the list of threaded tests (tests/ThreadedTests.cmake) fails the program
// at its end, so that the ThreadSanitizer pass, which builds only the listed
// sources, never silently misses a threaded test.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "foundation/ThreadName.h"

#ifndef QUARN_THREADED_TESTS
#error "QUARN_THREADED_TESTS names the threaded test sources, separated by |"
#endif

namespace {

// "./tests/engine/LoginFlowTest.cpp" or an absolute path -> "engine/LoginFlowTest.cpp".
std::string ThreadAuditSourceName(std::string_view file) {
  const auto at = file.rfind("tests/");
  return std::string(at == std::string_view::npos ? file : file.substr(at + 6));
}

bool ThreadAuditListed(std::string_view source) {
  std::string_view list = QUARN_THREADED_TESTS;
  while (!list.empty()) {
    const auto bar = list.find('|');
    if (list.substr(0, bar) == source) return true;
    if (bar == std::string_view::npos) break;
    list.remove_prefix(bar + 1);
  }
  return false;
}

class TThreadAuditListener final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { m_before = quarn::ThreadStartCount(); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (quarn::ThreadStartCount() == m_before) return;
    const std::string source = ThreadAuditSourceName(info.file());
    if (!ThreadAuditListed(source)) m_unlisted.insert(source + " (" + info.test_suite_name() + "." + info.name() + ")");
  }
  std::set<std::string> m_unlisted;

 private:
  std::uint64_t m_before = 0;
};

class TThreadAuditCheck final : public ::testing::Environment {
 public:
  explicit TThreadAuditCheck(const TThreadAuditListener* audit) : m_audit(audit) {}
  void TearDown() override {
    if (m_audit->m_unlisted.empty()) return;
    std::ostringstream out;
    for (const auto& s : m_audit->m_unlisted) out << "\n  " << s;
    ADD_FAILURE() << "These tests start threads but their sources are missing from tests/ThreadedTests.cmake "
                     "(the ThreadSanitizer pass would not run them):"
                  << out.str();
  }

 private:
  const TThreadAuditListener* m_audit;
};

const bool kThreadAuditInstalled = [] {
  auto* audit = new TThreadAuditListener;  // owned by gtest's listener list
  ::testing::UnitTest::GetInstance()->listeners().Append(audit);
  ::testing::AddGlobalTestEnvironment(new TThreadAuditCheck(audit));
  return true;
}();

}  // namespace
