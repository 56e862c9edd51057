#pragma once
// One auction row.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TUserItem;

class TPaimai {
 public:
  TPaimai();
  ~TPaimai();  // frees SellItemObj and both lists
  TPaimai(const TPaimai&) = delete;
  TPaimai& operator=(const TPaimai&) = delete;

  std::int32_t nId = 0;
  std::uint8_t btPage = 0;
  std::uint8_t MeGuildRate = 0;
  std::string sGuildID;
  std::string UserID;  // up to 50 GBK bytes
  std::unique_ptr<TUserItem> SellItemObj;
  std::int32_t nCurrPrice = 0;
  std::uint8_t btType = 0;
  std::int32_t nLastPrice = 0;
  std::string sCurrUser;  // up to 50 GBK bytes
  std::int32_t nAddTime = 0;  // seconds, when the row was put up
  std::int32_t nReadTime = 0;
  std::int32_t _nConTime = 0;
  std::int32_t nLastTime = 0;
  std::uint8_t btFlag = 0;
  std::string sJoin;
  std::vector<std::string> joinList;
  std::vector<std::string> enjoyList;
  std::int32_t nLevel = 0;
  std::int32_t nServerID = 0;
  std::int32_t nExtendTimeCnt = 0;
  std::int32_t nExtendTime = 0;

  // nAddTime plus the run time, in seconds.
  std::int64_t GetEndTime(std::uint32_t runTime) const {
    return static_cast<std::int64_t>(nAddTime) + runTime;
  }
};

}  // namespace quarn
