#pragma once
// The classroom manager's records through Qt SQL, in an SQLite file or on a
// PostgreSQL server that every classroom computer's manager shares: learner
// profiles per target, every session of a program, every activity with its
// score, the last total and award level, the teacher's assignments and
// shut-down requests. Each write is one transaction, so what the manager
// confirmed to a program survives the manager being killed.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace classroom {

// Where the records live, as the --database option names it.
struct TDatabaseAddress {
    QString Driver = QStringLiteral("QSQLITE"); // or QPSQL
    QString Name;                               // the SQLite file, or the database on the server
    QString Host, User, Password;
    int Port = -1;
    QString Options; // the driver's connect options, "key=value;key=value"
};

// Reads "postgresql://user:pass@host:port/db?option=value", a key=value
// connection string of the server's own keywords ("host=... dbname=...
// user=..."), "sqlite:FILE", or an SQLite file named with a folder (a "/") or
// ending in .sqlite, .sqlite3 or .db. Anything else (such as a bare host name)
// throws std::invalid_argument saying what was understood; no message ever
// holds the password.
TDatabaseAddress ParseDatabase(const QString& text);
// The database for people to read: the file, or user@host:port/db without the password.
QString Describe(const TDatabaseAddress& address);
// The text with every password it holds masked: the one given, a
// "password=..." pair and the password of a postgresql:// address.
QString RedactSecrets(QString text, const QString& password = QString());

// Names of any script; refused are blank names and names holding a control,
// invisible format (bidirectional overrides and the like), private-use,
// unassigned or broken character. Empty when the name can be kept, else the reason.
QString LearnerNameProblem(const QString& name);

// Which learner and content a program is given.
struct TAssignment {
    QString ContentRoot, Target, Learner;
};

struct TSessionSummary {
    QString Learner, Target;
    int Activities = 0;
    int LastScore = -1;
    int Total = 0, AwardLevel = 0;
};

// A program signed in (or lately signed out), as the teacher's page shows it.
// Scores are the learner's for that target, across sessions.
struct TSessionView {
    qint64 Session = 0, Pid = 0;
    QString Computer, Learner, Target, Started, Ended;
    int CurrentActivity = 0; // 0: none open
    int LastScore = -1;      // -1: no activity ended yet
    int Total = 0, AwardLevel = 0;
};

class TClassroomStore {
public:
    // Opens (creating when needed) the database and brings its schema up to date.
    // Throws std::runtime_error with the driver's text when it cannot.
    explicit TClassroomStore(const TDatabaseAddress& address, const QString& connectionName = QStringLiteral("classroom"));
    explicit TClassroomStore(const QString& sqliteFile, const QString& connectionName = QStringLiteral("classroom"));
    ~TClassroomStore();
    TClassroomStore(const TClassroomStore&) = delete;
    TClassroomStore& operator=(const TClassroomStore&) = delete;

    // After a failed write: a server connection that broke is opened again
    // (the server may be back); false when it is still not reachable.
    bool Recover();

    int SchemaVersion() const;
    static int LatestSchemaVersion();

    QString ReadProfile(const QString& target, const QString& section, const QString& key,
                        const QString& defaultValue) const;
    // An empty key and value removes the whole section.
    void WriteProfile(const QString& target, const QString& section, const QString& key, const QString& value);
    // A write a program kept while the manager was away, made at `writtenAt`
    // (ISO 8601, UTC): stored only when the value there is older (or
    // absent). False when a newer value was kept instead.
    bool WriteKeptProfile(const QString& target, const QString& section, const QString& key, const QString& value,
                          const QDateTime& writtenAt);

    // A program signing in: returns the new session's id.
    qint64 StartSession(const QString& learner, const QString& target, const QString& computer, qint64 pid);
    void EndSession(qint64 session, bool closedByTimeout);
    // The learner and target of a session, decided after it began.
    void SetSessionWho(qint64 session, const QString& learner, const QString& target);
    // The learner and target of the latest session this process had on this
    // computer that did not say goodbye (its manager went away).
    std::optional<TAssignment> EarlierSession(const QString& computer, qint64 pid) const;
    void StartActivity(qint64 session, int code);
    // Closes the session's open activity of that code (or records one that
    // was never seen starting).
    void EndActivity(qint64 session, int code, int score);
    void SetScore(qint64 session, int total, int awardLevel);
    TSessionSummary Summary(qint64 session) const;

    // The manager of `computer` is alive and still serves these sessions.
    // With an `instance`, the computer's row is refreshed only while it is
    // that manager's.
    void Touch(const QString& computer, const QString& page, const std::vector<qint64>& sessions,
               const QString& instance = QString());
    // A manager starting takes the name of its computer: `instance` tells
    // apart managers of different desktops that were given the same name.
    // Returns empty, or why the name is another live manager's.
    QString ClaimComputer(const QString& computer, const QString& instance, const QString& page);
    // On PostgreSQL under a computer's own login (a member of the computer
    // role): that login, which is the computer's name in the records. Else empty.
    QString ComputerLogin() const;
    // A manager starting: the sessions an earlier manager of this computer
    // left open. Those whose program is gone end when they were last seen.
    std::vector<TSessionView> LeftoverSessions(const QString& computer) const;
    void CloseLeftoverSession(qint64 session);
    // Open sessions seen since `since` (ISO time, UTC), then the `closed` most
    // recently ended ones.
    std::vector<TSessionView> Sessions(const QString& since, int closed) const;
    // The computers whose manager was seen since `since`.
    QStringList Computers(const QString& since) const;

    // The teacher names the learner and content for the next program that
    // signs in on a computer; an empty learner withdraws it.
    void Assign(const QString& computer, const TAssignment& assignment);
    std::optional<TAssignment> TakeAssignment(const QString& computer);
    std::vector<std::pair<QString, TAssignment>> Assignments() const;

    // The teacher asks a session's program to shut down; that computer's
    // manager takes the request and passes it on.
    void RequestShutDown(qint64 session);
    std::vector<qint64> TakeShutDownRequests(const QString& computer);

    // PostgreSQL only, run by the database's administrator: the tables, then
    // the teacher role (every record) and the computer role (only what the
    // sessions started on that login's own computer need). Roles are made when
    // missing; grants and policies are made again, so running it twice is safe.
    void SetUpRoles();

private:
    void Open(const TDatabaseAddress& address);
    void Migrate();
    bool postgres_ = false;
    QSqlDatabase db_;
    QString name_;
};

// The time now as the records keep it (UTC, ISO 8601), `secondsAgo` back.
QString StoreTime(int secondsAgo = 0);

// A manager not heard of for this long has gone: another may take its computer's name.
inline constexpr int kManagerLiveSeconds = 30;

// The roles `SetUpRoles` makes.
inline constexpr const char* kTeacherRole = "tavolin_teacher";
inline constexpr const char* kComputerRole = "tavolin_computer";

} // namespace classroom
