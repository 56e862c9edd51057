#pragma once
// The player's bridge to the NPC script interpreter. The interpreter (and
// the Lua host) implement IPlayerScriptHost and install it at start-up;
// until then the bridge uses what the world threads hold: the function and
// manager NPCs and their GotoLable. Tests install a double.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class IWorldNpc;
class TEnvirnoment;
class TPlayObject;

// A script result: nothing, a flag, an integer or a text.
struct TScriptValue {
  enum class Kind : std::uint8_t { None, Bool, Int, Text, Double };
  Kind kind = Kind::None;
  bool b = false;
  std::int64_t n = 0;
  std::string s;
  double d = 0;  // Double: a number with a fraction

  static TScriptValue Bool(bool v) { return {Kind::Bool, v, 0, {}}; }
  static TScriptValue Int(std::int64_t v) { return {Kind::Int, false, v, {}}; }
  static TScriptValue Text(std::string v) { return {Kind::Text, false, 0, std::move(v)}; }
  static TScriptValue Double(double v) { return {Kind::Double, false, 0, {}, v}; }
  bool IsNone() const { return kind == Kind::None; }
  // Read as a flag: false when nothing was set, 0, or an empty/"0"/"false" text.
  bool Truth() const;
};

// What the player's item handlers read of a merchant.
struct TMerchantView {
  std::string sUserID;  // its identity text
  std::int32_t nIdx = 0;
  TEnvirnoment* envir = nullptr;
  std::int32_t nX = 0, nY = 0;
  std::int32_t nFlag = 0;
  std::int32_t wAppr = 0;
  bool boGetback = false;  // gives warehouse items back
};

class IPlayerScriptHost {
 public:
  virtual ~IPlayerScriptHost() = default;
  // The function and manager NPCs of the world thread that runs the map.
  virtual IWorldNpc* FunctionNpcOf(TEnvirnoment* envir);
  virtual IWorldNpc* ManageNpcOf(TEnvirnoment* envir);
  // The NPC runs Lua (m_myLua set).
  virtual bool IsLuaNpc(IWorldNpc* /*npc*/) { return false; }
  // Calls a Lua function of the NPC for the player.
  virtual TScriptValue CallLua(IWorldNpc* npc, TPlayObject* player, const std::string& sFunc,
                               const std::vector<std::string>& args) = 0;
  // Calls a Lua function of the NPC for the player with whole numbers
  // first (Lua integers) and texts after them.
  virtual TScriptValue CallLuaNumbers(IWorldNpc* npc, TPlayObject* player, const std::string& sFunc,
                                      const std::vector<std::int64_t>& nums, const std::vector<std::string>& texts);
  // Runs a label of a text-script NPC for the player.
  virtual void GotoLable(IWorldNpc* npc, TPlayObject* player, const std::string& sLabel);
  // The trigger label table: 0 not listed, 1 listed and not defined by the
  // function script, 2 defined. Until the table is there every label runs.
  virtual int ProbeFuncLable(std::string_view /*sUpperLabel*/) { return 0; }
  // A merchant or NPC of the map by its index (nullptr: none).
  virtual IWorldNpc* FindMapNpc(TEnvirnoment* /*envir*/, std::int32_t /*nIndex*/) { return nullptr; }
  // A merchant of the map by its index or by its identity text (nullptr: none).
  virtual IWorldNpc* FindMapMerchant(TEnvirnoment* /*envir*/, std::int32_t /*nIndex*/) { return nullptr; }
  virtual IWorldNpc* FindMapMerchantById(TEnvirnoment* /*envir*/, const std::string& /*sID*/) { return nullptr; }
  // What the item handlers read of a merchant; false when npc is none.
  virtual bool MerchantOf(IWorldNpc* /*npc*/, TMerchantView& /*out*/) { return false; }
  // Where an NPC stands; false when unknown.
  virtual bool NpcPlace(IWorldNpc* /*npc*/, TEnvirnoment*& /*envir*/, std::int32_t& /*nX*/,
                        std::int32_t& /*nY*/) {
    return false;
  }
  // The click on an NPC and the selection of a label on its page (the label,
  // then CR and the typed input when there is one).
  virtual void Click(IWorldNpc* npc, TPlayObject* player);
  virtual void UserSelect(IWorldNpc* npc, TPlayObject* player, const std::string& sData);
};

// The installed host (a default one that uses the world threads' NPCs).
IPlayerScriptHost& PlayerScriptHost();
void SetPlayerScriptHost(IPlayerScriptHost* host);  // nullptr: the default

// The NPC numbers of the world thread's manager and function NPCs.
inline constexpr std::int32_t kManagerNpcIndex = 999999996;
inline constexpr std::int32_t kFunctionNpcIndex = 999999999;
// Cells within which a player may talk to an NPC.
inline constexpr std::int32_t kNpcTalkRange = 15;
// Delayed jumps a player may have waiting; a jump beyond them is refused
// (and logged) so that a script loop cannot grow the list without end.
inline constexpr std::size_t kMaxDelayGoto = 1000;
// A label or typed input longer than this is refused.
inline constexpr std::size_t kMaxDialogText = 1024;

}  // namespace quarn
