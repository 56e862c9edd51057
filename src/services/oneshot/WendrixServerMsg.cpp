#include "services/oneshot/WendrixServerMsg.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace quarn {

namespace {
std::atomic<TWendrixServerMsg*> g_WendrixServerMsg{nullptr};
}

TWendrixServerMsg* WendrixServerMsg() { return g_WendrixServerMsg.load(std::memory_order_acquire); }
void SetWendrixServerMsg(TWendrixServerMsg* msg) { g_WendrixServerMsg.store(msg, std::memory_order_release); }

void TWendrixServerMsg::SetTitles(const std::string& sListJson, std::int32_t nTitleId) {
  const nlohmann::json list = nlohmann::json::parse(sListJson, nullptr, false);
  std::lock_guard<std::mutex> g(m_mu);
  m_sList = list.is_array() ? list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : "[]";
  m_nTitleId = nTitleId;
  m_boTitles = true;
}

void TWendrixServerMsg::SetTitleId(std::int32_t nTitleId) {
  std::lock_guard<std::mutex> g(m_mu);
  m_nTitleId = nTitleId;
  m_boTitles = true;
}

std::string TWendrixServerMsg::Text() const {
  std::lock_guard<std::mutex> g(m_mu);
  if (!m_boTitles) return "{}";
  nlohmann::ordered_json j;
  j["WendrixTitle"] = nlohmann::json::parse(m_sList, nullptr, false);
  j["WendrixTitleID"] = m_nTitleId;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quarn
