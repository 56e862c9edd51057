/*
 * Turns a merchant's goods, prices and weapon upgrades into little-endian binary files under the
 * program's Envir folder and back. Loading goes from the merchant's script and map name to a path,
 * then to the file's bytes, then to a form reader that fills the merchant's lists; saving builds
 * the bytes first and hands them to WriteStateFile. While a TMerchantSaveBatch lives on the
 * calling thread, saves gather as temporary files and take their final names together at Commit;
 * without one, each file is written at once. Readers collect records aside for goods and upgrades,
 * so a refused file adds nothing to the list.
 */
#include "script/loaders/MerchantStateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/UpgradeInfo.h"
#include "foundation/records/UserItem.h"
#include "monsters/npc/NormNpc.h"
#include "script/npc/NpcScripts.h"

namespace quarn {

namespace {

// First field of each header written here. The goods and upgrade readers take a file without it as
// holding no records and still return 1; the price reader does not check it.
constexpr std::int32_t kStateFileMark = -1;

// Little-endian: the loop starts at the highest byte, so 2C 01 00 00 gives 300. The caller must
// have checked that four bytes exist at this offset. The unsigned char cast keeps bytes from 80 up
// from being sign-extended over the others.
std::int32_t StateRd32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

std::uint16_t StateRd16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

void StatePut32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void StatePut16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// Mark, count, then zeros up to the fixed header size. Upgrade files do not use this form; their
// header is just the first 8 bytes.
std::string StateGoodHeader(std::int32_t count) {
  std::string h;
  h.reserve(kGoodFileHeaderBytes);
  StatePut32(h, kStateFileMark);
  StatePut32(h, count);
  h.resize(kGoodFileHeaderBytes, '\0');
  return h;
}

// Only logs; the caller has to return its own failure code.
void RefuseStateFile(std::string_view what, std::string_view why) {
  OutErrorLog("[merchant state] " + std::string(what) + " refused: " + std::string(why));
}

// The file's bytes; false when it is missing, too large or unreadable.
bool ReadStateFile(const std::string& path, std::string& bytes) {
  std::error_code ec;
  // A missing file fails without a log entry, unlike an oversized one.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxStateFileBytes) {
    RefuseStateFile(path, "file too large");
    return false;
  }
  return ReadFileBytes(path, bytes);
}

// Splits at both slash kinds and compares whole parts, so "a/../b" and "a\..\b" are caught while
// "a..b" passes.
bool StemHasParentPart(std::string_view stem) {
  std::size_t at = 0;
  while (at <= stem.size()) {
    const auto next = stem.find_first_of("/\\", at);
    const std::string_view part = stem.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
    if (part == "..") return true;
    if (next == std::string_view::npos) break;
    at = next + 1;
  }
  return false;
}

// All three files of a merchant share this stem, so merchants with the same script and map name
// share files, and a change of either name leads to different files.
std::string StateStemOf(const TMerchant& m) { return m.m_sScript + "-" + m.m_sMapName; }

// The innermost batch of this thread, or null when saves go straight to disk. Being per thread,
// one world thread's batch never collects another's files.
thread_local TMerchantSaveBatch* t_saveBatch = nullptr;

// A record count a reader may walk; a larger one refuses the file.
bool StateCountOk(std::int32_t count, const char* what) {
  if (count <= kMaxStateRecords) return true;
  RefuseStateFile(what, "record count " + std::to_string(count));
  return false;
}

// The next length-prefixed record at pos, which moves past it.
enum class TStateRecord { Body, Empty, End, Refused };
// Needs pos to be no greater than the size, since the subtraction is unsigned. With pos 80 and a
// stored length of 5, body covers bytes 84 to 88 and pos becomes 89. The body is a view, so the
// file's bytes must outlive it.
TStateRecord NextStateRecord(std::string_view bytes, std::size_t& pos, std::string_view& body, const char* what) {
  if (bytes.size() - pos < 4) return TStateRecord::End;  // nothing whole is left
  const std::int32_t len = StateRd32(bytes, pos);
  pos += 4;
  // pos is already past the length field, so a caller may treat this as an empty entry and read
  // on.
  if (len < 1) return TStateRecord::Empty;
  // Tested before the size limit: a huge length that runs past the end merely ends the reading and
  // keeps earlier records, while one whose bytes are all present refuses the file.
  if (static_cast<std::size_t>(len) > bytes.size() - pos) {
    OutErrorLog(std::string("[merchant state] ") + what + ": a record is cut short; the rest is not read");
    return TStateRecord::End;
  }
  if (len > kMaxStateRecordBytes) {
    RefuseStateFile(what, "record length " + std::to_string(len));
    return TStateRecord::Refused;
  }
  body = bytes.substr(pos, static_cast<std::size_t>(len));
  pos += static_cast<std::size_t>(len);
  return TStateRecord::Body;
}

}  // namespace

