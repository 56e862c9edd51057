#include "services/notice/NoticeList.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/ChatRecords.h"

namespace quarn {

namespace {

using TNoticeJson = nlohmann::json;

// The shout colours when no settings are loaded (the settings' defaults).
constexpr std::int32_t kNoticeShoutFColor = 255;
constexpr std::int32_t kNoticeShoutBColor = 253;

std::int32_t NoticeClamp32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A whole number of the request: a number or a text holding one; 0 otherwise.
std::int64_t NoticeInt(const TNoticeJson& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
  if (it->is_string()) {
    const std::string& s = it->get_ref<const std::string&>();
    std::int64_t v = 0;
    try {
      std::size_t used = 0;
      v = std::stoll(s, &used);
      if (used != s.size()) return 0;
    } catch (const std::exception&) {
      return 0;
    }
    return v;
  }
  return 0;
}

std::string NoticeText(const TNoticeJson& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

}  // namespace

std::int64_t NoticeScaleOf(std::int64_t unixSec) {
  std::tm tm = LocalTime(unixSec);
  return static_cast<std::int64_t>(timegm(&tm));
}

TNoticeList::TNoticeList(TNoticeSends sends) : m_sends(std::move(sends)) {}

bool TNoticeList::Add(const std::string& text) {
  const TNoticeJson j = TNoticeJson::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  TNoticeInfo n;
  n.nType = NoticeClamp32(NoticeInt(j, "type"));
  n.nColor = NoticeClamp32(NoticeInt(j, "color"));
  n.beginTime = NoticeClamp32(NoticeScaleOf(NoticeInt(j, "begin_time")));
  n.lineTime = NoticeClamp32(NoticeInt(j, "line_time") * 60);
  n.intervalTime = NoticeClamp32(std::max<std::int64_t>(NoticeInt(j, "interval_time"), kNoticeMinInterval));
  n.sMsgText = NoticeText(j, "text");
  n.nY = NoticeClamp32(NoticeInt(j, "ny"));
  const std::int64_t now = TTimeSec::Now();
  const std::int64_t end = static_cast<std::int64_t>(n.beginTime) + n.lineTime;
  if (n.sMsgText.empty() || (n.beginTime < now && end < now)) return false;
  n.Update.nTime = NoticeClamp32(now);
  std::lock_guard<std::mutex> g(m_lock);
  m_lstData.push_back(std::move(n));
  return true;
}

std::int32_t TNoticeList::Del(std::int32_t beginTime) {
  std::lock_guard<std::mutex> g(m_lock);
  const auto before = m_lstData.size();
  m_lstData.erase(std::remove_if(m_lstData.begin(), m_lstData.end(),
                                 [&](const TNoticeInfo& n) { return n.beginTime == beginTime; }),
                  m_lstData.end());
  return static_cast<std::int32_t>(before - m_lstData.size());
}

void TNoticeList::Run() {
  std::vector<TNoticeInfo> due;
  {
    std::lock_guard<std::mutex> g(m_lock);
    const Tick tick = GetTickCount64();
    if (m_ran && TickSince(tick, m_runTime) <= kNoticeRunMs) return;
    for (std::size_t i = m_lstData.size(); i-- > 0;) {
      TNoticeInfo& n = m_lstData[i];
      const std::int64_t now = TTimeSec::Now();
      if (now < n.beginTime) continue;
      auto send = [&] {
        due.push_back(n);
        n.Update.nTime = NoticeClamp32(now);
      };
      if (!n.bStart) {
        send();
        n.bStart = true;
      }
      if (now <= static_cast<std::int64_t>(n.beginTime) + n.lineTime) {
        if (n.Update.CurrDiff() > n.intervalTime) send();
      } else {
        m_lstData.erase(m_lstData.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    m_runTime = GetTickCount64();
    m_ran = true;
  }
  for (const TNoticeInfo& n : due) SendMsg(n);
}

Tick TNoticeList::NextRunTick() const {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_lstData.empty()) return 0;
  return m_ran ? m_runTime + kNoticeRunMs + 1 : 1;
}

std::vector<TNoticeInfo> TNoticeList::Notices() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_lstData;
}

void TNoticeList::SendMsg(const TNoticeInfo& notice) const {
  switch (notice.nType) {
    case kNoticeBroadcast:
      if (m_sends.broadcast) m_sends.broadcast(notice.sMsgText);
      break;
    case kNoticeSystem: {
      TChatMsg m;
      m.sMsg = notice.sMsgText;
      m.nFColor = notice.nColor;
      m.nClientType = 4;
      m.nY = notice.nY;
      if (m_sends.system) m_sends.system(m);
      break;
    }
    case kNoticeShout: {
      TChatMsg m;
      m.nChannel = 2;
      m.sMsg = notice.sMsgText;
      const TGameConfig* cfg = g_DataConfig.Get();
      m.nFColor = cfg ? cfg->btQLCYMsgFColor : kNoticeShoutFColor;
      m.nBColor = cfg ? cfg->btQLCYMsgBColor : kNoticeShoutBColor;
      if (m_sends.system) m_sends.system(m);
      break;
    }
    default:
      break;  // a kind that shows nothing
  }
}

std::string OnSystemNotice(const std::string& sMessage, const TNoticePost& post) {
  const TNoticeJson j = TNoticeJson::parse(sMessage, nullptr, false);
  if (!j.is_object()) return {};
  bool posted = false;
  if (NoticeInt(j, "type") == -1)
    posted = post && post(2, {}, NoticeClamp32(NoticeScaleOf(NoticeInt(j, "begin_time"))));
  else
    posted = post && post(1, sMessage, 0);
  // The request carries the console's secret: only what names the notice
  // goes to the log.
  if (!posted)
    OutErrorLog("timed notices: a notice request (type " + std::to_string(NoticeInt(j, "type")) + ", begin_time " +
                std::to_string(NoticeInt(j, "begin_time")) + ") was not handed to the main loop");
  return TNoticeJson{{"state", 1}}.dump();
}

}  // namespace quarn
