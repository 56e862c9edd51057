#pragma once
// The player's requests to the web workers: anti-cheat data pieces (2002)
// and its slot at log-on, the cloud device close (2006) and the platform
// reports and usage events (2008); and the binding code the binding
// request brings back (30014). The start-up installs the workers' doors
// (SetPlayWebLinks); while one is missing the request is not sent (said
// once).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/records/WebPostRecords.h"

namespace quarn {

class TPlayObject;

struct TPlayWebLinks {
  // Posts a record to g_NewHttpPost (2006, 2008).
  std::function<void(std::uint32_t nIdent, std::unique_ptr<TPostMsg>)> PostNewHttp;
  // Posts a piece to g_163Thread (2002).
  std::function<void(std::unique_ptr<TThreadMsg163>)> Post163;
  // g_163Thread.GetNet163Index for the player of that user id.
  std::function<std::uint16_t(const std::string& sUserID)> GetNet163Index;
};
void SetPlayWebLinks(TPlayWebLinks links);

// SendNet163Key: a piece of kind 2 that is not empty goes to the worker
// with the player's current slot.
void PlaySendNet163Key(TPlayObject& p, std::int32_t nKind, std::int32_t nEnd, std::int32_t nIdx,
                       std::int32_t nTotalLength, const std::string& sPiece);
void PlaySendQXKickMsg(TPlayObject& p);
// SendWendrixHTMsg(event number, request kind, text, second text).
void PlaySendWendrixHTMsg(TPlayObject& p, const std::string& sEvent, const std::string& sKind,
                          const std::string& sText, const std::string& sText2);
// The log-on's anti-cheat slot (m_Net163Index).
void PlayTakeNet163Slot(TPlayObject& p);
// Registers the binding code's row (RM_WECHATCODE) and the log-on step.
void RegisterPlayWebRows();

}  // namespace quarn