// ---- batched saves ----

TMerchantSaveBatch::TMerchantSaveBatch() : m_Outer(t_saveBatch) { t_saveBatch = this; }

// Commits before the outer batch is restored. An inner batch places its own files and passes
// nothing outward, so batches must end on their own thread, in reverse order of creation.
TMerchantSaveBatch::~TMerchantSaveBatch() {
  Commit();
  t_saveBatch = m_Outer;
}

// Inside a batch, true means only that the temporary file is complete; the target keeps its old
// content until Commit, whose failures reach the log and not this caller.
bool TMerchantSaveBatch::WriteStateFile(const std::string& path, std::string_view bytes, std::string& err) {
  TMerchantSaveBatch* batch = t_saveBatch;
  if (!batch) return WriteFileAtomic(path, bytes, 0644, &err);
  // Shared by all threads; together with the process id it keeps two saves of one path from using
  // the same temporary name.
  static std::atomic<unsigned> seq{0};
  std::error_code ec;
  const std::filesystem::path target(path);
  // An error here is not examined, because the open below fails and reports it.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // The temporary file sits beside its target, so the later rename stays within one file system
  // and can replace the old file in one step.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "_b" + std::to_string(seq++);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = tmp + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before anything was written; the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, otherwise the loop could spin without progress. The error text
    // is taken first, as close and unlink may change errno.
    if (n <= 0) {
      err = tmp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Closing can report a delayed write error, so the file joins the batch only after it succeeds.
  if (::close(fd) != 0) {
    err = tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  batch->m_Pending.push_back({tmp, path});
  return true;
}

int TMerchantSaveBatch::Commit() {
  if (m_Pending.empty()) return 0;
  // One flush of the file system holds every pending file's bytes.
  const int dir = ::open(std::filesystem::path(m_Pending.front().tmp).parent_path().c_str(), O_RDONLY | O_CLOEXEC);
  // The flush comes before any rename, so that a crash cannot leave a final name on bytes that
  // never reached the disk. It covers just the first file's file system, so every pending path
  // must lie on that one.
  const bool synced = dir >= 0 && ::syncfs(dir) == 0;
  if (dir >= 0) ::close(dir);
  int placed = 0;
  for (const TPending& p : m_Pending) {
    // Without a successful flush nothing is renamed and the previous files stay. A failed rename
    // loses only its own file; the loop goes on with the rest.
    if (synced && ::rename(p.tmp.c_str(), p.path.c_str()) == 0) {
      ++placed;
      continue;
    }
    OutErrorLog("[merchant state] " + p.path + " not saved: " + (synced ? std::strerror(errno) : "flush failed"));
    ::unlink(p.tmp.c_str());
  }
  // Makes a repeated call harmless: after an explicit Commit, the destructor finds nothing to
  // place.
  m_Pending.clear();
  return placed;
}

// ---- forms ----

int ReadGoodsBytes(std::string_view bytes, std::int32_t serverId, std::vector<TGoodsGroup>& goods) {
  // Guards the fixed-offset header reads below.
  if (bytes.size() < kGoodFileHeaderBytes) return -1;
  if (StateRd32(bytes, 0) != kStateFileMark) return 1;
  const std::int32_t count = StateRd32(bytes, 4);
  if (!StateCountOk(count, "goods file")) return -1;
  std::vector<TGoodsGroup> read;
  TGoodsGroup open;
  std::size_t pos = kGoodFileHeaderBytes;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string_view body;
    const TStateRecord next = NextStateRecord(bytes, pos, body, "goods file");
    if (next == TStateRecord::Refused) return -1;
    if (next != TStateRecord::Body) break;  // a length below 1 ends the goods
    auto item = std::make_unique<TUserItem>();
    if (!item->LoadChecked(body)) continue;  // logged by the item
    if (item->GetsMakeIndex().empty()) item->SetsMakeIndex(MakeIndexText(serverId, item->GetMakeIndex()));
    // Groups are runs of equal item index, not a full sort: indexes 5, 5, 7, 5 give three groups.
    // An item that failed to load is skipped without closing the current run.
    if (!open.empty() && open.front()->GetwIndex() != item->GetwIndex()) {
      read.push_back(std::move(open));
      open.clear();
    }
    open.push_back(std::move(item));
  }
  if (!open.empty()) read.push_back(std::move(open));
  // Appends to what the list already holds, and only once no refusal is possible.
  for (auto& g : read) goods.push_back(std::move(g));
  return 1;
}

std::string GoodsBytes(const std::vector<TGoodsGroup>& goods) {
  std::int32_t count = 0;
  // This count must use the same filter as the writing loop, or the header would disagree with the
  // records. Group borders are not stored; the reader rebuilds them from the item order.
  for (const TGoodsGroup& g : goods)
    for (const auto& item : g)
      if (item && !item->IsVirMakeIndex()) ++count;
  std::string out = StateGoodHeader(count);
  for (const TGoodsGroup& g : goods)
    for (const auto& item : g) {
      if (!item || item->IsVirMakeIndex()) continue;
      const std::string form = item->ToBytes();
      StatePut32(out, static_cast<std::int32_t>(form.size()));
      out += form;
    }
  return out;
}

int ReadPriceBytes(std::string_view bytes, std::vector<TItemPrice>& prices) {
  if (bytes.size() < kGoodFileHeaderBytes) return 1;
  const std::int32_t count = StateRd32(bytes, 4);
  if (!StateCountOk(count, "price file")) return -1;
  std::size_t pos = kGoodFileHeaderBytes;
  // Stops at the last whole record even if the header promises more. Index 300 at price 1000 is
  // stored as 2C 01 00 00 E8 03 00 00: index at offset 0, padding, price at offset 4.
  for (std::int32_t i = 0; i < count && bytes.size() - pos >= kItemPriceBytes; ++i, pos += kItemPriceBytes)
    prices.push_back(TItemPrice{StateRd16(bytes, pos), StateRd32(bytes, pos + 4)});
  return 1;
}

std::string PriceBytes(const std::vector<TItemPrice>& prices) {
  std::string out = StateGoodHeader(static_cast<std::int32_t>(prices.size()));
  out.reserve(out.size() + prices.size() * kItemPriceBytes);
  for (const TItemPrice& p : prices) {
    StatePut16(out, p.wIndex);
    StatePut16(out, 0);  // padding
    StatePut32(out, p.nPrice);
  }
  return out;
}

int ReadUpgradeBytes(std::string_view bytes, std::vector<std::unique_ptr<TUpgradeInfo>>& list) {
  if (bytes.size() < 8 || StateRd32(bytes, 0) != kStateFileMark) return 1;
  const std::int32_t count = StateRd32(bytes, 4);
  if (!StateCountOk(count, "upgrade file")) return -1;
  std::vector<std::unique_ptr<TUpgradeInfo>> read;
  std::size_t pos = 8;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string_view body;
    const TStateRecord next = NextStateRecord(bytes, pos, body, "upgrade file");
    if (next == TStateRecord::Refused) return -1;
    if (next == TStateRecord::End) break;
    // Unlike in a goods file, an empty record is passed over, because UpgradeBytes writes length 0
    // for a null entry and still counts it.
    if (next == TStateRecord::Empty) continue;
    auto info = std::make_unique<TUpgradeInfo>();
    info->Initiailize();
    const TMsgReadResult r = info->Read(body.data(), body.size());
    if (!r.Ok()) {
      OutErrorLog("[merchant state] upgrade record skipped: " + r.Error);
      continue;
    }
    // Whatever the record held, the tick starts from zero after a load.
    info->dwGetBackTick = 0;
    read.push_back(std::move(info));
  }
  for (auto& r : read) list.push_back(std::move(r));
  return 1;
}

