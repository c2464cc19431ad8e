// What the classroom manager refuses: calls on the session bus that reach
// past the caller's own session, a second manager under a computer's name,
// secrets where others can read them, names with control characters, and
// on PostgreSQL what only the teacher's login may do.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "../TestSupport.h"
#include "../learners/ManagerPeer.h"
#include "ManagerProcess.h"
#include "TempPostgres.h"
#include "classroom/ClassroomStore.h"
#include "learners/ClassroomBus.h"
#include "learners/HubrellControlCOM.h"

using namespace classroom;
using namespace tavtest;
using namespace tav::classroombus;

namespace {

bool ManagerOn(QDBusConnection& bus) {
    return bus.interface()->isServiceRegistered(QLatin1String(kManagerService)).value();
}

// One call to the manager as any process on the bus could make it.
QDBusMessage CallManager(QDBusConnection& bus, const QString& method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kManagerService), QLatin1String(kManagerPath),
                                                       QLatin1String(kManagerInterface), method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

bool Refused(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ErrorMessage; }

// The manager run to its end: exit code and everything it printed.
struct Finished {
    int Code = -1;
    QByteArray Output;
};
Finished RunToEnd(QProcess& p) {
    Finished f;
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(3000);
    }
    f.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    f.Output = p.readAllStandardOutput() + p.readAllStandardError();
    return f;
}

QProcessEnvironment OnPrivateBus() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", PrivateBusAddress());
    return env;
}

class ManagerGuards : public ::testing::Test {
protected:
    TempFolder dir, data;
    QString database = QString::fromStdString(dir.File("classroom.sqlite"));
    QDBusConnection bus = ConnectToPrivateBus(QStringLiteral("program"));
    void SetUp() override { ASSERT_TRUE(bus.isConnected()); }
    tav::THubrellHooks Hooks() {
        tav::THubrellHooks hooks;
        const std::string pending = data.File("pending.json");
        hooks.PendingFile = [pending] { return pending; };
        return hooks;
    }
};

TEST_F(ManagerGuards, ACallerReachesOnlyItsOwnLearnerTargetAndScores) {
    {
        TClassroomStore store(database, "assign");
        store.Assign("pc1", {"", "French", "Bea"});
    }
    ManagerProcess manager(database, {"--no-page", "--computer", "pc1", "--target", "French", "--learner", "Cy"});
    ASSERT_TRUE(WaitUntil([&] { return ManagerOn(bus); }, 10000));

    // A caller that never connected (as dbus-send is) uses nothing up and writes nothing.
    QDBusConnection stranger = ConnectToPrivateBus(QStringLiteral("stranger"));
    EXPECT_TRUE(Refused(CallManager(stranger, "GetStudentInfo")));
    EXPECT_TRUE(Refused(CallManager(stranger, "WriteRemoteProfileString", {"Student Bea", "Scores", "0,0,0,0"})));
    EXPECT_TRUE(Refused(CallManager(stranger, "SendScore", {400, 3})));
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));

    tav::THubrellControlWindow bea(bus, Hooks());
    ASSERT_TRUE(bea.Connect());
    EXPECT_EQ(bea.GetStudentInfo().LearnerName, "Bea") << "the teacher's assignment was still there";
    bea.WriteRemoteProfileString("Student Bea", "Scores", "80,70,0,0");

    // Another program, signed in as Cy, on the same bus.
    QDBusConnection other = ConnectToPrivateBus(QStringLiteral("other program"));
    ASSERT_FALSE(Refused(CallManager(other, "Connect")));
    const QDBusMessage info = CallManager(other, "GetStudentInfo");
    ASSERT_FALSE(Refused(info));
    EXPECT_EQ(info.arguments().value(3).toString(), "Cy");
    for (const QDBusMessage& reply :
         {CallManager(other, "WriteRemoteProfileString", {"Student Bea", "Scores", "0,0,0,0"}),
          CallManager(other, "WriteRemoteProfileString", {"student bea", "", ""}),
          CallManager(other, "GetRemoteProfileString", {"Student Bea", "Scores", ""}),
          CallManager(other, "WriteRemoteProfileString", {"Defaults", "Students", "Cy"}),
          CallManager(other, "TellTarget", {"German"}),
          CallManager(other, "SendScore", {400, 1}),
          CallManager(other, "SendScore", {401, 3}),
          CallManager(other, "SendStartActivity", {5}),
          CallManager(other, "SendEndActivity", {472, 101}),
          CallManager(other, "WriteKeptProfileString", {"Student Bea", "Scores", "1,1,1,1", "2099-01-01T00:00:00.000Z"})}) {
        EXPECT_TRUE(Refused(reply)) << reply.arguments().value(0).toString().toStdString();
        EXPECT_EQ(reply.errorName(), kRefusedError) << reply.errorMessage().toStdString();
    }
    // Its own section, the defaults its program needs and sound reports go through.
    EXPECT_FALSE(Refused(CallManager(other, "WriteRemoteProfileString", {"Student Cy", "Scores", "10,0,0,0"})));
    EXPECT_FALSE(Refused(CallManager(other, "WriteRemoteProfileString", {"Defaults", "Language", "3"})));
    EXPECT_FALSE(Refused(CallManager(other, "SendEndActivity", {421, 750})));
    EXPECT_FALSE(Refused(CallManager(other, "SendScore", {380, 3})));
    QDBusConnection::disconnectFromBus(QStringLiteral("other program"));

    EXPECT_EQ(bea.GetRemoteProfileString("Student Bea", "Scores", ""), "80,70,0,0");
    bea.Disconnect(false);
    TClassroomStore store(database, "check");
    EXPECT_EQ(store.ReadProfile("French", "Student Bea", "Scores", ""), "80,70,0,0");
    EXPECT_EQ(store.ReadProfile("French", "Student Cy", "Scores", ""), "10,0,0,0");
    EXPECT_EQ(store.ReadProfile("German", "Student Cy", "Scores", "none"), "none");
}

