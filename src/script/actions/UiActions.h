#pragma once
// The script actions that talk to the client: chat and system lines,
// centre, scrolling and positioned notices and the message box
// (UiMessages); buttons, panels, loading values and client switches
// (UiClient); the task panel and the monster gathering point (UiTasks);
// player and map timers (UiTimers); delayed jumps and labels, the Lua NPC
// call, the timed notice and the progress bar (UiTimed); the screen shake,
// the look-at panel and the spirit effects (UiScene). RegisterUiActions
// enters them all in the dispatch table (start-up, WireScriptParts).
#include <string>

namespace quarn {

class TPlayObject;

// The guild and group sends of these actions. The social subsystems
// install theirs at start-up; until then guild and group scopes send
// nothing (logged once).
class IUiSocialSends {
 public:
  virtual ~IUiSocialSends() = default;
  // SM_SYSMESSAGE with the text to every online member of the player's
  // guild that takes guild chat; false when the player has no guild.
  virtual bool SendGuildText(TPlayObject& player, const std::string& text) = 0;
  // SM_SYSMESSAGE with the text to every online member of the player's
  // group (its owner looked up by account among the online players); false
  // when the player has no group or its owner is not online.
  virtual bool SendGroupText(TPlayObject& player, const std::string& text) = 0;
  // A positioned text to the online members of the player's group / guild.
  virtual void SendGroupCustomMsg(TPlayObject& player, const std::string& text, int fColor, int bColor, int x,
                                  int y) = 0;
  virtual void SendGuildCustomMsg(TPlayObject& player, const std::string& text, int fColor, int bColor, int x,
                                  int y) = 0;
};
void SetUiSocialSends(IUiSocialSends* sends);  // nullptr: none
IUiSocialSends* UiSocialSends();               // logs once when none

void RegisterUiActions();
void RegisterUiMessageActions();
void RegisterUiClientActions();
void RegisterUiTaskActions();
void RegisterUiTimerActions();
void RegisterUiTimedActions();
void RegisterUiSceneActions();

// "%s", "%x", "%y", "%m" and "%d" of a SENDMSG text, letter case ignored,
// replaced in one pass (a name holding "%x" stays as it is).
std::string FillLineMsgText(const std::string& text, const std::string& name, int x, int y,
                            const std::string& mapDesc, const std::string& npcName);
// The progress bar's text as the client's format expects it: one more "%"
// after the first "d%", else "%%" after the first "%d".
std::string ProgressBarText(const std::string& text);

}  // namespace quarn
