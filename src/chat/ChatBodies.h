#pragma once
// The JSON bodies of chat lines sent to clients, keys in the order the
// clients read them. Built once per line; JSON stays inside ChatBodies.cpp.
#include <cstdint>
#include <string>

namespace quarn {

struct TChatSender {
  std::string sName;      // "SendName"
  std::string sId;        // "SendId"
  std::string sVipLabel;  // "viplabel" (and "vipcolor") when not empty
  std::int32_t nVipColor = 0;
};

std::string NearbyBody(std::int32_t nFColor, std::int32_t nBColor, const std::string& sMsg, const TChatSender& from,
                       const std::string& sMt);
// The receiver's private line: "Suffix" and "Level" follow.
std::string WhisperBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor, const TChatSender& from,
                        const std::string& sMt, const std::string& sSuffix, std::int32_t nLevel);
// The copy shown to the speaker: "SendName" is the receiver.
std::string WhisperCopyBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor,
                            const std::string& sTarget, const std::string& sSpeakerId, const std::string& sMt);
std::string HearBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor);
// A plain or far-voice world line; "mt" only when nMt > 0.
std::string WorldBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor, const TChatSender& from,
                      std::int32_t nMt);
std::string VoiceTubeBody(const std::string& sMsg, std::int32_t nFColor, std::int32_t nBColor, const TChatSender& from,
                          std::int32_t nTime);
std::string RedWorldBody(const std::string& sMsg, const std::string& sSendName, const std::string& sSendId);

}  // namespace quarn