TEST_F(ManagerGuards, ASecondManagerUnderTheSameComputerNameIsRefused) {
    // Another desktop: a bus of its own, the same records and the same name.
    QProcess otherBus;
    otherBus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(otherBus.waitForStarted(5000));
    ASSERT_TRUE(otherBus.waitForReadyRead(5000));
    const QString otherAddress = QString::fromUtf8(otherBus.readLine()).trimmed();

    ManagerProcess first(database, {"--no-page", "--computer", "pc1"});
    ASSERT_TRUE(WaitUntil([&] { return ManagerOn(bus); }, 10000));
    ManagerProcess second(database, {"--no-page", "--computer", "pc1"}, otherAddress);
    second.process.setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(second.process.waitForFinished(15000)) << "the second manager took the name";
    EXPECT_EQ(second.process.exitCode(), 1);
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // Under a name of its own it runs beside the first.
    ManagerProcess third(database, {"--no-page", "--computer", "pc2"}, otherAddress);
    EXPECT_FALSE(third.process.waitForFinished(2000));
    // The same desktop's manager restarted carries on under its name.
    first.Kill();
    ASSERT_TRUE(WaitUntil([&] { return !ManagerOn(bus); }, 10000));
    ManagerProcess again(database, {"--no-page", "--computer", "pc1"});
    ASSERT_TRUE(WaitUntil([&] { return ManagerOn(bus); }, 10000));
    otherBus.kill();
    otherBus.waitForFinished(3000);
}