std::string UpgradeBytes(const std::vector<std::unique_ptr<TUpgradeInfo>>& list) {
  std::string out;
  StatePut32(out, kStateFileMark);
  StatePut32(out, static_cast<std::int32_t>(list.size()));
  for (const auto& info : list) {
    const std::string form = info ? info->asstring(false) : std::string();
    StatePut32(out, static_cast<std::int32_t>(form.size()));
    out += form;
  }
  return out;
}

// ---- files ----

bool MerchantStatePath(std::string_view folder, const std::string& stem, std::string_view ext, std::string& out) {
  // The stem comes from script and map names and may contain subfolders, so parent parts are
  // refused before the path is built. Stem "Shop-3" with "Market_Saved" and ".sav" leads to
  // Envir/Market_Saved/Shop-3.sav.
  if (StemHasParentPart(stem)) {
    OutErrorLog("[merchant state] file name refused: " + stem);
    return false;
  }
  const std::string root = (GetProgramDir() / "Envir" / std::string(folder)).string();
  return ResolveUnderRoot(root, stem + std::string(ext), out, "merchant state file");
}

int LoadGoodRecord(TMerchant& merchant, const std::string& stem) {
  // When this setting is on, goods are neither loaded nor saved here and both calls report
  // success; prices and upgrades are unaffected.
  if (g_DataConfig->boNPCSaveGoods) return 1;
  std::string path, bytes;
  if (!MerchantStatePath("Market_Saved", stem, ".sav", path) || !ReadStateFile(path, bytes)) return -1;
  try {
    return ReadGoodsBytes(bytes, g_DataConfig->nServerId, merchant.m_GoodsList);
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("LoadGoodRecord %s ", path.c_str()) + e.what());
    return -1;
  }
}

