/*
 * Builds system mails in memory and hands them to the store or to the recipient's home server.
 * SendMail and SendMail2 look up the configured mail, fill in body and rewards through BuildMail
 * or BuildMail2, and pass the result to Deliver, which notifies the player and picks the route by
 * server role. Trading mails skip the configuration and go straight to Deliver. The outside world
 * is reached through the functions in TMailLinks, which are tested before use, and the mail list
 * is a shared pointer swapped atomically on reload.
 */
#include "engine/mail/MailSender.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonDump.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {

namespace {

// Splits a reward list into its entries (empty pieces skipped).
std::vector<std::string> RewardEntries(std::string_view s) {
  std::vector<std::string> out;
  std::string rest(s);
  while (!rest.empty()) {
    std::string entry;
    rest = GetValidStr3(rest, entry, "&");
    // An empty entry stops the loop, so a tail that yields nothing cannot keep it running.
    if (entry.empty()) break;
    out.push_back(std::move(entry));
  }
  return out;
}

// A mail of a configured kind to a player: the kind's sender and title.
std::unique_ptr<TMailInfo> ConfiguredMail(std::int32_t nID, const TMailConfig& cfg, const std::string& sUserID) {
  auto mail = std::make_unique<TMailInfo>();
  // The configured number doubles as the mail's type.
  mail->btType = nID;
  mail->sUserID = sUserID;
  mail->sSendName = cfg.sSendName;
  mail->sLable = cfg.sLable;
  return mail;
}

}  // namespace

// Example: "101#5&102#1" gives [{"Count":5,"Index":101},{"Count":1,"Index":102}]. The ordered json
// type keeps the keys in the order they are set; the default one would sort them.
std::optional<std::string> MailRewardsJson(std::string_view sRewards) {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const std::string& e : RewardEntries(sRewards)) {
    std::string idx;
    std::string count = GetValidStr3(e, idx, "#");
    auto nIdx = ParseInt32(idx);
    auto nCount = ParseInt32(count);
    // One bad entry rejects the whole list, so a mail never goes out with part of its rewards.
    if (!nIdx || !nCount) return std::nullopt;
    nlohmann::ordered_json o;
    o["Count"] = *nCount;
    o["Index"] = *nIdx;
    arr.push_back(std::move(o));
  }
  return JsonDump(arr);
}

// Example: "101#1#77#abc" with bind state 1 gives Count 1, Index 101, Bind 1, sMakeIndex "77" and
// ItemDetail "abc". Only index and count must be numbers; make and detail stay text and are empty
// when the entry ends early.
std::optional<std::string> MailRewardsJson2(std::string_view sRewards, std::int32_t nBindState) {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const std::string& e : RewardEntries(sRewards)) {
    std::string idx, count, make;
    std::string rest = GetValidStr3(e, idx, "#");
    rest = GetValidStr3(rest, count, "#");
    // The detail is all that is left after the third "#", so it may hold further "#" but no "&",
    // which already split the entries.
    std::string detail = GetValidStr3(rest, make, "#");
    auto nIdx = ParseInt32(idx);
    auto nCount = ParseInt32(count);
    if (!nIdx || !nCount) return std::nullopt;
    nlohmann::ordered_json o;
    o["Count"] = *nCount;
    o["Index"] = *nIdx;
    o["Bind"] = nBindState;
    o["sMakeIndex"] = make;
    o["ItemDetail"] = detail;
    arr.push_back(std::move(o));
  }
  return JsonDump(arr);
}

