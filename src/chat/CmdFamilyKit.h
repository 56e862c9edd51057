#pragma once
// What the movement, monster and guild command families share: work on
// the world thread of a map (at once when the speaker is on it, else
// posted there), lines back to the speaker from another thread (posted to
// the thread the speaker spoke on), a player's location line, and the
// registration of the three families.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

class IEnvirThread;
class IWorldPlayer;
class TEnvirnoment;
class TGuildManager;
class TPlayObject;
class TUserCastle;
struct TCmdCall;

namespace cmdkit {

// The move kind of every game-master move and recall, and of USERMOVE.
inline constexpr std::int64_t kGmMoveKind = 1000;
inline constexpr std::int64_t kUserMoveKind = 11000;

// True when the caller runs on the map's own world thread (or the map has
// no thread of its own).
bool OnMapThread(const TEnvirnoment* e);
// Runs fn on the map's world thread: at once when the caller is on it,
// else posted there. False when the map has a thread that takes no work.
bool RunOnMapThread(TEnvirnoment* e, std::function<void()> fn);

// The speaker as seen from another thread: the object (compared and
// checked for life only) and the thread it spoke on.
struct TSpeakerRef {
  IWorldPlayer* player = nullptr;
  IEnvirThread* thread = nullptr;
};
TSpeakerRef SpeakerOf(const TCmdCall& c);
// Hint lines (text, colour) to the speaker: at once on its thread, else
// posted to it; dropped when the speaker has left meanwhile.
void Answer(const TSpeakerRef& s, std::vector<std::pair<std::string, int>> lines);

// "name mapdesc(x:y)".
std::string LocationLine(const TPlayObject& p);

// RM_CDM_MAPMOVE to a player: wParam 0, the cell (0, 0 for a random
// point), the kind and the map name.
void QueueMapMove(IWorldPlayer* p, const std::string& sMap, std::int32_t x, std::int32_t y, std::int64_t kind);

}  // namespace cmdkit

// MAPMOVE's work on the source map's own thread: every player of the map
// within 1,000 cells of its centre except the speaker gets the move to the
// destination (the map's player list is walked, not its cells); the number
// moved.
std::int32_t MapMoveHumans(TEnvirnoment* src, const IWorldPlayer* speaker, const std::string& sDest);

// The command families of this file's sources; registered at the chat
// processor's creation.
void InstallMoveCommands();
void InstallMonsterCommands();
void InstallGuildCastleCommands();

// Where the guild and castle commands find the guild list and the castle
// (unset: the running server's); tests hand their own.
void SetGuildCommandSources(std::function<TUserCastle*()> castle, std::function<TGuildManager*()> guilds);

// The member side of the group recall: a player marked by its leader's
// GROUPRECALLL is brought to the leader by its own run (registered once).
void InstallGroupRecallStep();
// The step itself (tests run it on the member's thread).
void GroupRecallStep(TPlayObject& member);

}  // namespace quarn