int SaveGoodRecord(TMerchant& merchant, const std::string& stem) {
  if (g_DataConfig->boNPCSaveGoods) return 1;
  // An empty list is written too (the header with a count of 0): a merchant
  // that sold its last item, or whose goods were cleared, must not find its
  // old goods again at the next start.
  std::string path;
  if (!MerchantStatePath("Market_Saved", stem, ".sav", path)) return -1;
  try {
    std::string err;
    // Turns a write failure into an exception so that it shares the handler with errors raised
    // while the items are encoded.
    if (!TMerchantSaveBatch::WriteStateFile(path, GoodsBytes(merchant.m_GoodsList), err)) throw std::runtime_error(err);
    return 1;
  } catch (const std::exception& e) {
    // The previous file is kept whole.
    OutErrorLog(StrFormat("SaveGoodRecord %s error %d ", path.c_str(), 0) + e.what());
    return -1;
  }
}

int LoadGoodPriceRecord(TMerchant& merchant, const std::string& stem) {
  std::string path, bytes;
  if (!MerchantStatePath("Market_Prices", stem, ".prc", path) || !ReadStateFile(path, bytes)) return -1;
  // Prices are appended, so loading twice into the same merchant would double them unless the list
  // is cleared first.
  return ReadPriceBytes(bytes, merchant.m_ItemPriceList);
}

int SaveGoodPriceRecord(TMerchant& merchant, const std::string& stem) {
  std::string path;
  if (!MerchantStatePath("Market_Prices", stem, ".prc", path)) return -1;
  std::string err;
  if (!TMerchantSaveBatch::WriteStateFile(path, PriceBytes(merchant.m_ItemPriceList), err)) {
    OutErrorLog(StrFormat("SaveGoodPriceRecord %s error ", path.c_str()) + err);
    return -1;
  }
  return 1;
}

int LoadUpgradeWeaponRecord(const std::string& stem, std::vector<std::unique_ptr<TUpgradeInfo>>& list) {
  std::string path, bytes;
  if (!MerchantStatePath("Market_Upg", stem, ".upg", path) || !ReadStateFile(path, bytes)) return -1;
  return ReadUpgradeBytes(bytes, list);
}

int SaveUpgradeWeaponRecord(const std::string& stem, const std::vector<std::unique_ptr<TUpgradeInfo>>& list) {
  std::string path;
  if (!MerchantStatePath("Market_Upg", stem, ".upg", path)) return 0;
  const std::string bytes = UpgradeBytes(list);
  std::string err;
  if (!TMerchantSaveBatch::WriteStateFile(path, bytes, err)) {
    OutErrorLog("[merchant state] " + path + ": " + err);
    return 0;
  }
  // Success is never zero: three entries give 31 and an empty list gives 1, against 0 for failure.
  return static_cast<int>(list.size()) * 10 + 1;
}

void LoadMerchantUpgradeList(TMerchant& merchant) {
  // Cleared first, so a missing or unreadable file leaves an empty list and a repeated load does
  // not duplicate entries.
  merchant.m_UpgradeWeaponList.clear();
  try {
    LoadUpgradeWeaponRecord(StateStemOf(merchant), merchant.m_UpgradeWeaponList);
  } catch (const std::exception&) {
    OutScriptLog("Failure in loading upgradinglist - " + merchant.m_sCharName);
  }
}

void LoadMerchantState(TMerchant& merchant) {
  const std::string stem = StateStemOf(merchant);
  // The results are not used: a merchant lacking one file still gets the others.
  LoadGoodRecord(merchant, stem);
  LoadGoodPriceRecord(merchant, stem);
  LoadMerchantUpgradeList(merchant);
}

// Upgrades are not written here; they have their own save call. A failed goods save does not hold
// back the prices.
void SaveMerchantState(TMerchant& merchant) {
  const std::string stem = StateStemOf(merchant);
  SaveGoodRecord(merchant, stem);
  SaveGoodPriceRecord(merchant, stem);
}

void InstallMerchantStateFiles() {
  SetMerchantDataLoader(&LoadMerchantState);
  SetMerchantDataSaver(&SaveMerchantState);
  SetMerchantUpgradeLoader(&LoadMerchantUpgradeList);
}

}  // namespace quarn
