// The classroom records through Qt SQL: the same tests against an SQLite file
// and against a throwaway PostgreSQL cluster (skipped only when no server is
// installed), the migration of an older SQLite file, and the --database forms.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "../TestSupport.h"
#include "TempPostgres.h"
#include "classroom/ClassroomStore.h"

using namespace classroom;
using namespace tavtest;

namespace {

class Records : public ::testing::TestWithParam<const char*> {
protected:
    TempFolder dir;
    TDatabaseAddress address;
    void SetUp() override {
        if (std::string(GetParam()) == "SQLite") {
            address = ParseDatabase(QString::fromStdString(dir.File("c.sqlite")));
            return;
        }
        TempPostgres* cluster = TempPostgres::Shared();
        if (!cluster) GTEST_SKIP() << "PostgreSQL tests skipped: " << TempPostgres::Reason().toStdString();
        address = cluster->NewDatabase();
    }
};

TEST_P(Records, KeepProfilesPerTargetAcrossReopeningAndRemoveASection) {
    {
        TClassroomStore store(address);
        EXPECT_EQ(store.SchemaVersion(), TClassroomStore::LatestSchemaVersion());
        store.WriteProfile("French", "Student Ann", "Scores", "1,2,3,4");
        store.WriteProfile("French", "Student Ann", "Scores", "5,6,7,8");
        store.WriteProfile("French", "Student Ann", "Percents", "9");
        store.WriteProfile("German", "Student Ann", "Scores", "kept");
        store.WriteProfile("French", "Student Bo", "Scores", "\"quoted\" ünïcode, 'x'");
    }
    TClassroomStore store(address);
    EXPECT_EQ(store.ReadProfile("French", "Student Ann", "Scores", "none"), "5,6,7,8");
    EXPECT_EQ(store.ReadProfile("French", "Student Bo", "Scores", ""), "\"quoted\" ünïcode, 'x'");
    store.WriteProfile("French", "Student Ann", "", "");
    EXPECT_EQ(store.ReadProfile("French", "Student Ann", "Scores", "none"), "none");
    EXPECT_EQ(store.ReadProfile("French", "Student Ann", "Percents", "none"), "none");
    EXPECT_EQ(store.ReadProfile("German", "Student Ann", "Scores", "none"), "kept");
}

TEST_P(Records, RecordActivitiesAndScoresAndRefuseANewerSchema) {
    {
        TClassroomStore store(address);
        const qint64 s = store.StartSession("Ann", "French", "pc1", 42);
        store.StartActivity(s, 5);
        store.EndActivity(s, 5, 80);
        store.EndActivity(s, 7, 60); // its start was never reported
        store.SetScore(s, 100, 1);
        store.SetScore(s, 140, 2);
        const TSessionSummary sum = store.Summary(s);
        EXPECT_EQ(sum.Learner, "Ann");
        store.EndActivity(s, 441, -1);
        EXPECT_EQ(store.Summary(s).LastScore, 60) << "an activity without a score leaves the last one";
        EXPECT_EQ(sum.Activities, 2);
        EXPECT_EQ(sum.LastScore, 60);
        EXPECT_EQ(sum.Total, 140);
        EXPECT_EQ(sum.AwardLevel, 2);
        QSqlQuery(QSqlDatabase::database("classroom")).exec("UPDATE schema_version SET version = 99");
    }
    EXPECT_THROW(TClassroomStore{address}, std::runtime_error);
}

TEST_P(Records, ShowTheClassAndCarryTheTeachersAssignmentsAndRequests) {
    TClassroomStore store(address);
    // Ann's earlier session (closed) holds her total; the new one shows it.
    const qint64 earlier = store.StartSession("Ann", "French", "pc1", 10);
    store.EndActivity(earlier, 421, 70);
    store.EndActivity(earlier, 441, -1); // the dictionary gives no score
    store.SetScore(earlier, 170, 1);
    store.EndSession(earlier, false);
    const qint64 ann = store.StartSession("Ann", "French", "pc1", 11);
    store.StartActivity(ann, 451);
    const qint64 bo = store.StartSession("Bo", "French", "pc2", 12);
    store.StartActivity(bo, 421);
    store.EndActivity(bo, 421, 55);

    std::vector<TSessionView> seen = store.Sessions(StoreTime(30), 5);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Session, ann);
    EXPECT_EQ(seen[0].CurrentActivity, 451);
    EXPECT_EQ(seen[0].LastScore, 70);
    EXPECT_EQ(seen[0].Total, 170);
    EXPECT_EQ(seen[0].AwardLevel, 1);
    EXPECT_EQ(seen[1].Computer, "pc2");
    EXPECT_EQ(seen[1].CurrentActivity, 0);
    EXPECT_EQ(seen[1].LastScore, 55);
    EXPECT_EQ(seen[1].Total, 0);
    EXPECT_EQ(seen[2].Session, earlier);
    EXPECT_FALSE(seen[2].Ended.isEmpty());
    // Out of sight once nothing was heard of them for a while; alive again when touched.
    EXPECT_EQ(store.Sessions(StoreTime(-60), 0).size(), 0u);
    store.Touch("pc1", "http://pc1:8470/", {ann});
    EXPECT_EQ(store.Computers(StoreTime(30)), QStringList{"pc1"});