// Copies plain text and replaces each placeholder with the next argument. Example: "%-5s|%3d" with
// "ab" and 7 gives "ab   |  7". Any error gives up the whole text, not just one placeholder;
// arguments left over at the end are ignored.
std::optional<std::string> FormatMailText(std::string_view fmt, const std::vector<TMailArg>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= fmt.size()) return std::nullopt;
    if (fmt[i] == '%') {
      out += '%';
      continue;
    }
    // [index:] [-] [width] [.prec] type
    std::size_t j = i;
    int num = -1;
    // Reads digits at k and moves k past them. Returns -1 when there are none and -2 when the
    // value passes 4096, a bound that also keeps the int from overflowing and the padding small.
    auto readNum = [&](std::size_t& k) {
      int v = -1;
      while (k < fmt.size() && fmt[k] >= '0' && fmt[k] <= '9') {
        v = (v < 0 ? 0 : v) * 10 + (fmt[k] - '0');
        if (v > 4096) return -2;
        ++k;
      }
      return v;
    };
    // The number is read through a copy of the position, because only a following ":" tells an
    // argument index from a width. In "%5d" there is no ":", so j stays put and the 5 is read
    // again as the width.
    std::size_t k = j;
    num = readNum(k);
    if (num == -2) return std::nullopt;
    if (k < fmt.size() && fmt[k] == ':' && num >= 0) {
      // Later placeholders go on from this index: "%0:s %0:s" repeats the first argument, and a
      // plain "%s" after "%1:s" takes argument 2, counted from 0.
      next = static_cast<std::size_t>(num);
      j = k + 1;
    }
    bool left = false;
    if (j < fmt.size() && fmt[j] == '-') {
      left = true;
      ++j;
    }
    int width = readNum(j);
    int prec = -1;
    if (width == -2) return std::nullopt;
    if (j < fmt.size() && fmt[j] == '.') {
      ++j;
      prec = readNum(j);
      if (prec == -2) return std::nullopt;
    }
    if (j >= fmt.size()) return std::nullopt;
    // Setting bit 0x20 lowers the letter, so "%S" and "%D" work like "%s" and "%d".
    char type = static_cast<char>(fmt[j] | 0x20);
    i = j;
    if (next >= args.size()) return std::nullopt;
    const TMailArg& a = args[next++];
    std::string piece;
    char buf[128];
    switch (type) {
      case 's':
        if (auto* s = std::get_if<std::string>(&a)) piece = *s;
        else if (auto* n = std::get_if<std::int64_t>(&a)) piece = std::to_string(*n);
        else piece = std::to_string(std::get<double>(a));
        // For texts the precision is a maximum length in bytes; for integers below it is a minimum
        // number of digits.
        if (prec >= 0 && piece.size() > static_cast<std::size_t>(prec)) piece.resize(prec);
        break;
      case 'd':
      case 'u':
      case 'x': {
        std::int64_t v = 0;
        if (auto* n = std::get_if<std::int64_t>(&a)) v = *n;
        else if (auto* s = std::get_if<std::string>(&a)) {
          auto p = ParseInt64(*s);
          if (!p) return std::nullopt;
          v = *p;
        } else return std::nullopt;
        // The unsigned and hex forms print the 64-bit pattern, so -1 as "%x" gives sixteen F; hex
        // digits are upper case.
        if (type == 'd') std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        else if (type == 'u') std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
        else std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
        piece = buf;
        // Zeros go in after the minus sign: "%.4d" with -42 gives "-0042".
        const std::size_t sign = piece[0] == '-' ? 1 : 0;
        if (prec > 0 && piece.size() - sign < static_cast<std::size_t>(prec))
          piece.insert(sign, static_cast<std::size_t>(prec) - (piece.size() - sign), '0');
        break;
      }
      case 'f':
      case 'g':
      case 'e':
      case 'n': {
        double v = 0;
        if (auto* d = std::get_if<double>(&a)) v = *d;
        else if (auto* n = std::get_if<std::int64_t>(&a)) v = static_cast<double>(*n);
        else return std::nullopt;
        // Without a precision two is used. For "%g" that means significant digits, so 3.14159
        // gives "3.1", while "%f" gives "3.14".
        int p = prec < 0 ? 2 : (prec > 30 ? 30 : prec);
        const char* f = type == 'g' ? "%.*g" : type == 'e' ? "%.*e" : "%.*f";
        std::snprintf(buf, sizeof buf, f, p, v);
        piece = buf;
        break;
      }
      default:
        return std::nullopt;
    }
    if (width > 0 && piece.size() < static_cast<std::size_t>(width)) {
      std::string pad(width - piece.size(), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

TMailSender::TMailSender(TMailLinks links) : m_Links(std::move(links)) {}

// Published with an atomic store and read with an atomic load, so a reload can run while another
// thread builds a mail. m_List must not be touched in any other way.
void TMailSender::SetMailList(std::shared_ptr<const TMailList> list) { std::atomic_store(&m_List, std::move(list)); }

std::shared_ptr<const TMailList> TMailSender::MailList() const { return std::atomic_load(&m_List); }

std::unique_ptr<TMailInfo> TMailSender::BuildMail(std::int32_t nID, const std::string& sUserID,
                                                  std::string_view sRewards, const std::vector<TMailArg>& Args,
                                                  TMailResult& why) {
  // The local shared pointer keeps this list alive while cfg points into it, even when a reload
  // swaps in a new one.
  auto list = MailList();
  const TMailConfig* cfg = list ? list->GetInfo(nID) : nullptr;
  why = TMailResult::NoConfig;
  if (!cfg) return nullptr;
  auto mail = ConfiguredMail(nID, *cfg, sUserID);
  // The configured body is always a format text here, even with no arguments, so a literal percent
  // sign must be written "%%".
  auto body = FormatMailText(cfg->sMemo, Args);
  if (!body) {
    OutErrorLogF("SendMail: the body of mail %d does not fit its %zu arguments (to %s)", nID, Args.size(),
                 sUserID.c_str());
    why = TMailResult::BadFormat;
    return nullptr;
  }
  mail->sMemo = std::move(*body);
  if (!sRewards.empty()) {
    auto items = MailRewardsJson(sRewards);
    if (!items) {
      OutErrorLogF("SendMail: mail %d to %s has a reward entry that is not a number: %.*s", nID, sUserID.c_str(),
                   static_cast<int>(sRewards.size()), sRewards.data());
      why = TMailResult::BadRewards;
      return nullptr;
    }
    mail->sItem = std::move(*items);
  }
  // Means only that the mail was built; SendMail returns the result of Deliver in its place.
  why = TMailResult::Stored;
  return mail;
}

std::unique_ptr<TMailInfo> TMailSender::BuildMail2(std::int32_t nID, const std::string& sUserID,
                                                   std::string_view sRewards, std::int32_t nBindState,
                                                   TMailResult& why) {
  auto list = MailList();
  const TMailConfig* cfg = list ? list->GetInfo(nID) : nullptr;
  why = TMailResult::NoConfig;
  if (!cfg) return nullptr;
  auto mail = ConfiguredMail(nID, *cfg, sUserID);
  // Unlike BuildMail, the body is taken as it stands, and percent signs have no meaning.
  mail->sMemo = cfg->sMemo;
  // Rewards from the caller replace the configured ones entirely; the two lists are not merged.
  std::string_view rewards = sRewards.empty() ? std::string_view(cfg->sItemList) : sRewards;
  if (!rewards.empty()) {
    auto items = MailRewardsJson2(rewards, nBindState);
    if (!items) {
      OutErrorLogF("SendMail2: mail %d to %s has a reward entry that is not a number: %.*s", nID, sUserID.c_str(),
                   static_cast<int>(rewards.size()), rewards.data());
      why = TMailResult::BadRewards;
      return nullptr;
    }
    mail->sItem = std::move(*items);
  }
  why = TMailResult::Stored;
  return mail;
}

TMailResult TMailSender::SendMail(std::int32_t nID, const std::string& sUserID, std::string_view sRewards,
                                  const std::vector<TMailArg>& Args) {
  TMailResult why = TMailResult::NoConfig;
  auto mail = BuildMail(nID, sUserID, sRewards, Args, why);
  // The reason from the build is returned only when there is no mail; otherwise Deliver decides.
  return mail ? Deliver(std::move(mail)) : why;
}

TMailResult TMailSender::SendMail2(std::int32_t nID, const std::string& sUserID, std::string_view sRewards,
                                   std::int32_t nBindState) {
  TMailResult why = TMailResult::NoConfig;
  auto mail = BuildMail2(nID, sUserID, sRewards, nBindState, why);
  return mail ? Deliver(std::move(mail)) : why;
}

// With no KuafuServer link the server counts as a home server, the same default Deliver uses.
bool TMailSender::StoresHere() const { return !m_Links.KuafuServer || m_Links.KuafuServer() == 0; }

TMailResult TMailSender::SendMailForWendrixSell(const std::string& sUserID, std::string_view sMemoText,
                                                std::string_view sItemStr) {
  return Deliver(WendrixSellMail(sUserID, sMemoText, sItemStr));
}

void TMailSender::NotifyNew(const std::string& sUserID) {
  if (m_Links.NotifyOnline) m_Links.NotifyOnline(sUserID);
}

std::unique_ptr<TMailInfo> WendrixSellMail(const std::string& sUserID, std::string_view sMemoText,
                                           std::string_view sItemStr) {
  auto mail = std::make_unique<TMailInfo>();
  mail->btType = kWendrixMailType;
  mail->sUserID = sUserID;
  // Parsing without exceptions gives a discarded value for bad JSON, which is not an object and so
  // takes the default texts.
  nlohmann::json memo = nlohmann::json::parse(sMemoText, nullptr, false);
  if (memo.is_object()) {
    // A missing key gives an empty text, and a value that is not a string gives its JSON form,
    // such as "5" for 5.
    auto text = [&](const char* key) {
      auto it = memo.find(key);
      if (it == memo.end()) return std::string();
      return it->is_string() ? it->get<std::string>() : it->dump();
    };
    mail->sSendName = text("form");
    mail->sLable = text("title");
    mail->sMemo = text("desc");
  } else {
    // A memo that cannot be read does not stop the mail: the items still go out, under default
    // texts.
    OutErrorLogF("SendMailForWendrixSell Erro Userid:%s, MailText:%.*s", sUserID.c_str(),
                 static_cast<int>(sMemoText.size()), sMemoText.data());
    mail->sSendName = "Wendrix交易行装备接收";
    mail->sLable = "Wendrix交易";
    mail->sMemo = "您购买/取回的装备已发放至邮件，请接收装备到您的角色下。";
  }
  mail->sItem = std::string(sItemStr);
  return mail;
}

// Takes over the mail, which must not be null. A role of 0 stores it, any other value forwards it.
TMailResult TMailSender::Deliver(std::unique_ptr<TMailInfo> mail) {
  // Comes before the store, because sUserID is read from the mail and StoreMail takes the mail
  // away.
  if (m_Links.NotifyOnline) m_Links.NotifyOnline(mail->sUserID);
  const std::int32_t role = m_Links.KuafuServer ? m_Links.KuafuServer() : 0;
  if (role == 0) {
    if (m_Links.StoreMail) {
      m_Links.StoreMail(std::move(mail));
      return TMailResult::Stored;
    }
    OutErrorLogF("Mail to %s (type %d) not stored: no mail worker", mail->sUserID.c_str(), mail->btType);
    return TMailResult::Refused;
  }
  // ForwardHome gets a reference, so the mail is still whole for the error line when it fails.
  if (m_Links.ForwardHome && m_Links.ForwardHome(*mail)) return TMailResult::Forwarded;
  OutErrorLogF("Mail to %s (type %d, \"%s\") refused on the cross server: no way to the home server; items %s",
               mail->sUserID.c_str(), mail->btType, mail->sLable.c_str(), mail->sItem.c_str());
  return TMailResult::Refused;
}

std::string MailInfoJson(const TMailInfo& mail) {
  const nlohmann::ordered_json j{{"type", mail.btType}, {"to", mail.sUserID},   {"from", mail.sSendName},
                                 {"title", mail.sLable}, {"memo", mail.sMemo}, {"item", mail.sItem}};
  // Bytes that are not valid UTF-8 become the replacement character; the default handler would
  // throw on them.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool MailInfoFromJson(std::string_view sJson, TMailInfo& out) {
  const nlohmann::json j = nlohmann::json::parse(sJson, nullptr, false);
  if (!j.is_object()) return false;
  // A missing key takes its default, but a key of the wrong type throws and gives false; out may
  // then be partly filled.
  try {
    out.btType = j.value("type", 0);
    out.sUserID = j.value("to", std::string());
    out.sSendName = j.value("from", std::string());
    out.sLable = j.value("title", std::string());
    out.sMemo = j.value("memo", std::string());
    out.sItem = j.value("item", std::string());
  } catch (const std::exception&) {
    return false;
  }
  // A mail without a recipient is not accepted, as it could not be delivered.
  return !out.sUserID.empty();
}

}  // namespace quarn
