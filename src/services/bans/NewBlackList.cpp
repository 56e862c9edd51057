/*
 * Keeps login bans and chat bans in memory, answers whether one applies and reports changes
 * through the TBanPosts hooks. AddLoginBan and AddChatBan only fill the lists, while the methods
 * that add, renew or delete a ban also post the change, from copies made under the lock and sent
 * after its release. The two checks treat an ended ban differently: IsLoginBlack passes over it,
 * whereas IsChatBlack removes it and posts the deletion.
 */
#include "services/bans/NewBlackList.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

namespace {

std::string NewBlackListCut(const std::string& s, std::size_t maxBytes) { return std::string(CutGbk(s, maxBytes)); }

// Empty keys never match. Otherwise a ban that holds only an account would, through its empty
// address, hit every caller that gives no address.
bool NewBlackListSame(const std::string& a, const std::string& b) { return !a.empty() && SameTextAscii(a, b); }

std::unique_ptr<TThreadMsg> NewBlackListMsg(const std::string& sUserID, std::int32_t nParam, std::int64_t nPlayer) {
  auto m = std::make_unique<TThreadMsg>();
  m->sParam = sUserID;
  m->nParam = nParam;
  m->nPlayer = nPlayer;
  return m;
}

}  // namespace

TBanPosts DbBanPosts() {
  TBanPosts p;
  p.login = [](std::unique_ptr<TBlackInfo> b) { PostBanLogin(std::move(b)); };
  p.msg = [](std::uint32_t ident, std::unique_ptr<TThreadMsg> m) { PostBanMsg(ident, std::move(m)); };
  return p;
}

TNewBlackList::TNewBlackList(TBanPosts posts) : m_posts(std::move(posts)) {}

// Turns a duration into an absolute end: 10 minutes at 1700000000 gives 1700000600. A duration of
// 0 ends at the current second, which IsLoginBlack already takes as over.
std::int32_t TNewBlackList::EndOf(std::int32_t nMinutes) const {
  if (nMinutes < -1) {
    OutErrorLogF("ban lists: a duration of %d minutes is read as a ban without end", nMinutes);
    nMinutes = -1;
  }
  if (nMinutes == -1) return -1;
  // The product is formed in 64 bits, since 40000000 minutes are 2400000000 seconds and would
  // overflow 32 bits. The end is then capped at the largest 32-bit value.
  const std::int64_t end = GetUnixTime() + static_cast<std::int64_t>(nMinutes) * 60;
  return static_cast<std::int32_t>(std::min<std::int64_t>(end, std::numeric_limits<std::int32_t>::max()));
}

void TNewBlackList::AddLoginBan(const TBlackInfo& ban) {
  std::lock_guard<std::mutex> g(m_LoginLock);
  m_LoginList.push_back(ban);
}

void TNewBlackList::AddChatBan(const TChatBlack& ban) {
  if (ban.sUserID.empty()) return;
  std::lock_guard<std::mutex> g(m_ChatLock);
  // Bans are appended without a look at the channel, so one user can hold several for the same
  // channel; IsChatBlack then goes by the last.
  m_ChatList[ban.sUserID].push_back(ban);
}

void TNewBlackList::AddBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIpAddr,
                             const std::string& /*sNote*/, std::int32_t nMinutes) {
  const std::string account = NewBlackListCut(sAccount, kBanAccountBytes);
  const std::string userId = NewBlackListCut(sUserID, kBanUserIdBytes);
  const std::string ip = NewBlackListCut(sIpAddr, kBanIpBytes);
  if (account.empty() && userId.empty() && ip.empty()) return;
  const std::int32_t end = EndOf(nMinutes);
  std::unique_ptr<TBlackInfo> copy;
  {
    std::lock_guard<std::mutex> g(m_LoginLock);
    // Renewal through the first given key that has a ban.
    struct TKey {
      const std::string& value;
      std::string TBlackInfo::*field;
      std::int32_t type;
    };
    // The order decides which ban is renewed: account first, then user id, then address. The
    // search stops at the first key that finds one, so a single ban changes per call.
    const TKey keys[] = {{account, &TBlackInfo::sAccount, 1},
                         {userId, &TBlackInfo::sUserId, 2},
                         {ip, &TBlackInfo::sIpAddr, 3}};
    for (const TKey& k : keys) {
      if (k.value.empty()) continue;
      auto it = std::find_if(m_LoginList.begin(), m_LoginList.end(),
                             [&](const TBlackInfo& b) { return NewBlackListSame(b.*k.field, k.value); });
      if (it == m_LoginList.end()) continue;
      (*it).*k.field = k.value;
      // A renewal replaces just the matched key, the end and the type. The ban's other keys, memo
      // and creation time stay, so a new address given with a known account is not stored.
      it->nTime = end;
      it->nType = k.type;
      copy = std::make_unique<TBlackInfo>(*it);
      break;
    }
    // Nothing matched, so one new ban takes all the given keys, and each of them alone is enough
    // for IsLoginBlack. Type 0 sets it apart from the renewals, which carry 1 to 3 for the matched
    // key.
    if (!copy) {
      TBlackInfo b;
      b.sAccount = account;
      b.sUserId = userId;
      b.sIpAddr = ip;
      b.nTime = end;
      b.sMemo = kBanWrittenMemo;
      b.dCreateTime = UnixToLocalDateTime(GetUnixTime());
      b.nType = 0;
      m_LoginList.push_back(b);
      // b may be moved from only because push_back above has already copied it into the list.
      copy = std::make_unique<TBlackInfo>(std::move(b));
    }
  }
  if (m_posts.login) m_posts.login(std::move(copy));
}

