// Failures of the server engine: a server that cannot be reached, a wrong
// password, a missing schema, a connection killed while a run is working.
#include <atomic>
#include <chrono>
#include <thread>

#include "config/config_file.h"
#include "pg_engines.h"

namespace lug::test {
namespace {

using db::kFatal;
using db::kOk;

constexpr char kPid[] = "select pg_backend_pid() into :b0  from dual ";
constexpr char kTerminate[] = "select pg_terminate_backend(:b0) into :b1  from dual ";
constexpr char kCountModes[] = "select count(*) into :b0  from Hor155Sfr ";

// A second session on the installation's database, as another program would open.
std::unique_ptr<db::Session> secondSession(const Installation& inst) {
  int status = 0;
  auto session = db::Session::connect({"", "", inst.service()}, inst.schema(), status);
  EXPECT_EQ(status, kOk);
  return session;
}

void writeLogin(const Installation& inst, const std::string& user, const std::string& password) {
  const std::string ini = (inst.root() / "Files" / "horavia.ini").string();
  config::writeConfigValue(ini, "LOGIN", user);
  config::writeConfigValue(ini, "PASS", password);
}

void expectConnectFailure(const RunResult& run, int status) {
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.console, "dbConnect_Status: " + std::to_string(status) + "\n");
  EXPECT_NE(run.log.find("dbConnect-Fehler: " + std::to_string(status) + "\r\n"), std::string::npos)
      << run.log;
}

TEST_F(PgOnly, ServerThatCannotBeReached) {
  int status = 0;
  const std::string nowhere = "postgresql:///lug?host=/nonexistent";
  EXPECT_EQ(db::Session::connect({"", "", nowhere}, "TEST", status), nullptr);
  EXPECT_EQ(status, -12541);
  expectConnectFailure(inst().runLug({nowhere, "test", "A", "1", "0"}), -12541);
}

TEST_F(PgOnly, WrongPasswordIsRefusedAndNeverLogged) {
  // pg_hba.conf of the test server asks lugpw for its password.
  static const char kRole[] =
      "DO $$BEGIN CREATE ROLE lugpw LOGIN PASSWORD 'geheim'; EXCEPTION WHEN duplicate_object "
      "THEN ALTER ROLE lugpw LOGIN PASSWORD 'geheim'; END$$";
  ASSERT_EQ(db().execDynamic(kRole), kOk);
  ASSERT_EQ(db().commit(), kOk);
  int status = 0;
  EXPECT_NE(db::Session::connect({"lugpw", "geheim", inst().service()}, "TEST", status), nullptr);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(db::Session::connect({"lugpw", "falsch", inst().service()}, "TEST", status), nullptr);
  EXPECT_EQ(status, -1017);

  writeLogin(inst(), "lugpw", "falsch");
  const RunResult run = inst().runLug({inst().service(), "test", "A", "1", "0"});
  expectConnectFailure(run, -1017);
  EXPECT_NE(run.log.find("Benutzer: lugpw,  Passwort: ********,  Net8: " + inst().service() +
                         ",  Schema: TEST\r\n"),
            std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("falsch"), std::string::npos);
}

TEST(PgService, EverythingBeforeTheLastAtAndEveryPasswordValueIsMasked) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"postgresql://lug:geheim@db.example:5432/horavia",
       "postgresql://********@db.example:5432/horavia"},
      {"postgresql://lugpw:ab?cX@/lugdb", "postgresql://********@/lugdb"},
      {"postgresql://lugpw:ab/cX@/lugdb", "postgresql://********@/lugdb"},
      {"postgresql://lugpw:a@b@cX@db:5432/x", "postgresql://********@db:5432/x"},
      {"postgres://lug@db.example:5432/x", "postgres://********@db.example:5432/x"},
      {"postgres:///horavia?user=lug&password=geheim&sslmode=require",
       "postgres:///horavia?user=lug&password=********&sslmode=require"},
      {"postgres://db.example:5432/x?password=geheim",
       "postgres://db.example:5432/x?password=********"},
      {"postgres://u:geheim@/x?password=geheim", "postgres://********@/x?password=********"},
      {"postgres://db.example/x", "postgres://db.example/x"},
      {"/srv/horavia/db@x", "/srv/horavia/db@x"},
  };
  for (const auto& [service, shown] : cases) EXPECT_EQ(db::maskedService(service), shown);
}

TEST_F(PgOnly, PasswordInTheServiceNameIsNotLogged) {
  const RunResult run =
      inst().runLug({"postgres://u:geheim@/x?host=/nonexistent", "test", "A", "1", "0"});
  expectConnectFailure(run, -12541);
  EXPECT_NE(run.log.find("Net8: postgres://********@/x?host=/nonexistent,"), std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("geheim"), std::string::npos);
}

