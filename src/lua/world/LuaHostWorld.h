#pragma once
// What the Lua host functions reach above the world threads: the online
// players of the user engine, the engine-wide sends, the system mail sender
// the account-check worker and the HTTP post worker. The program installs the engine's side at
// start-up (WireLuaHostWorld); tests install doubles. A member left empty
// means that part is not in this server: its calls do nothing (logged once).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TPlayObject;
struct TMailInfo;

// One record for the account-check worker (message 1010): with boJson an
// anti-cheat status query for the role sParam1, else a login report.
struct TLuaPostMsg {
  bool boJson = false;
  std::string sUrl;
  std::string sParam1, sParam2, sParam3, sParam4;  // UTF-8; the worker converts
  std::int32_t nParam1 = 0;
  std::int32_t nParam2 = 0;
};

// The account-check worker's queue (its service installs it).
class ILuaAccountCheck {
 public:
  virtual ~ILuaAccountCheck() = default;
  // Takes the record (the worker owns it from here on); any thread.
  virtual void Post(std::unique_ptr<TLuaPostMsg> msg) = 0;
};

// One script request with headers for the HTTP post worker (2015).
struct TLuaHttpMsg {
  std::string sUrl;
  std::string sParam;   // the body
  std::string sHead;    // a JSON object: one header per member
  std::int32_t nNPCIdx = 0;
};

// The HTTP post worker's queue (its service installs it).
class ILuaHttpPost {
 public:
  virtual ~ILuaHttpPost() = default;
  // Takes the record; any thread.
  virtual void Post(std::unique_ptr<TLuaHttpMsg> msg) = 0;
};

struct TLuaHostWorld {
  // The online player of that user id (m_sUserID) / character name, exact.
  std::function<TPlayObject*(const std::string&)> PlayerByUserID;
  std::function<TPlayObject*(const std::string&)> PlayerByName;
  // Every online player in the engine's table order.
  std::function<void(std::vector<TPlayObject*>&)> OnlinePlayers;
  // A client message with a body to every player of the server.
  std::function<void(std::int32_t wIdent, const std::string& body)> WorldBody;
  // The top board line to every ready player (TUserEngine::SendWorldTopChat).
  std::function<void(const std::string& sMsg, int FColor, int BColor, int iTime, const std::string& sSrcName,
                     const std::string& sSrcID, int AType)>
      WorldTopChat;
  // A positioned text to every ready player (of sMap when not empty).
  std::function<void(const std::string& sMsg, int FColor, int BColor, int iX, int iY, const std::string& sMap)>
      WorldCustomMsg;
  // A coloured system line to every player without sender keys.
  std::function<void(const std::string& sMsg, int FColor, int BColor)> WorldLine;
  // A coloured system line with its sender to every player on the map of that name.
  std::function<void(const std::string& sMsg, int FColor, int BColor, const std::string& sMap,
                     const std::string& sSendName, const std::string& sSendId)>
      MapLine;
  // Tells the receiver when online and stores the mail (TMailSender::Deliver).
  std::function<void(std::unique_ptr<TMailInfo>)> DeliverMail;
  // The account-check worker and the HTTP post worker (the web services
  // install them).
  ILuaAccountCheck* AccountCheck = nullptr;
  ILuaHttpPost* HttpPost = nullptr;
};

void SetLuaHostWorld(TLuaHostWorld world);
// The installed links (never null; empty members when none installed).
std::shared_ptr<const TLuaHostWorld> LuaHostWorld();
// "the Lua host's <what> is not in this server yet" once per what.
void LuaHostWorldMissing(const char* what);

}  // namespace quarn
