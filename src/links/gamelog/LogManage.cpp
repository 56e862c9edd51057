#include "links/gamelog/LogManage.h"

#include <deque>
#include <utility>

namespace quarn {

struct TLogManage::TImpl {
  std::string sHost;
  int nPort = 0;
  std::deque<std::string> Queue;
};

TLogManage::TLogManage(std::string sHost, int nPort) : m(std::make_unique<TImpl>()) {
  m->sHost = std::move(sHost);
  m->nPort = nPort;
}

TLogManage::~TLogManage() = default;

void TLogManage::AddLog(std::string entry) { m->Queue.push_back(std::move(entry)); }

void TLogManage::run() {}

std::size_t TLogManage::Queued() const { return m->Queue.size(); }

std::size_t TLogManage::DrainFor(std::int64_t) { return m->Queue.size(); }

}  // namespace quarn