    // An assignment is taken once, by that computer only.
    store.Assign("pc2", {"/discs/film", "German", "Cy"});
    store.Assign("pc2", {"/discs/film", "French", "Cy"});
    EXPECT_EQ(store.Assignments().size(), 1u);
    EXPECT_FALSE(store.TakeAssignment("pc1"));
    const auto taken = store.TakeAssignment("pc2");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Learner, "Cy");
    EXPECT_EQ(taken->Target, "French");
    EXPECT_EQ(taken->ContentRoot, "/discs/film");
    EXPECT_FALSE(store.TakeAssignment("pc2"));
    store.Assign("pc3", {"", "", "Di"});
    store.Assign("pc3", {"", "", ""});
    EXPECT_TRUE(store.Assignments().empty());

    // A shut-down request reaches the manager of the session's computer, once.
    store.RequestShutDown(bo);
    EXPECT_TRUE(store.TakeShutDownRequests("pc1").empty());
    EXPECT_EQ(store.TakeShutDownRequests("pc2"), std::vector<qint64>{bo});
    EXPECT_TRUE(store.TakeShutDownRequests("pc2").empty());

    // A new manager on pc1 finds what the last one left open and closes the
    // sessions whose program is gone.
    const std::vector<TSessionView> left = store.LeftoverSessions("pc1");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Session, ann);
    EXPECT_EQ(left[0].Pid, 11);
    store.CloseLeftoverSession(ann);
    EXPECT_EQ(store.Sessions(StoreTime(30), 0).size(), 1u);
    const auto again = store.EarlierSession("pc1", 11);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Learner, "Ann");
    EXPECT_FALSE(store.EarlierSession("pc1", 10)) << "that one said goodbye";
    EXPECT_FALSE(store.EarlierSession("pc2", 11));
}

TEST_P(Records, AKeptWriteNeverReplacesAValueWrittenAfterIt) {
    TClassroomStore store(address);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    store.WriteProfile("French", "Student Ann", "Scores", "90,80,0,0");
    store.WriteProfile("French", "Student Ann", "LastUsed", "today");
    EXPECT_FALSE(store.WriteKeptProfile("French", "Student Ann", "Scores", "10,0,0,0", before));
    EXPECT_EQ(store.ReadProfile("French", "Student Ann", "Scores", ""), "90,80,0,0");
    EXPECT_TRUE(store.WriteKeptProfile("French", "Student Ann", "Percents", "5,0,0,0", before)) << "nothing there yet";
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(60);
    EXPECT_TRUE(store.WriteKeptProfile("French", "Student Ann", "Scores", "95,80,0,0", later));
    EXPECT_EQ(store.ReadProfile("French", "Student Ann", "Scores", ""), "95,80,0,0");
    EXPECT_FALSE(store.WriteKeptProfile("French", "Student Ann", "Scores", "1,0,0,0", later.addMSecs(-1)));
    // A kept removal of the section takes only what is older than it.
    EXPECT_TRUE(store.WriteKeptProfile("French", "Student Ann", "", "", later.addMSecs(-1)));
    EXPECT_EQ(store.ReadProfile("French", "Student Ann", "LastUsed", "gone"), "gone");
    EXPECT_EQ(store.ReadProfile("French", "Student Ann", "Scores", "gone"), "95,80,0,0");
}

