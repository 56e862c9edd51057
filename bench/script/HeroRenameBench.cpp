// CHANGEHERONAME against a SQLite game database holding 200,000 characters:
// how long one rename holds the map thread (the name check and the rename,
// two statements under the worker's lock), renaming one hero back and forth.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "database/GameSchema.h"
#include "database/worker/DbChars.h"
#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/CompanionActions.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// The hero of the bench: a player object standing in for the called hero.
class TRenameBenchHeroes final : public IScriptHeroes {
 public:
  // Keeps a reference and owns nothing, so the hero must outlive this object.
  explicit TRenameBenchHeroes(TPlayObject& hero) : m_hero(hero) {}
  // Ignores its argument and answers with the one hero, so the rename action finds a live hero
  // without a recall having run.
  TPlayObject* LiveHero(TPlayObject&) override { return &m_hero; }
  void NewHeroRcd(TPlayObject&, const std::string&, std::int32_t, std::int32_t) override {}
  void CheckHeroName(TPlayObject&, const std::string&) override {}
  void DelHeroRcd(TPlayObject&) override {}
  void uReCallHero(TPlayObject&) override {}
  void ChangeHeroRelax(TPlayObject&, std::int32_t) override {}
  // The interface hands out a reference that the caller may write through, so the value needs a
  // member to live in; a temporary would dangle.
  std::uint32_t& LuckPoint(TPlayObject&) override { return m_luck; }
  std::int32_t& LuckShown(TPlayObject&) override { return m_shown; }
  void SendHeroAbility(TPlayObject&) override {}

 private:
  TPlayObject& m_hero;
  std::uint32_t m_luck = 0;
  std::int32_t m_shown = 0;
};

void BM_ChangeHeroNameOnSqlite(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  // The process id keeps two runs at the same time apart. An id can come round again, so a folder
  // left under the same name is removed before use.
  const auto dir = std::filesystem::temp_directory_path() / ("quarn-herorename-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // This inner block ends the lives of the worker, the players and the script reference before
    // the folder is deleted and the identifiers are freed below it.
    TDbThread::TOptions o;
    const std::string file = (dir / kGameDbFileName).string();
    // Captures the path by value, because the options are moved into the worker, which may open
    // the connection from its own thread.
    o.connect = [file] { return MakeSqliteConnection(file); };
    auto db = std::make_unique<TDbThread>(std::move(o));
    db->StartRun();
    db->WaitInit(30000);
    db->DBConnect();
    InstallCharQueries(*db);
    const int characters = static_cast<int>(state.range(0));
    // One transaction around all the inserts: SQLite would otherwise commit each row by itself,
    // which would make the setup very slow. The first status other than Ok ends the filling and is
    // returned from the lambda.
    db->InTransaction([&](TDbThread& t) {
      for (int i = 0; i < characters; ++i) {
        const std::string n = std::to_string(i);
        // Row i gets user "u" + i and character "c" + i, so row 0 is u0 / c0, the pair that the
        // master object below carries.
        const TSqlStatus s = t.Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_LEVEL, FLD_DEARNAME, "
                                    "FLD_HERONAME, FLD_HEROUSERID) VALUES(?, ?, 1, '', '', '')",
                                    {SqlText("u" + n), SqlText("c" + n)});
        if (s != TSqlStatus::Ok) return s;
      }
      // Links both sides of the pair: u0 names BenchA / h1 as its hero, and the hero row inserted
      // next names c0 / u0 as its master.
      TSqlStatus s = t.Exec("UPDATE TBL_CHARACTER SET FLD_HERONAME = 'BenchA', FLD_HEROUSERID = 'h1' "
                            "WHERE FLD_USERID = 'u0'",
                            {});
      if (s != TSqlStatus::Ok) return s;
      return t.Exec("INSERT INTO TBL_HERO(FLD_USERID, FLD_CHARACTER, FLD_MASTERNAME, FLD_HEROMASTERUSERID) "
                    "VALUES('h1', 'BenchA', 'c0', 'u0')",
                    {});
    });
    TDbThread* worker = db.get();
    // Both hooks capture the raw worker pointer, so they must be cleared before the worker is
    // destroyed.
    SetScriptNameQuery([worker](const std::string& n) { return QueryHumName(*worker, n); });
    SetScriptHeroRename([worker](const std::string& o, const std::string& n, const std::string& uid) {
      return ChangeHeroName(*worker, o, n, uid);
    });
    auto master = std::make_unique<TPlayObject>();
    master->m_sCharName = "c0";
    master->m_sUserID = "u0";
    auto hero = std::make_unique<TPlayObject>();
    hero->m_sCharName = "BenchA";
    hero->m_sUserID = "h1";
    TRenameBenchHeroes heroes(*hero);
    SetScriptHeroes(&heroes);
    TNormNpc npc;
    npc.m_sCharName = "Bench";
    TScriptPlayerRef ref(master.get());
    TQuestActionInfo a;
    // Tells which name comes next. It starts true because the hero begins as BenchA, and it flips
    // after each pass, so a pass asks for the name the hero does not hold.
    bool toB = true;
    for (auto _ : state) {
      a.sParam1 = toB ? "BenchB" : "BenchA";
      ActionOfChangeHeroName(npc, ref.get(), a);
      toB = !toB;
    }
    // toB has already flipped for a pass that will not come, so the expected name is the opposite
    // of the next one: after one pass toB is false and the hero must be BenchB, after two it must
    // be BenchA again.
    if (hero->m_sCharName != (toB ? "BenchA" : "BenchB")) state.SkipWithError("the hero was not renamed");
    // The hooks go first, while the objects they point to still exist; the worker is stopped last.
    SetScriptHeroes(nullptr);
    SetScriptHeroRename(nullptr);
    SetScriptNameQuery(nullptr);
    hero.reset();
    master.reset();
    db->Stop();
  }
  std::filesystem::remove_all(dir);
  FreeObjIdents();
}
BENCHMARK(BM_ChangeHeroNameOnSqlite)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