// Removes at most one ban per call, found in the same key order as in AddBlack. Further bans with
// the same key stay in the list.
bool TNewBlackList::DelBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIpAddr) {
  const std::string account = NewBlackListCut(sAccount, kBanAccountBytes);
  const std::string userId = NewBlackListCut(sUserID, kBanUserIdBytes);
  const std::string ip = NewBlackListCut(sIpAddr, kBanIpBytes);
  std::string key;
  std::int32_t kind = 0;
  {
    std::lock_guard<std::mutex> g(m_LoginLock);
    struct TKey {
      const std::string& value;
      std::string TBlackInfo::*field;
      std::int32_t kind;
    };
    const TKey keys[] = {{account, &TBlackInfo::sAccount, 1},
                         {userId, &TBlackInfo::sUserId, 2},
                         {ip, &TBlackInfo::sIpAddr, 3}};
    for (const TKey& k : keys) {
      if (k.value.empty()) continue;
      auto it = std::find_if(m_LoginList.begin(), m_LoginList.end(),
                             [&](const TBlackInfo& b) { return NewBlackListSame(b.*k.field, k.value); });
      if (it == m_LoginList.end()) continue;
      // The comparison ignores ASCII case, so "bob" can find "Bob", and the post has to carry the
      // stored spelling. It is copied before erase makes the iterator invalid.
      key = (*it).*k.field;  // as stored
      kind = k.kind;
      m_LoginList.erase(it);
      break;
    }
  }
  if (kind == 0) return false;
  if (m_posts.msg) m_posts.msg(static_cast<std::uint32_t>(TM_DELBLACKINFO), NewBlackListMsg(key, kind, 0));
  return true;
}

bool TNewBlackList::IsLoginBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIpAddr) {
  const std::int64_t now = GetUnixTime();
  std::lock_guard<std::mutex> g(m_LoginLock);
  // One matching key is enough. A ban that ends at second 1000 no longer holds at 1000.
  for (const TBlackInfo& b : m_LoginList) {
    // An expired ban is ignored; it stays until the next start.
    if (b.nTime != -1 && b.nTime <= now) continue;
    if (NewBlackListSame(b.sAccount, sAccount) || NewBlackListSame(b.sUserId, sUserID) ||
        NewBlackListSame(b.sIpAddr, sIpAddr))
      return true;
  }
  return false;
}

void TNewBlackList::AddChatBlack(std::int32_t nChannel, std::int32_t nMinutes, const std::string& sUserID,
                                 const std::string& /*sNote*/) {
  const std::string userId = NewBlackListCut(sUserID, kBanUserIdBytes);
  if (userId.empty()) return;
  // The channel is stored in one byte, so without this test 256 would turn into 0 and mute a
  // different channel.
  if (nChannel < 0 || nChannel > 255) {
    OutErrorLogF("ban lists: a mute of %s on channel %d is refused (no such channel)", userId.c_str(), nChannel);
    return;
  }
  const auto channel = static_cast<std::uint8_t>(nChannel);
  const std::int32_t end = EndOf(nMinutes);
  bool renewed = false;
  {
    std::lock_guard<std::mutex> g(m_ChatLock);
    // This creates the entry of a user without bans. It can't stay empty, because a ban is pushed
    // below when none is found.
    std::vector<TChatBlack>& mine = m_ChatList[userId];
    auto it = std::find_if(mine.begin(), mine.end(), [&](const TChatBlack& c) { return c.Channel == channel; });
    if (it != mine.end()) {
      it->nTime = end;
      renewed = true;
    } else {
      TChatBlack c;
      c.sUserID = userId;
      c.Channel = channel;
      c.sMemo = kBanWrittenMemo;
      c.nTime = end;
      mine.push_back(std::move(c));
    }
  }
  if (!m_posts.msg) return;
  // The two messages carry their values in opposite fields: a renewal has the end in nParam and
  // the channel in nPlayer, a new ban the channel in nParam and the end in nPlayer.
  if (renewed)
    m_posts.msg(static_cast<std::uint32_t>(TM_UPCHATBLACKINFO), NewBlackListMsg(userId, end, ChatBanChannelParam(channel)));
  else
    m_posts.msg(static_cast<std::uint32_t>(TM_ADDCHATBLACKINFO), NewBlackListMsg(userId, channel, end));
}

