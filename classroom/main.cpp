// tavolin-classroom: the classroom manager for the programs of one desktop
// session.
//   tavolin-classroom [--database FILE|postgresql://...] [--teacher-page [--listen ADDRESS:PORT]
//                     [--password-file FILE]] [--computer NAME] [--content ROOT] [--target NAME] [--learner NAME]
//       runs the manager, and on the teacher's computer the teacher's page
//       (the learner defaults to the user's login name);
//   tavolin-classroom start-learner NAME [TARGET]
//       asks the running manager to start the program in remote mode for NAME;
//   tavolin-classroom shut-down NAME
//       asks the running manager to close every program of NAME.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <exception>
#include <memory>

#include "classroom/ClassroomService.h"
#include "classroom/ClassroomStore.h"
#include "classroom/TeacherPage.h"
#include "learners/ClassroomBus.h"
#include "Version.h"

using namespace classroom;
using namespace tav::classroombus;

namespace {

QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

// A teacher's command sent to the running manager.
int AskManager(const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kManagerService), QLatin1String(kManagerPath),
                                                       QLatin1String(kManagerInterface), method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        Err() << "tavolin-classroom: " << (reply.errorName() == "org.freedesktop.DBus.Error.ServiceUnknown"
                                              ? QStringLiteral("no classroom manager is running on this desktop")
                                              : reply.errorMessage())
              << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << reply.arguments().value(0).toString() << Qt::endl;
    return 0;
}

