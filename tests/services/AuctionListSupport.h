#pragma once
// The auction list's tests: a list whose hooks record what it hands on
// (mails, client messages, items, red points, stored and pushed copies),
// item definitions of the test's own and listings on an injected clock.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"
#include "services/market/AuctionList.h"

namespace quarn::test {

inline constexpr std::int64_t kAuctionTestUnix = 1'700'000'000;
inline constexpr std::int32_t kAuctionTestItem = 50;  // a definition of the test's own
inline constexpr std::uint8_t kAuctionTestGold = 1;   // a currency

struct AuctionRecorder {
  std::mutex mu;
  std::vector<TPaimaiMail> mails;
  std::vector<std::string> sent;                                   // "user ident recog"
  std::vector<std::string> bodies;                                 // the bodies of `sent`
  std::vector<std::pair<std::string, std::string>> given;          // user, make index (by mail)
  std::vector<std::string> commits;                                // "move/user: n rows, n mails, n items"
  std::vector<std::string> reds;                                   // "user on|off [logon]"
  std::vector<std::string> counts;                                 // "user =n" or "user +n"
  std::vector<std::pair<std::int32_t, std::string>> stored;        // op, make index
  std::vector<std::pair<std::int32_t, std::string>> pushed;        // kind, make index
  std::vector<std::string> itemLogs;                               // "user ident text"
  std::vector<std::string> dataLines;
  // Rows, mails and items in the order they were handed on (a step's
  // rows first): "row <op>", "mail <id> <user>", "give <user>".
  std::vector<std::string> order;
  std::vector<std::string> guilds;                                 // guild ids that exist
  TPaimaiRules rules;
  std::map<std::int32_t, TItem> defs;

  AuctionRecorder() {
    rules.nPaimaiRate = 0;
    rules.nPaiMaiProtectTime = 60;
    rules.nPaiMaiExtendTime = 120;
    rules.nPaimaiEndTime = 60;
    TItem& item = defs[kAuctionTestItem];
    item.nIdx = kAuctionTestItem;
    item.Name = "Potion";
    item.btRecordLog = 1;
    TItem& gold = defs[kAuctionTestGold];
    gold.nIdx = kAuctionTestGold;
    gold.Name = "Gold";
    gold.Shape = 99;
  }

  std::vector<TPaimaiMail> Mails() {
    std::lock_guard<std::mutex> g(mu);
    return mails;
  }
  // "id to currency#amount" of each mail.
  std::vector<std::string> MailLines() {
    std::vector<std::string> out;
    for (const TPaimaiMail& m : Mails())
      out.push_back(std::to_string(m.nId) + " " + m.sUserID + " " + std::to_string(m.btCurrency) + "#" +
                    std::to_string(m.nAmount));
    return out;
  }

  TPaimaiHooks Hooks() {
    TPaimaiHooks h;
    h.rules = [this] {
      std::lock_guard<std::mutex> g(mu);
      return rules;
    };
    h.itemDef = [this](std::int32_t w) -> const TItem* {
      std::lock_guard<std::mutex> g(mu);
      auto it = defs.find(w);
      return it == defs.end() ? nullptr : &it->second;
    };
    h.isCurrency = [this](std::int32_t t) {
      std::lock_guard<std::mutex> g(mu);
      auto it = defs.find(t);
      return it != defs.end() && it->second.Shape == 99;
    };
    h.guildExists = [this](const std::string& id) {
      std::lock_guard<std::mutex> g(mu);
      return std::find(guilds.begin(), guilds.end(), id) != guilds.end();
    };
    // Each step's changes as one transaction: its rows, then its mails and
    // items, then its answers (sent once it is committed).
    h.commit = [this](TPaimaiCommit c) {
      std::lock_guard<std::mutex> g(mu);
      commits.push_back(c.key.sMoveId + "/" + c.key.sUserID + ": " + std::to_string(c.rows.size()) + " rows, " +
                        std::to_string(c.mails.size()) + " mails, " + std::to_string(c.items.size()) + " items");
      for (const auto& [op, p] : c.rows) {
        stored.emplace_back(op, p && p->SellItemObj ? p->SellItemObj->MakeIndexEx() : std::string());
        order.push_back("row " + std::to_string(op));
      }
      for (const TPaimaiMail& m : c.mails) {
        mails.push_back(m);
        order.push_back("mail " + std::to_string(m.nId) + " " + m.sUserID);
      }
      for (const auto& [u, item] : c.items) {
        given.emplace_back(u, item ? item->MakeIndexEx() : std::string());
        order.push_back("give " + u);
      }
      for (const TPaimaiCommit::TAnswer& a : c.answers) {
        sent.push_back(a.sUserID + " " + std::to_string(a.wIdent) + " " + std::to_string(a.nRecog));
        bodies.push_back(a.sBody);
      }
    };
    h.redPoint = [this](const std::string& u, bool on, bool logon) {
      std::lock_guard<std::mutex> g(mu);
      reds.push_back(u + (on ? " on" : " off") + (logon ? " logon" : ""));
    };
    h.ownCount = [this](const std::string& u, std::int32_t n, bool set) {
      std::lock_guard<std::mutex> g(mu);
      counts.push_back(u + (set ? " =" : " +") + std::to_string(n));
    };
    h.broadcast = [this](std::int32_t kind, std::shared_ptr<const TPaimai> p) {
      std::lock_guard<std::mutex> g(mu);
      pushed.emplace_back(kind, p && p->SellItemObj ? p->SellItemObj->MakeIndexEx() : std::string());
    };
    h.itemLog = [this](const std::string& u, std::int32_t ident, const TUserItem&, const std::string& text) {
      std::lock_guard<std::mutex> g(mu);
      itemLogs.push_back(u + " " + std::to_string(ident) + " " + text);
    };
    h.itemJson = [](const TUserItem& item, const std::string&) {
      return std::string(R"({"MakeIndex":")") + item.MakeIndexEx() + "\"}";
    };
    h.dataLog = [this](const std::string& line) {
      std::lock_guard<std::mutex> g(mu);
      dataLines.push_back(line);
    };
    return h;
  }
};

// A running listing of the test item: biddable now, ending `endIn`
// seconds from now.
inline std::unique_ptr<TPaimai> AuctionListing(const std::string& key, const std::string& seller, std::int32_t price,
                                               std::int32_t lastPrice, std::int64_t now, std::int64_t endIn = 3600,
                                               std::uint8_t currency = kAuctionTestGold) {
  auto p = std::make_unique<TPaimai>();
  p->UserID = seller;
  p->SellItemObj = std::make_unique<TUserItem>();
  p->SellItemObj->SetwIndex(kAuctionTestItem);
  p->SellItemObj->SetsMakeIndex(key);
  p->SellItemObj->SetnOverLap(1);
  p->nCurrPrice = price;
  p->nLastPrice = lastPrice;
  p->btType = currency;
  p->nAddTime = static_cast<std::int32_t>(now);
  p->nReadTime = 0;
  p->nExtendTime = static_cast<std::int32_t>(now + endIn);
  return p;
}

inline TPaimaiAsker AuctionAsker(const std::string& userId, const std::string& guildId = {}) {
  return TPaimaiAsker{userId, userId + "-name", guildId};
}

}  // namespace quarn::test