TEST_F(PgOnly, PasswordsWithSlashQuestionMarkOrAtInTheServiceNameAreNotShown) {
  // Short ones fail the connection, long ones are refused as too long: both log the service.
  for (const char* service :
       {"postgresql://lugpw:Qz?cX@/lugdb", "postgresql://lugpw:Qz/cX@/lugdb",
        "postgresql://lugpw:Qz@cX@/lugdb", "postgresql://lugpw:Qz?cX@/x?host=/nonexistent"}) {
    std::filesystem::remove(inst().logPath());
    const RunResult run = inst().runLug({service, "test", "A", "1", "0"});
    EXPECT_EQ(run.exitStatus, 0) << service;
    EXPECT_NE(run.log.find("postgresql://********@/"), std::string::npos) << run.log;
    for (const std::string& text : {run.log, run.console}) {
      EXPECT_EQ(text.find("Qz"), std::string::npos) << text;
      EXPECT_EQ(text.find("cX"), std::string::npos) << text;
    }
  }
}

TEST_F(PgOnly, MissingSchemaFailsTheConnect) {
  int status = 0;
  EXPECT_EQ(db::Session::connect({"", "", inst().service()}, "NOSUCH", status), nullptr);
  EXPECT_EQ(status, -1435);
  const RunResult run = inst().runLug({inst().service(), "nosuch", "A", "1", "0"});
  expectConnectFailure(run, -1435);
  EXPECT_NE(run.log.find("Schema: NOSUCH\r\n"), std::string::npos) << run.log;
}

TEST_F(PgOnly, KilledConnectionIsFatalAndKeepsOnlyCommittedWork) {
  ASSERT_EQ(db().exec(kInsertMode, {"A", int16_t{1}}), kOk);
  ASSERT_EQ(db().commit(), kOk);
  ASSERT_EQ(db().exec(kInsertMode, {"B", int16_t{2}}), kOk);
  int32_t pid = 0, killed = 0;
  ASSERT_EQ(db().exec(kPid, {}, {pid}), kOk);
  auto other = secondSession(inst());
  ASSERT_EQ(other->exec(kTerminate, {pid}, {killed}), kOk);
  ASSERT_EQ(killed, 1);

  EXPECT_EQ(db().exec(kInsertMode, {"C", int16_t{3}}), kFatal);
  static const char kModes[] = "select SfrMod  from Hor155Sfr ";
  db::Cursor cursor(db(), kModes);
  EXPECT_EQ(cursor.open(), kFatal);
  EXPECT_EQ(db().commit(), kFatal);
  int32_t count = 0;
  ASSERT_EQ(other->exec(kCountModes, {}, {count}), kOk);
  EXPECT_EQ(count, 1);
}

// A final run of period 2 of the LOGA group of loga() that a trigger holds
// in the copy of the recalculation records until the test has killed the
// run's connection.
void setUpStalledLogaRun(Installation& inst) {
  addLogaGroup(inst);
  static const char kStall[] =
      "CREATE FUNCTION lug_stall() RETURNS trigger LANGUAGE plpgsql AS "
      "$$BEGIN PERFORM pg_sleep(60); RETURN NULL; END$$";
  static const char kTrigger[] =
      "CREATE TRIGGER stall BEFORE INSERT ON Hor331Zk4 FOR EACH STATEMENT EXECUTE FUNCTION "
      "lug_stall()";
  ASSERT_EQ(inst.db().execDynamic(kStall), kOk);
  ASSERT_EQ(inst.db().execDynamic(kTrigger), kOk);
  ASSERT_EQ(inst.db().commit(), kOk);
}

// Waits until a session of the database sleeps in the trigger, then ends it.
void killTheStalledSession(const Installation& inst, std::atomic<bool>& done) {
  static const char kSleeper[] =
      "select pid into :b0  from pg_stat_activity where (wait_event='PgSleep' and "
      "datname=current_database())";
  auto killer = secondSession(inst);
  for (int tries = 0; tries < 400 && !done; ++tries) {
    int32_t pid = 0, killed = 0;
    if (killer->exec(kSleeper, {}, {pid}) == kOk) {
      killer->exec(kTerminate, {pid}, {killed});
      return;
    }
    killer->commit();  // the activity view is read afresh in each transaction
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST_F(PgOnly, RunWhoseConnectionIsKilledEndsThroughTheAbortRoutine) {
  setUpStalledLogaRun(inst());
  std::atomic<bool> done{false};
  std::thread killer(killTheStalledSession, std::cref(inst()), std::ref(done));
  const RunResult run = inst().runLug({inst().service(), "test", "A", "2", "0"},
                                      {{"LUG_SYSDATE", "2024.03.05 10:00:00"}});
  done = true;
  killer.join();

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.log.find("Fehler Koopieren Zk3: -9999\r\n"), std::string::npos) << run.log;
  const std::string last = "Abbruch wegen Fehler, Status: 60\r\n";
  ASSERT_GE(run.log.size(), last.size());
  EXPECT_EQ(run.log.substr(run.log.size() - last.size()), last);
  // Nothing after the last commit stays: neither the unmasking of the
  // recalculation markers, nor the deletion before the copy, nor the status.
  EXPECT_EQ(inst().scalar("select Zk1Rre from Hor331Zk1"), "-2");
  EXPECT_EQ(inst().scalar("select Zk4Key from Hor331Zk4"), "old");
  EXPECT_EQ(inst().scalar("select AkrAdt from O1001AbrKreis"), "0");
}

}  // namespace
}  // namespace lug::test
