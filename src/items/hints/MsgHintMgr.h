#pragma once
// The message hints (`G_MsgHint`): numbered hint texts of
// Data\cfg_MsgHint.xls with their colours, display type, fixed position and
// reach (the player alone, the players around or its map, the world).
// Loads publish a whole new table; look-ups never lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarn {

struct TMsgHintRec {
  std::int32_t FID = 0;
  std::int32_t FLocaltion = 0;  // 0: never sent
  std::int32_t FColor = 0;
  std::int32_t FBlackColor = 0;
  std::int32_t FBoardcast = 0;  // 1 world, 2 surroundings or map, other the player alone
  std::int32_t FType = 0;
  std::string FContent;         // "[%VAR%]" marks the value's place
  std::string FDesc;
  std::int32_t FCustom = 0;     // 1: shown at FCustomX, FCustomY
  std::int32_t FCustomX = 0, FCustomY = 0;
};

// Where a hint goes; the engine's user engine and the creature's queue
// answer these (tests record them).
class IHintRoutes {
 public:
  virtual ~IHintRoutes() = default;
  // A positioned text for every ready player, or those on `map` when set.
  virtual void WorldCustomMsg(const std::string& text, std::int32_t color, std::int32_t back, std::int32_t x,
                              std::int32_t y, const std::string& map) = 0;
  // One client message to every connected player.
  virtual void WorldBroadcast(std::int32_t ident, const std::string& body) = 0;
  // An area message (RM_HEAR_REF) to the players who see the creature.
  virtual void AreaRefMsg(std::int32_t ident, const std::string& body) = 0;
  // A client message to the creature's own client.
  virtual void OwnDefMessage(std::int32_t ident, const std::string& body) = 0;
  // A positioned text on the creature's own client.
  virtual void OwnCustomMsg(const std::string& text, std::int32_t color, std::int32_t back, std::int32_t x,
                            std::int32_t y) = 0;
  // The creature's map name; false when it stands on none.
  virtual bool MapName(std::string& out) const = 0;
};

inline constexpr std::int32_t kHintSysMessage = 100;  // SM_SYSMESSAGE
inline constexpr std::int32_t kHintHearRef = 10032;   // RM_HEAR_REF

class TMsgHintMgr {
 public:
  TMsgHintMgr();
  ~TMsgHintMgr();
  TMsgHintMgr(const TMsgHintMgr&) = delete;
  TMsgHintMgr& operator=(const TMsgHintMgr&) = delete;

  // Rows scanned, or -1 when the file does not exist or cannot be read
  // (the loaded hints stay).
  int LoadConfig();
  // The text with every "[%VAR%]" as "%s"; empty for an unknown number.
  std::string GetMsgHint(std::int32_t id) const;
  bool GetRec(std::int32_t id, TMsgHintRec& out) const;
  // The client body of a hint with its text.
  static std::string HintJson(const TMsgHintRec& r, const std::string& text);
  // Shows hint `id` with `avMsg` (or its configured text when empty).
  void SendMsgHint(IHintRoutes& who, std::int32_t id, const std::string& avMsg) const;
  std::size_t Count() const;

 private:
  using TTable = std::unordered_map<std::int32_t, TMsgHintRec>;
  std::atomic<const TTable*> m_cur{nullptr};
  std::unique_ptr<TTable> m_own;
  std::mutex m_writeMu;
};

TMsgHintMgr* MsgHint();
void SetMsgHint(TMsgHintMgr* m);

}  // namespace quarn