QString DefaultDatabase() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Zandrel/Tavolin");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/classroom.sqlite");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavolin-classroom"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3 (build %4)")
                                                .arg(TAVOLIN_VERSION_MAJOR)
                                                .arg(TAVOLIN_VERSION_MINOR)
                                                .arg(TAVOLIN_VERSION_RELEASE)
                                                .arg(TAVOLIN_VERSION_BUILD));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The classroom manager for Tavolin"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("The records: an SQLite file, or a PostgreSQL server as postgresql://user:password@host/db "
                       "or \"host=... dbname=... user=...\"."),
        QStringLiteral("where"), DefaultDatabase());
    const QCommandLineOption teacherPage(QStringLiteral("teacher-page"),
                                         QStringLiteral("Serve the teacher's page (on the teacher's computer only)."));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Where the teacher's page listens (default 127.0.0.1:8470; "
                                                   "port 0: any free port)."),
                                    QStringLiteral("address:port"), QStringLiteral("127.0.0.1:8470"));
    const QCommandLineOption passwordFile(
        QStringLiteral("password-file"),
        QStringLiteral("A file whose first line is the password other computers give for the teacher's page "
                       "(or set TAVOLIN_PAGE_PASSWORD)."),
        QStringLiteral("file"));
    // Refused: other users of the computer see the command line.
    QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Not taken: use --password-file."),
                                QStringLiteral("word"));
    password.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption noPage(QStringLiteral("no-page"), QStringLiteral("No teacher's page (the default)."));
    const QCommandLineOption computer(QStringLiteral("computer"),
                                      QStringLiteral("This computer's name in the records (default: the host name)."),
                                      QStringLiteral("name"));
    const QCommandLineOption content(QStringLiteral("content"), QStringLiteral("The content root for the programs."),
                                     QStringLiteral("folder"));
    const QCommandLineOption target(QStringLiteral("target"), QStringLiteral("The target folder name."),
                                    QStringLiteral("name"));
    const QCommandLineOption learner(QStringLiteral("learner"), QStringLiteral("The learner's name."),
                                     QStringLiteral("name"), qEnvironmentVariable("USER", QStringLiteral("Learner")));
    parser.addOptions({database, teacherPage, listen, passwordFile, password, noPage, computer, content, target, learner});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("start-learner NAME [TARGET] | shut-down NAME"));
    parser.process(app);

    const QStringList words = parser.positionalArguments();
    if (!words.isEmpty()) {
        if (words[0] == QLatin1String("start-learner") && words.size() >= 2)
            return AskManager(QStringLiteral("StartLearner"), {words[1], words.value(2)});
        if (words[0] == QLatin1String("shut-down") && words.size() == 2)
            return AskManager(QStringLiteral("ShutDownLearner"), {words[1]});
        parser.showHelp(2);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Err() << "tavolin-classroom: the desktop session bus is not available" << Qt::endl;
        return 1;
    }
    // The page's password: never from the command line, never printed; the
    // programs this manager starts do not inherit it.
    QString pagePassword = qEnvironmentVariable("TAVOLIN_PAGE_PASSWORD");
    qunsetenv("TAVOLIN_PAGE_PASSWORD");
    if (parser.isSet(password)) {
        Err() << "tavolin-classroom: --password is not taken (every user of this computer can read a command "
                 "line): put the password in a file for --password-file, or in TAVOLIN_PAGE_PASSWORD"
              << Qt::endl;
        return 2;
    }
    if (parser.isSet(passwordFile)) {
        QString problem;
        pagePassword = ReadPagePasswordFile(parser.value(passwordFile), problem);
        if (pagePassword.isEmpty()) {
            Err() << "tavolin-classroom: " << problem << Qt::endl;
            return 2;
        }
    }
    if (parser.isSet(teacherPage) && parser.isSet(noPage)) {
        Err() << "tavolin-classroom: --teacher-page and --no-page cannot go together" << Qt::endl;
        return 2;
    }
    QHostAddress address;
    quint16 port = 0;
    const bool page = parser.isSet(teacherPage);
    if (!page && parser.isSet(listen) && !parser.isSet(noPage))
        Err() << "tavolin-classroom: no teacher's page without --teacher-page (only the teacher's computer serves it)"
              << Qt::endl;
    if (page && !ParseListenAddress(parser.value(listen), address, port)) {
        Err() << "tavolin-classroom: --listen wants ADDRESS:PORT, such as 127.0.0.1:8470" << Qt::endl;
        return 2;
    }
    // Anyone on the network could shut the learners' programs down.
    if (page && !address.isLoopback() && pagePassword.isEmpty()) {
        Err() << "tavolin-classroom: a page other computers can reach needs a password (--password-file FILE, "
                 "or TAVOLIN_PAGE_PASSWORD)"
              << Qt::endl;
        return 2;
    }
    try {
        TDatabaseAddress records = ParseDatabase(parser.value(database));
        if (records.Driver == QLatin1String("QSQLITE")) records.Name = QFileInfo(records.Name).absoluteFilePath();
        TClassroomStore store(records);
        TAssignment fallback{parser.value(content), parser.value(target), parser.value(learner)};
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tavolin");
        TClassroomService service(store, bus, fallback, program, parser.value(computer));
        std::unique_ptr<TTeacherPage> teacher;
        QString pageAddress, pageError;
        if (page) {
            const QString secret = LoadOrMakeSecret(DefaultSecretFile(), pageError);
            if (!secret.isEmpty()) {
                teacher = std::make_unique<TTeacherPage>(store, service, secret, pagePassword);
                pageAddress = teacher->Listen(address, port, pageError);
                service.SetPageAddress(pageAddress);
            }
        }
        if (!service.Start()) {
            Err() << "tavolin-classroom: another classroom manager is already running on this desktop" << Qt::endl;
            return 1;
        }
        QTextStream out(stdout);
        out << "tavolin-classroom: serving " << kManagerService << " for " << service.Computer() << ", records in "
            << Describe(records) << Qt::endl;
        if (!pageAddress.isEmpty()) {
            out << "tavolin-classroom: teacher's page at " << pageAddress << Qt::endl;
            // The key is in the teacher's configuration folder; this address carries it once.
            out << "tavolin-classroom: open it on this computer with " << teacher->OpeningAddress() << Qt::endl;
        } else if (page) Err() << "tavolin-classroom: no teacher's page: " << pageError << Qt::endl;
        return app.exec();
    } catch (const std::exception& e) {
        Err() << "tavolin-classroom: " << e.what() << Qt::endl;
        return 1;
    }
}