INSTANTIATE_TEST_SUITE_P(Databases, Records, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ClassroomRecords, AnOlderSQLiteFileIsMigratedWithItsRecords) {
    TempFolder dir;
    const QString file = QString::fromStdString(dir.File("old.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* sql :
             {"CREATE TABLE schema_version (version INTEGER NOT NULL)", "INSERT INTO schema_version VALUES (1)",
              "CREATE TABLE profile (target TEXT NOT NULL, section TEXT NOT NULL, key TEXT NOT NULL, "
              "value TEXT NOT NULL, PRIMARY KEY (target, section, key))",
              "CREATE TABLE session (id INTEGER PRIMARY KEY, learner TEXT NOT NULL, target TEXT NOT NULL, "
              "computer TEXT NOT NULL, pid INTEGER NOT NULL, started TEXT NOT NULL, ended TEXT, closed_by_timeout INTEGER)",
              "CREATE TABLE activity (id INTEGER PRIMARY KEY, session_id INTEGER NOT NULL REFERENCES session(id), "
              "code INTEGER NOT NULL, started TEXT, ended TEXT, score INTEGER)",
              "CREATE TABLE score (session_id INTEGER PRIMARY KEY REFERENCES session(id), total INTEGER NOT NULL, "
              "award_level INTEGER NOT NULL, updated TEXT NOT NULL)",
              "INSERT INTO profile VALUES ('French', 'Student Ann', 'Scores', '1,2')",
              "INSERT INTO session VALUES (1, 'Ann', 'French', 'pc1', 5, '2026-01-05T09:00:00Z', "
              "'2026-01-05T09:30:00Z', 0)"})
            ASSERT_TRUE(q.exec(sql)) << sql;
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
    TClassroomStore store(file);
    EXPECT_EQ(store.SchemaVersion(), TClassroomStore::LatestSchemaVersion());
    EXPECT_EQ(store.ReadProfile("French", "Student Ann", "Scores", ""), "1,2");
    const std::vector<TSessionView> closed = store.Sessions(StoreTime(), 5);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].Learner, "Ann");
    EXPECT_EQ(closed[0].Ended, "2026-01-05T09:30:00Z");
    EXPECT_GT(store.StartSession("Bo", "French", "pc1", 6), 1);
}

TEST(ClassroomRecords, TheDatabaseOptionReadsAddressesConnectionStringsAndFiles) {
    TDatabaseAddress url = ParseDatabase("postgresql://teacher:s%40cret@db.school:5433/class?sslmode=require");
    EXPECT_EQ(url.Driver, "QPSQL");
    EXPECT_EQ(url.Host, "db.school");
    EXPECT_EQ(url.Port, 5433);
    EXPECT_EQ(url.User, "teacher");
    EXPECT_EQ(url.Password, "s@cret");
    EXPECT_EQ(url.Name, "class");
    EXPECT_EQ(url.Options, "sslmode=require;connect_timeout=5");
    EXPECT_EQ(Describe(url), "PostgreSQL teacher@db.school:5433/class") << "no password shown";

    TDatabaseAddress pairs = ParseDatabase("host=10.0.0.2 dbname=class user=t password=p connect_timeout=2");
    EXPECT_EQ(pairs.Driver, "QPSQL");
    EXPECT_EQ(pairs.Host, "10.0.0.2");
    EXPECT_EQ(pairs.Port, -1);
    EXPECT_EQ(pairs.Name, "class");
    EXPECT_EQ(pairs.Password, "p");
    EXPECT_EQ(pairs.Options, "connect_timeout=2");
    EXPECT_THROW(ParseDatabase("host=a =b"), std::invalid_argument);

    TDatabaseAddress file = ParseDatabase("/home/t/class=1.sqlite");
    EXPECT_EQ(file.Driver, "QSQLITE");
    EXPECT_EQ(file.Name, "/home/t/class=1.sqlite");

    // A server that is not there is a clear failure, not a hang.
    TDatabaseAddress none = ParseDatabase("postgresql://nobody@127.0.0.1:1/none");
    try {
        TClassroomStore store(none);
        ADD_FAILURE() << "opened a database on port 1";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Couldn't open PostgreSQL nobody@127.0.0.1:1/none"), std::string::npos)
            << e.what();
    }
}

} // namespace