// Channel -1 removes all bans of the user. The result is the number removed, and one message is
// posted for each.
std::int32_t TNewBlackList::DelChatBlack(std::int32_t nChannel, const std::string& sUserID) {
  if (sUserID.empty()) return 0;
  std::vector<TChatBlack> removed;
  {
    std::lock_guard<std::mutex> g(m_ChatLock);
    auto user = m_ChatList.find(sUserID);
    if (user == m_ChatList.end()) return 0;
    std::vector<TChatBlack>& mine = user->second;
    // Going backwards keeps the indexes still to be visited valid after an erase.
    for (std::size_t i = mine.size(); i-- > 0;) {
      if (nChannel != -1 && mine[i].Channel != nChannel) continue;
      removed.push_back(mine[i]);
      mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Dropping the empty entry keeps the map from collecting users without bans.
    if (mine.empty()) m_ChatList.erase(user);
  }
  if (m_posts.msg)
    for (const TChatBlack& c : removed)
      m_posts.msg(static_cast<std::uint32_t>(TM_DELCHATBLACKINFO),
                  NewBlackListMsg(c.sUserID, c.nTime, ChatBanChannelParam(c.Channel)));
  return static_cast<std::int32_t>(removed.size());
}

bool TNewBlackList::IsChatBlack(std::int32_t nChannel, const std::string& sUserID, std::int32_t& nFreeTime) {
  if (sUserID.empty()) return false;
  std::optional<TChatBlack> expired;
  {
    std::lock_guard<std::mutex> g(m_ChatLock);
    auto user = m_ChatList.find(sUserID);
    if (user == m_ChatList.end()) return false;
    std::vector<TChatBlack>& mine = user->second;
    std::size_t i = mine.size();
    // Searches from the newest ban back. If none fits, the last decrement wraps i round to the
    // largest value, which is what the test below looks for; with two bans i goes 2, 1, 0 and then
    // wraps.
    while (i-- > 0)
      if (nChannel == -1 || mine[i].Channel == nChannel) break;
    if (i == static_cast<std::size_t>(-1)) return false;
    const TChatBlack& c = mine[i];
    if (c.nTime < 0) {
      nFreeTime = kChatBanForeverSecs;
    } else {
      // The grace prolongs the ban itself, not just the reported time: a ban with end 1000 still
      // reports 1 second at 1059 and is removed at 1060. The 64-bit sum is clamped to fit
      // nFreeTime.
      const std::int64_t left = static_cast<std::int64_t>(c.nTime) - GetUnixTime() + kChatBanGraceSecs;
      nFreeTime = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(left, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
    if (nFreeTime > 0) return true;
    // c refers into the vector, so the ban is copied out before erase, for the post that follows
    // once the lock is released.
    expired = c;
    mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
    if (mine.empty()) m_ChatList.erase(user);
  }
  if (m_posts.msg)
    m_posts.msg(static_cast<std::uint32_t>(TM_DELCHATBLACKINFO),
                NewBlackListMsg(expired->sUserID, expired->nTime, ChatBanChannelParam(expired->Channel)));
  return false;
}

std::vector<TBlackInfo> TNewBlackList::LoginBans() const {
  std::lock_guard<std::mutex> g(m_LoginLock);
  return m_LoginList;
}

std::vector<TChatBlack> TNewBlackList::ChatBans() const {
  std::lock_guard<std::mutex> g(m_ChatLock);
  std::vector<TChatBlack> out;
  // Each user's bans keep their order, but the users come in the map's unspecified order.
  for (const auto& [user, bans] : m_ChatList) out.insert(out.end(), bans.begin(), bans.end());
  return out;
}

}  // namespace quarn
