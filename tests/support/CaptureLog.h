#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/LogThrottle.h"

namespace quarn::test {

// Collects every log line while alive (installed as the process log sink).
class CaptureLog final : public ILogSink {
 public:
  // A fresh count of throttled lines too: what a test expects to see is
  // not left out for lines of an earlier test.
  CaptureLog() : m_prev(GetLogSink()) {
    ResetLogThrottle();
    SetLogSink(this);
  }
  ~CaptureLog() override { SetLogSink(m_prev); }

  void Append(TLogChannel ch, std::string line) override {
    std::lock_guard<std::mutex> g(m_mu);
    m_lines.push_back({ch, std::move(line)});
  }
  struct Line {
    TLogChannel channel;
    std::string text;
  };
  // A copy of the lines so far: take it once and search that copy (two
  // calls give two copies, whose begin and end make no range).
  std::vector<Line> Lines() const {
    std::lock_guard<std::mutex> g(m_mu);
    return m_lines;
  }
  // True when some line of the channel contains the fragment.
  bool Contains(const std::string& fragment, TLogChannel ch = TLogChannel::Error) const {
    std::lock_guard<std::mutex> g(m_mu);
    for (auto& l : m_lines)
      if (l.channel == ch && l.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  size_t Count(TLogChannel ch = TLogChannel::Error) const {
    std::lock_guard<std::mutex> g(m_mu);
    size_t n = 0;
    for (auto& l : m_lines) n += l.channel == ch;
    return n;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_mu);
    m_lines.clear();
  }

 private:
  ILogSink* m_prev;
  mutable std::mutex m_mu;
  std::vector<Line> m_lines;
};

}  // namespace quarn::test