TEST(ManagerOptions, LearnersOfAnyScriptAreTakenAndCarriedUnchanged) {
    for (const char* name : {"Zoë Œuvre-€", "Иван", "李小龍", "नमिता", "می\u200Cخواهم"})
        EXPECT_EQ(LearnerNameProblem(QString::fromUtf8(name)), "") << name;
    EXPECT_NE(LearnerNameProblem(QString::fromUtf8("Ann\tB")), "");
    EXPECT_NE(LearnerNameProblem(QString::fromUtf8("Ann\u2028B")), "");
    EXPECT_NE(LearnerNameProblem(QString::fromUtf8("Ann\u202Eevil")), "") << "a direction override hides what it says";
    EXPECT_NE(LearnerNameProblem(QStringLiteral(" ")), "");

    // The teacher's assignment, --learner and start-learner: each reaches the
    // program's link as the same Unicode text, and the learner's section with it.
    TempFolder dir;
    const QString assigned = QString::fromStdString(dir.File("c.sqlite"));
    {
        TClassroomStore store(assigned);
        store.Assign("pc1", {"", "", QString::fromUtf8("Петр")});
        ASSERT_EQ(store.Assignments().size(), 1u);
    }
    const struct {
        QString Database;
        QStringList Options;
        const char* Learner;
    } runs[] = {{assigned, {"--no-page", "--computer", "pc1"}, "Петр"},
                {QString::fromStdString(dir.File("d.sqlite")), {"--no-page", "--learner", QString::fromUtf8("Иван")}, "Иван"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Learner);
        ManagerProcess manager(run.Database, run.Options);
        QDBusConnection bus = ConnectToPrivateBus(QStringLiteral("names"));
        ASSERT_TRUE(WaitUntil([&] { return ManagerOn(bus); }, 10000));
        {
            tav::THubrellControlWindow link(bus, {});
            ASSERT_TRUE(link.Connect());
            EXPECT_EQ(link.GetStudentInfo().LearnerName, run.Learner);
            const std::string section = std::string("Student ") + run.Learner;
            link.WriteRemoteProfileString(section, "Scores", "80,0,0,0");
            EXPECT_EQ(link.GetRemoteProfileString(section, "Scores", ""), "80,0,0,0");
            EXPECT_FALSE(link.Offline());
            link.Disconnect(false);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("names"));
    }

    // start-learner: a copy of the manager starts the stand-in for the
    // program beside it, for the learner as named.
    const QString bin = QString::fromStdString(dir.File("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::copy(TAVOLIN_CLASSROOM, bin + "/tavolin-classroom"));
    QFile standIn(bin + "/tavolin");
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\nexit 0\n");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess manager;
    manager.setProcessEnvironment(OnPrivateBus());
    manager.start(bin + "/tavolin-classroom",
                  {"--no-page", "--database", QString::fromStdString(dir.File("e.sqlite"))});
    QDBusConnection bus = ConnectToPrivateBus(QStringLiteral("names"));
    ASSERT_TRUE(WaitUntil([&] { return ManagerOn(bus); }, 10000));
    QProcess command;
    command.setProcessEnvironment(OnPrivateBus());
    command.start(TAVOLIN_CLASSROOM, {"start-learner", QString::fromUtf8("Иван")});
    const Finished c = RunToEnd(command);
    EXPECT_EQ(c.Code, 0) << c.Output.toStdString();
    QByteArray said;
    EXPECT_TRUE(WaitUntil([&] {
        said += manager.readAllStandardOutput();
        return said.contains("for Иван");
    }, 10000)) << said.toStdString();
    manager.terminate();
    if (!manager.waitForFinished(5000)) manager.kill();
    QDBusConnection::disconnectFromBus(QStringLiteral("names"));
}

TEST(ManagerOptions, TheDatabaseOptionSaysWhatItUnderstoodAndNeverShowsAPassword) {
    EXPECT_EQ(ParseDatabase("sqlite:db.school").Driver, "QSQLITE");
    EXPECT_EQ(ParseDatabase("sqlite:db.school").Name, "db.school");
    EXPECT_EQ(ParseDatabase("./db.school").Driver, "QSQLITE");
    EXPECT_EQ(ParseDatabase("classroom.sqlite").Driver, "QSQLITE");
    const TDatabaseAddress socket = ParseDatabase("host=/run/postgresql dbname=class user=t");
    EXPECT_EQ(socket.Driver, "QPSQL");
    EXPECT_EQ(socket.Host, "/run/postgresql");
    EXPECT_EQ(ParseDatabase("service=school").Driver, "QPSQL");
    for (const char* text : {"db.school", "school-server", "host:5432"}) {
        try {
            ParseDatabase(text);
            ADD_FAILURE() << text << " became an SQLite file";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("sqlite:"), std::string::npos) << e.what();
        }
    }
    for (const char* text : {"postgresql://teacher:s3cr3t@db school/class", "postgresql://teacher:s3cr3t@db:port/x",
                             "postgresql://teacher:s3 cr3t@db/class",
                             "host=db password=s3cr3t =x", "host=db password=s3cr3t dbnam=x"}) {
        try {
            ParseDatabase(text);
            ADD_FAILURE() << "read " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).find("s3"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("cr3t"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(RedactSecrets("x password='a b' postgresql://u:p%40ss@h/d", "p@ss").toStdString(),
              "x password=*** postgresql://u:***@h/d");

    // On the command line a password is refused, and not repeated.
    TempFolder dir;
    for (const QString& where : {QStringLiteral("postgresql://teacher:s3cr3t@127.0.0.1:1/class"),
                                 QStringLiteral("host=127.0.0.1 port=1 password=s3cr3t dbname=class")}) {
        QProcess manager;
        manager.setProcessEnvironment(OnPrivateBus());
        manager.start(TAVOLIN_CLASSROOM, {"--no-page", "--database", where});
        const Finished f = RunToEnd(manager);
        EXPECT_EQ(f.Code, 2);
        EXPECT_FALSE(f.Output.contains("s3cr3t")) << f.Output.toStdString();
        EXPECT_TRUE(f.Output.contains("--database-password-file")) << f.Output.toStdString();
    }
    // A password file others can read is refused too.
    const std::string loose = dir.File("loose");
    WriteFile(loose, "s3cr3t\n");
    QFile::setPermissions(QString::fromStdString(loose), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QProcess manager;
    manager.setProcessEnvironment(OnPrivateBus());
    manager.start(TAVOLIN_CLASSROOM, {"--no-page", "--database", "postgresql://teacher@127.0.0.1:1/class",
                                      "--database-password-file", QString::fromStdString(loose)});
    const Finished f = RunToEnd(manager);
    EXPECT_EQ(f.Code, 2);
    EXPECT_TRUE(f.Output.contains("chmod 600")) << f.Output.toStdString();
    EXPECT_FALSE(f.Output.contains("s3cr3t"));
}

// A school's server: the tables and roles made by init-db, a teacher's login
// and two computers' logins, each with a password.
class SchoolServer : public ::testing::Test {
protected:
    TempPostgres* cluster = nullptr;
    TDatabaseAddress admin;
    QString suffix;
    TempFolder dir;
    void SetUp() override {
        cluster = TempPostgres::Shared();
        if (!cluster) GTEST_SKIP() << "PostgreSQL tests skipped: " << TempPostgres::Reason().toStdString();
        admin = cluster->NewDatabase();
        suffix = admin.Name.section('_', 1);
        QProcess init;
        init.start(TAVOLIN_CLASSROOM, {"init-db", "--database", Url(admin.User, {})});
        const Finished f = RunToEnd(init);
        ASSERT_EQ(f.Code, 0) << f.Output.toStdString();
        for (const auto& [login, role] : {std::pair{Login("teach"), kTeacherRole}, {Login("pc1"), kComputerRole},
                                          {Login("pc2"), kComputerRole}}) {
            QString error;
            ASSERT_TRUE(cluster->Admin("postgres",
                                       "CREATE ROLE " + login + " LOGIN PASSWORD 'pw-" + login + "' IN ROLE " + role,
                                       error))
                << error.toStdString();
        }
    }
    QString Login(const QString& who) const { return who + "_" + suffix; }
    QString Url(const QString& user, const QString& password) const {
        return QStringLiteral("postgresql://%1%2@127.0.0.1:%3/%4")
            .arg(user, password.isEmpty() ? QString() : ":" + password)
            .arg(cluster->Port())
            .arg(admin.Name);
    }
    TDatabaseAddress As(const QString& login) const {
        TDatabaseAddress a = ParseDatabase(Url(login, {}));
        a.Password = "pw-" + login;
        return a;
    }
};

TEST_F(SchoolServer, AComputersLoginRecordsOnlyItsOwnSessionsAndCannotAssignOrShutDown) {
    const QString pc1 = Login("pc1"), pc2 = Login("pc2");
    TClassroomStore teacher(As(Login("teach")), "teacher");
    TClassroomStore one(As(pc1), "pc1");
    TClassroomStore two(As(pc2), "pc2");
    EXPECT_EQ(one.ComputerLogin(), pc1);
    EXPECT_EQ(teacher.ComputerLogin(), "");

    const qint64 ann = one.StartSession("Ann", "French", pc1, 11);
    one.StartActivity(ann, 472);
    one.EndActivity(ann, 472, 80);
    one.SetScore(ann, 80, 0);
    one.WriteProfile("French", "Student Ann", "Scores", "80,0,0,0");
    one.WriteProfile("French", "Defaults", "Language", "2");
    const qint64 bo = two.StartSession("Bo", "French", pc2, 12);
    two.WriteProfile("French", "Student Bo", "Scores", "55,0,0,0");

    // Not under another computer's name, not into another computer's learner or session.
    EXPECT_THROW(one.StartSession("Bo", "French", pc2, 13), std::runtime_error);
    EXPECT_THROW(one.WriteProfile("French", "Student Bo", "Scores", "0,0,0,0"), std::runtime_error);
    EXPECT_THROW(one.EndActivity(bo, 472, 0), std::runtime_error);
    EXPECT_EQ(one.ReadProfile("French", "Student Bo", "Scores", "hidden"), "hidden");
    std::vector<TSessionView> seen = one.Sessions(StoreTime(60), 5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Learner, "Ann");
    // The teacher's alone: assigning, asking for a shut-down.
    EXPECT_THROW(one.Assign(pc2, {"", "French", "Cy"}), std::runtime_error);
    EXPECT_THROW(one.RequestShutDown(bo), std::runtime_error);
    EXPECT_THROW(one.RequestShutDown(ann), std::runtime_error);

    teacher.Assign(pc2, {"", "French", "Cy"});
    teacher.RequestShutDown(bo);
    EXPECT_FALSE(one.TakeAssignment(pc2)) << "another computer's assignment";
    EXPECT_TRUE(one.TakeShutDownRequests(pc2).empty());
    EXPECT_EQ(teacher.Assignments().size(), 1u);
    EXPECT_EQ(two.TakeShutDownRequests(pc2), std::vector<qint64>{bo});
    ASSERT_TRUE(two.TakeAssignment(pc2));
    seen = teacher.Sessions(StoreTime(60), 5);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(teacher.ReadProfile("French", "Student Ann", "Scores", ""), "80,0,0,0");
    // Once Ann's session has ended her profile is out of that computer's reach too.
    one.EndSession(ann, false);
    EXPECT_EQ(one.ReadProfile("French", "Student Ann", "Scores", "hidden"), "hidden");
}

TEST_F(SchoolServer, TheManagerTakesItsPasswordFromAFileAndNeverShowsIt) {
    const QString login = Login("pc1");
    const std::string file = dir.File("password");
    WriteFile(file, ("pw-" + login + "\n").toStdString());
    QFile::setPermissions(QString::fromStdString(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        ManagerProcess manager(Url(login, {}), {"--no-page", "--database-password-file", QString::fromStdString(file)});
        QDBusConnection bus = ConnectToPrivateBus(QStringLiteral("secret"));
        ASSERT_TRUE(manager.process.waitForStarted(5000));
        ASSERT_TRUE(WaitUntil([&] { return ManagerOn(bus) || manager.process.state() != QProcess::Running; }, 10000));
        ASSERT_TRUE(ManagerOn(bus)) << manager.Output().toStdString();
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(manager.process.processId()));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        EXPECT_FALSE(cmdline.readAll().contains("pw-")) << "the password is in the process list";
        // The computer's login names the computer.
        tav::THubrellControlWindow link(bus, {});
        ASSERT_TRUE(link.Connect());
        link.Disconnect(false);
        TClassroomStore check(As(Login("teach")), "check");
        const std::vector<TSessionView> sessions = check.Sessions(StoreTime(60), 1);
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].Computer, login);
        EXPECT_FALSE(manager.Output().contains("pw-"));
        QDBusConnection::disconnectFromBus(QStringLiteral("secret"));
    }
    // A wrong password: refused by the server, and neither password is shown.
    WriteFile(file, "wrong-s3cr3t\n");
    QProcess manager;
    manager.setProcessEnvironment(OnPrivateBus());
    manager.start(TAVOLIN_CLASSROOM,
                  {"--no-page", "--database", Url(login, {}), "--database-password-file", QString::fromStdString(file)});
    const Finished f = RunToEnd(manager);
    EXPECT_EQ(f.Code, 1);
    EXPECT_TRUE(f.Output.contains("Couldn't open")) << f.Output.toStdString();
    EXPECT_FALSE(f.Output.contains("s3cr3t")) << f.Output.toStdString();
    EXPECT_FALSE(f.Output.contains("pw-"));
    // PGPASSWORD does as well, and a --computer other than the login is refused.
    QProcess named;
    QProcessEnvironment env = OnPrivateBus();
    env.insert("PGPASSWORD", "pw-" + login);
    named.setProcessEnvironment(env);
    named.start(TAVOLIN_CLASSROOM, {"--no-page", "--database", Url(login, {}), "--computer", "elsewhere"});
    const Finished g = RunToEnd(named);
    EXPECT_EQ(g.Code, 1);
    EXPECT_TRUE(g.Output.contains("database login is")) << g.Output.toStdString();
}

} // namespace
