/*
 * Builds the JSON text of each kind of chat line from the message, its colours and its sender.
 * Every builder fills an insertion-ordered object, so the order of the assignments is the order of
 * the keys on the wire, and then dumps it through one shared helper. Nothing is kept between
 * calls, and the result is plain JSON text that a caller may still have to encode.
 */
#include "chat/ChatBodies.h"

#include <nlohmann/json.hpp>

namespace quarn {

namespace {

using OJ = nlohmann::ordered_json;

std::string DumpBody(const OJ& j) { return j.dump(-1, ' ', false, OJ::error_handler_t::replace); }

void PutSender(OJ& j, const TChatSender& from, bool boVip) {
  j["SendName"] = from.sName;
  j["SendId"] = from.sId;
  // An empty label drops the colour as well, so the two keys appear together or not at all.
  if (boVip && !from.sVipLabel.empty()) {
    j["viplabel"] = from.sVipLabel;
    j["vipcolor"] = from.nVipColor;
  }
}

}  // namespace

std::string NearbyBody(std::int32_t nFColor, std::int32_t nBColor, const std::string& sMsg, const TChatSender& from,
                       const std::string& sMt) {
  OJ j;
  j["FColor"] = nFColor;
  j["BColor"] = nBColor;
  j["Msg"] = sMsg;
  j["ChannelId"] = 6;
  PutSender(j, from, true);
  if (!sMt.empty()) j["mt"] = sMt;
  return DumpBody(j);
}

std::string WhisperBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor, const TChatSender& from,
                        const std::string& sMt, const std::string& sSuffix, std::int32_t nLevel) {
  OJ j;
  j["ChannelId"] = 3;
  j["Msg"] = sMsg;
  j["FColor"] = nFColor;
  j["BColor"] = nBColor;
  PutSender(j, from, true);
  if (!sMt.empty()) j["mt"] = sMt;
  j["Suffix"] = sSuffix;
  j["Level"] = nLevel;
  return DumpBody(j);
}

std::string WhisperCopyBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor,
                            const std::string& sTarget, const std::string& sSpeakerId, const std::string& sMt) {
  OJ j;
  j["ChannelId"] = 3;
  j["Msg"] = sMsg;
  j["FColor"] = nFColor;
  j["BColor"] = nBColor;
  j["SendName"] = sTarget;
  // The id passed for the speaker stands beside the receiver's name, so the two fields do not
  // describe the same player.
  j["SendId"] = sSpeakerId;
  if (!sMt.empty()) j["mt"] = sMt;
  return DumpBody(j);
}

std::string HearBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor) {
  OJ j;
  j["Msg"] = sMsg;
  j["ChannelId"] = 3;
  j["FColor"] = nFColor;
  j["BColor"] = nBColor;
  return DumpBody(j);
}

std::string WorldBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor, const TChatSender& from,
                      std::int32_t nMt) {
  OJ j;
  j["Msg"] = sMsg;
  j["FColor"] = nFColor;
  j["BColor"] = nBColor;
  j["Type"] = 0;
  PutSender(j, from, false);
  // Written as a number here, while the nearby and private bodies write "mt" as text.
  if (nMt > 0) j["mt"] = nMt;
  return DumpBody(j);
}

std::string VoiceTubeBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor, const TChatSender& from,
                          std::int32_t nTime) {
  OJ j;
  j["Msg"] = sMsg;
  j["FColor"] = nFColor;
  j["BColor"] = nBColor;
  PutSender(j, from, false);
  j["Type"] = 8;
  j["Time"] = nTime;
  return DumpBody(j);
}

std::string RedWorldBody(const std::string& sMsg, const std::string& sSendName, const std::string& sSendId) {
  OJ j;
  j["Msg"] = sMsg;
  j["FColor"] = 255;
  j["BColor"] = 56;
  j["Type"] = 0;
  j["SendName"] = sSendName;
  j["SendId"] = sSendId;
  j["mt"] = 1;
  return DumpBody(j);
}

}  // namespace quarn
