#include "classroom/ClassroomStore.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>
#include <stdexcept>

namespace classroom {

namespace {

// Numbered migrations: entry i takes the schema from version i to i + 1.
// The same text serves both databases; %ID% and %REF% stand for the
// auto-numbered key and a reference to it, which they spell differently.
const std::vector<std::vector<const char*>> kMigrations = {
    {"CREATE TABLE profile (target TEXT NOT NULL, section TEXT NOT NULL, key TEXT NOT NULL, "
     "value TEXT NOT NULL, PRIMARY KEY (target, section, key))",
     "CREATE TABLE session (id %ID%, learner TEXT NOT NULL, target TEXT NOT NULL, "
     "computer TEXT NOT NULL, pid INTEGER NOT NULL, started TEXT NOT NULL, ended TEXT, closed_by_timeout INTEGER)",
     "CREATE TABLE activity (id %ID%, session_id %REF% NOT NULL REFERENCES session(id), "
     "code INTEGER NOT NULL, started TEXT, ended TEXT, score INTEGER)",
     "CREATE TABLE score (session_id %REF% PRIMARY KEY REFERENCES session(id), total INTEGER NOT NULL, "
     "award_level INTEGER NOT NULL, updated TEXT NOT NULL)"},
    {"ALTER TABLE session ADD COLUMN last_seen TEXT",
     "UPDATE session SET last_seen = COALESCE(ended, started)",
     "CREATE TABLE assignment (computer TEXT PRIMARY KEY, learner TEXT NOT NULL, content_root TEXT NOT NULL, "
     "target TEXT NOT NULL, made TEXT NOT NULL)",
     "CREATE TABLE request (id %ID%, session_id %REF% NOT NULL REFERENCES session(id), kind TEXT NOT NULL, "
     "made TEXT NOT NULL, done TEXT)",
     "CREATE TABLE manager (computer TEXT PRIMARY KEY, last_seen TEXT NOT NULL, page TEXT NOT NULL)",
     "CREATE INDEX activity_session ON activity (session_id)",
     "CREATE INDEX session_open ON session (ended, last_seen)",
     "CREATE INDEX session_learner ON session (learner, target)"},
    // When each profile value was written (kept writes never replace a newer
    // one; what was there before counts as written now), and which manager
    // holds a computer's name.
    {"ALTER TABLE profile ADD COLUMN updated TEXT",
     "UPDATE profile SET updated = '%NOW%'",
     "ALTER TABLE manager ADD COLUMN instance TEXT"},
};

// Profile times keep milliseconds: a kept write and a live one may fall in one second.
QString ProfileTime(const QDateTime& when) { return when.toUTC().toString(Qt::ISODateWithMs); }

QString Dialect(const char* sql, bool postgres) {
    QString s = QString::fromLatin1(sql);
    s.replace(QLatin1String("%ID%"), postgres ? QLatin1String("BIGSERIAL PRIMARY KEY") : QLatin1String("INTEGER PRIMARY KEY"));
    s.replace(QLatin1String("%REF%"), postgres ? QLatin1String("BIGINT") : QLatin1String("INTEGER"));
    s.replace(QLatin1String("%NOW%"), ProfileTime(QDateTime::currentDateTimeUtc()));
    return s;
}

[[noreturn]] void Fail(const QString& what, const QSqlError& error) {
    throw std::runtime_error((what + ": " + error.text()).toStdString());
}

// A null QString would bind as SQL NULL; an empty text is meant.
QVariant Text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// One statement with bound values; throws on failure.
QSqlQuery Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    // PostgreSQL prepares no schema statements: those without values run as they are.
    if (values.isEmpty()) {
        if (!q.exec(sql)) Fail(sql, q.lastError());
        return q;
    }
    if (!q.prepare(sql)) Fail(sql, q.lastError());
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) Fail(sql, q.lastError());
    return q;
}

// Runs fn inside a transaction: committed when it returns, rolled back when it throws.
template <class F>
void InTransaction(QSqlDatabase& db, F&& fn) {
    if (!db.transaction()) Fail(QStringLiteral("begin"), db.lastError());
    try {
        fn();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) Fail(QStringLiteral("commit"), db.lastError());
}

// The learner's latest activity score (activities that give none report
// -1), total and award level for the session's target, across all of the
// learner's sessions.
const char* const kSessionColumns =
    "SELECT s.id, s.pid, s.computer, s.learner, s.target, s.started, s.ended, "
    "(SELECT a.code FROM activity a WHERE a.session_id = s.id AND a.ended IS NULL AND a.started IS NOT NULL "
    " ORDER BY a.id DESC LIMIT 1), "
    "(SELECT a.score FROM activity a JOIN session t ON t.id = a.session_id WHERE t.learner = s.learner "
    " AND t.target = s.target AND a.ended IS NOT NULL AND a.score >= 0 ORDER BY a.ended DESC, a.id DESC LIMIT 1), "
    "(SELECT c.total FROM score c JOIN session t ON t.id = c.session_id WHERE t.learner = s.learner "
    " AND t.target = s.target ORDER BY c.updated DESC, c.session_id DESC LIMIT 1), "
    "(SELECT c.award_level FROM score c JOIN session t ON t.id = c.session_id WHERE t.learner = s.learner "
    " AND t.target = s.target ORDER BY c.updated DESC, c.session_id DESC LIMIT 1) "
    "FROM session s ";

TSessionView ReadSession(const QSqlQuery& q) {
    TSessionView v;
    v.Session = q.value(0).toLongLong();
    v.Pid = q.value(1).toLongLong();
    v.Computer = q.value(2).toString();
    v.Learner = q.value(3).toString();
    v.Target = q.value(4).toString();
    v.Started = q.value(5).toString();
    v.Ended = q.value(6).toString();
    v.CurrentActivity = q.value(7).isNull() ? 0 : q.value(7).toInt();
    v.LastScore = q.value(8).isNull() ? -1 : q.value(8).toInt();
    v.Total = q.value(9).toInt();
    v.AwardLevel = q.value(10).toInt();
    return v;
}

QString Placeholders(size_t n) {
    QStringList marks;
    for (size_t i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1String(", "));
}

} // namespace

QString StoreTime(int secondsAgo) {
    return QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate);
}

namespace {

// The connection keywords of the PostgreSQL client library.
const QStringList kConnectionKeywords = {
    "host", "hostaddr", "port", "dbname", "user", "password", "passfile", "connect_timeout", "client_encoding",
    "options", "application_name", "fallback_application_name", "keepalives", "keepalives_idle",
    "keepalives_interval", "keepalives_count", "tcp_user_timeout", "replication", "gssencmode", "sslmode",
    "requiressl", "sslcompression", "sslcert", "sslkey", "sslpassword", "sslrootcert", "sslcrl", "sslcrldir",
    "sslsni", "requirepeer", "ssl_min_protocol_version", "ssl_max_protocol_version", "krbsrvname", "gsslib",
    "service", "target_session_attrs", "load_balance_hosts"};

bool IsConnectionString(const QString& text) {
    const QString first = text.trimmed().section(QLatin1Char(' '), 0, 0);
    const qsizetype eq = first.indexOf(QLatin1Char('='));
    return eq > 0 && kConnectionKeywords.contains(first.left(eq));
}

bool IsSQLiteName(const QString& text) {
    return text.contains(QLatin1Char('/')) || text.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive) ||
           text.endsWith(QLatin1String(".sqlite3"), Qt::CaseInsensitive) ||
           text.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

[[noreturn]] void Unreadable(const QString& text, const QString& why) {
    throw std::invalid_argument(("--database " + RedactSecrets(text) + ": " + why).toStdString());
}

} // namespace

QString RedactSecrets(QString text, const QString& password) {
    const QString mask = QStringLiteral("***");
    if (!password.isEmpty()) {
        text.replace(password, mask);
        // The address form carries it percent-encoded.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
        if (encoded != password) text.replace(encoded, mask, Qt::CaseInsensitive);
    }
    // password=VALUE and password='VALUE' in connection strings and options.
    static const QRegularExpression pair(QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'|[^\\s;&]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    text.replace(pair, QStringLiteral("\\1") + mask);
    // scheme://user:PASSWORD@host
    static const QRegularExpression url(QStringLiteral("(://[^/:@\\s]*:).*@"));
    text.replace(url, QStringLiteral("\\1") + mask + QStringLiteral("@"));
    return text;
}

QString LearnerNameProblem(const QString& name) {
    if (name.trimmed().isEmpty()) return QStringLiteral("a learner needs a name");
    // Any script: the link and the records carry the name as Unicode text.
    // What the program would not let a learner type is refused here too:
    // control characters, line and paragraph separators, direction overrides
    // and other invisible format characters (the zero-width joiner and
    // non-joiner excepted), private-use, unassigned and broken code points.
    for (const char32_t c : name.toUcs4()) {
        if (c == 0x200C || c == 0x200D) continue;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return QStringLiteral("\"%1\" holds a control character").arg(name);
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return QStringLiteral("\"%1\" holds an invisible or unassigned character (U+%2)")
                .arg(name, QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        default:
            if (c == 0xFFFD) return QStringLiteral("\"%1\" holds a broken character (U+FFFD)").arg(name);
        }
    }
    return {};
}

TDatabaseAddress ParseDatabase(const QString& text) {
    TDatabaseAddress address;
    QStringList options;
    const bool url = text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
    if (url) {
        const QUrl u(text, QUrl::StrictMode);
        // Qt's reason quotes the address, password and all.
        if (!u.isValid()) Unreadable(text, QStringLiteral("not a valid postgresql:// address"));
        address.Host = u.host();
        address.Port = u.port(-1);
        address.User = u.userName(QUrl::FullyDecoded);
        address.Password = u.password(QUrl::FullyDecoded);
        address.Name = u.path(QUrl::FullyDecoded).mid(1);
        for (const auto& [key, value] : QUrlQuery(u).queryItems(QUrl::FullyDecoded)) {
            if (key == QLatin1String("password")) address.Password = value;
            else options << key + "=" + value;
        }
    } else if (IsConnectionString(text)) {
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype eq = word.indexOf(QLatin1Char('='));
            if (eq <= 0) Unreadable(text, "not a key=value pair: " + RedactSecrets(word));
            const QString key = word.left(eq), value = word.mid(eq + 1);
            if (!kConnectionKeywords.contains(key)) Unreadable(text, "not a connection keyword: " + key);
            if (key == QLatin1String("host") || key == QLatin1String("hostaddr")) address.Host = value;
            else if (key == QLatin1String("port")) address.Port = value.toInt();
            else if (key == QLatin1String("dbname")) address.Name = value;
            else if (key == QLatin1String("user")) address.User = value;
            else if (key == QLatin1String("password")) address.Password = value;
            else options << word;
        }
    } else {
        QString file = text;
        if (file.startsWith(QLatin1String("sqlite:"))) file = file.mid(7);
        else if (!IsSQLiteName(file))
            Unreadable(text, QStringLiteral("neither a server nor an SQLite file; write postgresql://HOST/DATABASE "
                                            "(or host=HOST dbname=DATABASE) for a server, and sqlite:FILE or a "
                                            "path with a folder (./FILE) for a file"));
        if (file.isEmpty()) Unreadable(text, QStringLiteral("no SQLite file named"));
        address.Name = file;
        address.Options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        return address;
    }
    address.Driver = QStringLiteral("QPSQL");
    // A server that does not answer must not hold the manager for long.
    if (!std::any_of(options.begin(), options.end(), [](const QString& o) { return o.startsWith("connect_timeout="); }))
        options << QStringLiteral("connect_timeout=5");
    address.Options = options.join(QLatin1Char(';'));
    return address;
}

QString Describe(const TDatabaseAddress& address) {
    if (address.Driver != QLatin1String("QPSQL")) return address.Name;
    QString where = address.Host.isEmpty() ? QStringLiteral("local socket") : address.Host;
    if (address.Port > 0) where += ":" + QString::number(address.Port);
    return "PostgreSQL " + (address.User.isEmpty() ? QString() : address.User + "@") + where + "/" + address.Name;
}

TClassroomStore::TClassroomStore(const QString& sqliteFile, const QString& connectionName)
    : TClassroomStore(TDatabaseAddress{QStringLiteral("QSQLITE"), sqliteFile, {}, {}, {}, -1,
                                    QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")},
                      connectionName) {}

TClassroomStore::TClassroomStore(const TDatabaseAddress& address, const QString& connectionName) : name_(connectionName) {
    Open(address);
    Migrate();
}

bool TClassroomStore::Recover() {
    if (!postgres_) return true; // a file does not go away like a server
    QSqlQuery probe(db_);
    if (db_.isOpen() && probe.exec(QStringLiteral("SELECT 1"))) return true;
    db_.close();
    return db_.open();
}

void TClassroomStore::Open(const TDatabaseAddress& address) {
    postgres_ = address.Driver == QLatin1String("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(address.Driver))
        throw std::runtime_error(("The database driver " + address.Driver + " is not installed" +
                                  (postgres_ ? QStringLiteral(" (Debian package libqt6sql6-psql)") : QString()))
                                     .toStdString());
    db_ = QSqlDatabase::addDatabase(address.Driver, name_);
    db_.setDatabaseName(address.Name);
    if (!address.Host.isEmpty()) db_.setHostName(address.Host);
    if (address.Port > 0) db_.setPort(address.Port);
    if (!address.User.isEmpty()) db_.setUserName(address.User);
    if (!address.Password.isEmpty()) db_.setPassword(address.Password);
    db_.setConnectOptions(address.Options);
    // The driver's text may quote the connection details: the password goes.
    if (!db_.open())
        throw std::runtime_error(
            RedactSecrets("Couldn't open " + Describe(address) + ": " + db_.lastError().text(), address.Password)
                .toStdString());
    if (!postgres_) {
        // A confirmed write is on disk before the answer goes out.
        Exec(db_, QStringLiteral("PRAGMA synchronous = FULL"));
        Exec(db_, QStringLiteral("PRAGMA foreign_keys = ON"));
    }
}

TClassroomStore::~TClassroomStore() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

int TClassroomStore::LatestSchemaVersion() { return int(kMigrations.size()); }

int TClassroomStore::SchemaVersion() const {
    QSqlQuery q = Exec(db_, QStringLiteral("SELECT version FROM schema_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

void TClassroomStore::Migrate() {
    // Up to date: nothing to change (a computer's login may not change the schema).
    {
        QSqlQuery current(db_);
        if (current.exec(QStringLiteral("SELECT version FROM schema_version")) && current.next() &&
            current.value(0).toInt() == LatestSchemaVersion())
            return;
    }
    // One transaction: a schema is never left half made, and on a shared
    // server the managers starting together take their turn.
    InTransaction(db_, [&] {
        if (postgres_) Exec(db_, QStringLiteral("SELECT pg_advisory_xact_lock(7460019)"));
        Exec(db_, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
        QSqlQuery q = Exec(db_, QStringLiteral("SELECT version FROM schema_version"));
        if (!q.next()) Exec(db_, QStringLiteral("INSERT INTO schema_version VALUES (0)"));
        const int known = LatestSchemaVersion();
        const int found = SchemaVersion();
        if (found > known) throw std::runtime_error("The classroom database was made by a newer manager");
        for (int version = found; version < known; ++version) {
            for (const char* sql : kMigrations[size_t(version)]) Exec(db_, Dialect(sql, postgres_));
            Exec(db_, QStringLiteral("UPDATE schema_version SET version = ?"), {version + 1});
        }
    });
}

QString TClassroomStore::ReadProfile(const QString& target, const QString& section, const QString& key,
                                     const QString& defaultValue) const {
    QSqlQuery q = Exec(db_, QStringLiteral("SELECT value FROM profile WHERE target = ? AND section = ? AND key = ?"),
                       {Text(target), Text(section), Text(key)});
    return q.next() ? q.value(0).toString() : defaultValue;
}

void TClassroomStore::WriteProfile(const QString& target, const QString& section, const QString& key,
                                   const QString& value) {
    InTransaction(db_, [&] {
        if (key.isEmpty() && value.isEmpty())
            Exec(db_, QStringLiteral("DELETE FROM profile WHERE target = ? AND section = ?"), {Text(target), Text(section)});
        else
            Exec(db_,
                 QStringLiteral("INSERT INTO profile (target, section, key, value, updated) VALUES (?, ?, ?, ?, ?) "
                                "ON CONFLICT (target, section, key) DO UPDATE SET value = excluded.value, "
                                "updated = excluded.updated"),
                 {Text(target), Text(section), Text(key), Text(value), ProfileTime(QDateTime::currentDateTimeUtc())});
    });
}

bool TClassroomStore::WriteKeptProfile(const QString& target, const QString& section, const QString& key,
                                       const QString& value, const QDateTime& writtenAt) {
    bool stored = false;
    // A section removed back then takes only the values that are older still.
    if (key.isEmpty() && value.isEmpty()) {
        InTransaction(db_, [&] {
            QSqlQuery q = Exec(db_, QStringLiteral("SELECT key, updated FROM profile WHERE target = ? AND section = ?"),
                               {Text(target), Text(section)});
            QStringList older;
            while (q.next()) {
                const QDateTime there = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
                if (there.isValid() && there < writtenAt) older << q.value(0).toString();
            }
            for (const QString& k : older)
                Exec(db_, QStringLiteral("DELETE FROM profile WHERE target = ? AND section = ? AND key = ?"),
                     {Text(target), Text(section), k});
            stored = !older.isEmpty();
        });
        return stored;
    }
    InTransaction(db_, [&] {
        QSqlQuery q = Exec(db_, QStringLiteral("SELECT updated FROM profile WHERE target = ? AND section = ? AND key = ?"),
                           {Text(target), Text(section), Text(key)});
        if (q.next() && !q.value(0).isNull()) {
            const QDateTime there = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs);
            // A value without a readable time is not known to be older.
            if (!there.isValid() || there >= writtenAt) return;
        }
        Exec(db_,
             QStringLiteral("INSERT INTO profile (target, section, key, value, updated) VALUES (?, ?, ?, ?, ?) "
                            "ON CONFLICT (target, section, key) DO UPDATE SET value = excluded.value, "
                            "updated = excluded.updated"),
             {Text(target), Text(section), Text(key), Text(value), ProfileTime(writtenAt)});
        stored = true;
    });
    return stored;
}

qint64 TClassroomStore::StartSession(const QString& learner, const QString& target, const QString& computer,
                                     qint64 pid) {
    qint64 id = 0;
    InTransaction(db_, [&] {
        QSqlQuery q = Exec(db_,
                           QStringLiteral("INSERT INTO session (learner, target, computer, pid, started, last_seen) "
                                          "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
                           {Text(learner), Text(target), Text(computer), pid, StoreTime(), StoreTime()});
        if (!q.next()) throw std::runtime_error("The new session has no number");
        id = q.value(0).toLongLong();
    });
    return id;
}

void TClassroomStore::EndSession(qint64 session, bool closedByTimeout) {
    InTransaction(db_, [&] {
        Exec(db_, QStringLiteral("UPDATE session SET ended = ?, last_seen = ?, closed_by_timeout = ? "
                                 "WHERE id = ? AND ended IS NULL"),
             {StoreTime(), StoreTime(), closedByTimeout ? 1 : 0, session});
    });
}

void TClassroomStore::StartActivity(qint64 session, int code) {
    InTransaction(db_, [&] {
        Exec(db_, QStringLiteral("INSERT INTO activity (session_id, code, started) VALUES (?, ?, ?)"),
             {session, code, StoreTime()});
    });
}

void TClassroomStore::EndActivity(qint64 session, int code, int score) {
    InTransaction(db_, [&] {
        QSqlQuery open = Exec(db_,
                              QStringLiteral("SELECT id FROM activity WHERE session_id = ? AND code = ? AND ended "
                                             "IS NULL ORDER BY id DESC LIMIT 1"),
                              {session, code});
        if (open.next())
            Exec(db_, QStringLiteral("UPDATE activity SET ended = ?, score = ? WHERE id = ?"),
                 {StoreTime(), score, open.value(0)});
        else
            Exec(db_, QStringLiteral("INSERT INTO activity (session_id, code, ended, score) VALUES (?, ?, ?, ?)"),
                 {session, code, StoreTime(), score});
    });
}

void TClassroomStore::SetScore(qint64 session, int total, int awardLevel) {
    InTransaction(db_, [&] {
        Exec(db_,
             QStringLiteral("INSERT INTO score (session_id, total, award_level, updated) VALUES (?, ?, ?, ?) "
                            "ON CONFLICT (session_id) DO UPDATE SET total = excluded.total, "
                            "award_level = excluded.award_level, updated = excluded.updated"),
             {session, total, awardLevel, StoreTime()});
    });
}

TSessionSummary TClassroomStore::Summary(qint64 session) const {
    TSessionSummary s;
    QSqlQuery q = Exec(db_, QStringLiteral("SELECT learner, target FROM session WHERE id = ?"), {session});
    if (!q.next()) return s;
    s.Learner = q.value(0).toString();
    s.Target = q.value(1).toString();
    q = Exec(db_, QStringLiteral("SELECT COUNT(*) FROM activity WHERE session_id = ?"), {session});
    if (q.next()) s.Activities = q.value(0).toInt();
    q = Exec(db_,
             QStringLiteral("SELECT score FROM activity WHERE session_id = ? AND ended IS NOT NULL AND score >= 0 "
                            "ORDER BY id DESC LIMIT 1"),
             {session});
    if (q.next()) s.LastScore = q.value(0).toInt();
    q = Exec(db_, QStringLiteral("SELECT total, award_level FROM score WHERE session_id = ?"), {session});
    if (q.next()) {
        s.Total = q.value(0).toInt();
        s.AwardLevel = q.value(1).toInt();
    }
    return s;
}

void TClassroomStore::SetSessionWho(qint64 session, const QString& learner, const QString& target) {
    InTransaction(db_, [&] {
        Exec(db_, QStringLiteral("UPDATE session SET learner = ?, target = ? WHERE id = ?"),
             {Text(learner), Text(target), session});
    });
}

std::optional<TAssignment> TClassroomStore::EarlierSession(const QString& computer, qint64 pid) const {
    QSqlQuery q = Exec(db_,
                       QStringLiteral("SELECT learner, target FROM session WHERE computer = ? AND pid = ? "
                                      "AND closed_by_timeout IS NULL ORDER BY id DESC LIMIT 1"),
                       {Text(computer), pid});
    if (!q.next()) return std::nullopt;
    return TAssignment{QString(), q.value(1).toString(), q.value(0).toString()};
}

void TClassroomStore::Touch(const QString& computer, const QString& page, const std::vector<qint64>& sessions,
                            const QString& instance) {
    const QString now = StoreTime();
    InTransaction(db_, [&] {
        if (instance.isEmpty())
            Exec(db_,
                 QStringLiteral("INSERT INTO manager (computer, last_seen, page) VALUES (?, ?, ?) ON CONFLICT (computer) "
                                "DO UPDATE SET last_seen = excluded.last_seen, page = excluded.page"),
                 {Text(computer), now, Text(page)});
        else
            Exec(db_,
                 QStringLiteral("UPDATE manager SET last_seen = ?, page = ? WHERE computer = ? AND instance = ?"),
                 {now, Text(page), Text(computer), instance});
        if (sessions.empty()) return;
        QVariantList values{now};
        for (qint64 id : sessions) values << id;
        Exec(db_,
             "UPDATE session SET last_seen = ? WHERE ended IS NULL AND id IN (" + Placeholders(sessions.size()) + ")",
             values);
    });
}

QString TClassroomStore::ClaimComputer(const QString& computer, const QString& instance, const QString& page) {
    QString taken;
    InTransaction(db_, [&] {
        // Managers of one school starting together take their turn.
        if (postgres_) Exec(db_, QStringLiteral("SELECT pg_advisory_xact_lock(7460020)"));
        QSqlQuery q = Exec(db_, QStringLiteral("SELECT instance, last_seen FROM manager WHERE computer = ?"), {Text(computer)});
        if (q.next()) {
            const QString holder = q.value(0).toString(), seen = q.value(1).toString();
            // Another desktop's manager under this name that is still alive.
            if (!holder.isEmpty() && holder != instance && seen >= StoreTime(kManagerLiveSeconds)) {
                taken = QStringLiteral("another classroom manager (on another desktop or computer) is running as "
                                       "\"%1\" and was seen at %2; give this one its own name with --computer NAME "
                                       "(or, if that manager has just ended, start this one again in %3 seconds)")
                            .arg(computer, seen)
                            .arg(kManagerLiveSeconds);
                return;
            }
        }
        Exec(db_,
             QStringLiteral("INSERT INTO manager (computer, last_seen, page, instance) VALUES (?, ?, ?, ?) "
                            "ON CONFLICT (computer) DO UPDATE SET last_seen = excluded.last_seen, "
                            "page = excluded.page, instance = excluded.instance"),
             {Text(computer), StoreTime(), Text(page), instance});
    });
    return taken;
}

QString TClassroomStore::ComputerLogin() const {
    if (!postgres_) return {};
    QSqlQuery q = Exec(db_, QStringLiteral("SELECT session_user, EXISTS (SELECT 1 FROM pg_auth_members m "
                                           "JOIN pg_roles r ON r.oid = m.roleid JOIN pg_roles u ON u.oid = m.member "
                                           "WHERE r.rolname = ? AND u.rolname = session_user)"),
                       {QString::fromLatin1(kComputerRole)});
    if (!q.next() || !q.value(1).toBool()) return {};
    return q.value(0).toString();
}

void TClassroomStore::SetUpRoles() {
    if (!postgres_) throw std::runtime_error("Roles are for a PostgreSQL server; an SQLite file has none");
    const QString teacher = QString::fromLatin1(kTeacherRole), computer = QString::fromLatin1(kComputerRole);
    const QStringList tables{"profile", "session", "activity", "score", "assignment", "request", "manager"};
    // What a computer's own login may see and change: its own sessions and
    // what hangs on them, and the profiles of learners signed in there now.
    const QString me = QStringLiteral("CAST(session_user AS TEXT)");
    const QString ownSession = "session_id IN (SELECT id FROM session WHERE computer = " + me + ")";
    const QList<std::pair<QString, QString>> computerRows{
        {"session", "computer = " + me},
        {"activity", ownSession},
        {"score", ownSession},
        {"request", ownSession},
        {"assignment", "computer = " + me},
        {"manager", "computer = " + me},
        {"profile", "lower(section) = 'defaults' OR EXISTS (SELECT 1 FROM session s WHERE s.computer = " + me +
                        " AND s.ended IS NULL AND s.target = profile.target AND lower('Student ' || s.learner) = "
                        "lower(profile.section))"},
    };
    InTransaction(db_, [&] {
        Exec(db_, QStringLiteral("SELECT pg_advisory_xact_lock(7460019)"));
        for (const QString& role : {teacher, computer}) {
            QSqlQuery q = Exec(db_, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {role});
            if (!q.next()) Exec(db_, "CREATE ROLE " + role + " NOLOGIN");
        }
        Exec(db_, "GRANT USAGE ON SCHEMA public TO " + teacher + ", " + computer);
        Exec(db_, "GRANT SELECT ON schema_version TO " + teacher + ", " + computer);
        Exec(db_, "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO " + teacher + ", " + computer);
        Exec(db_, "GRANT SELECT, INSERT, UPDATE, DELETE ON " + tables.join(", ") + " TO " + teacher);
        // No INSERT into assignment or request: assigning and shutting down are the teacher's.
        Exec(db_, "REVOKE ALL ON " + tables.join(", ") + " FROM " + computer);
        Exec(db_, "GRANT SELECT, INSERT, UPDATE, DELETE ON profile TO " + computer);
        Exec(db_, "GRANT SELECT, INSERT, UPDATE ON session, activity, score, manager TO " + computer);
        Exec(db_, "GRANT SELECT, DELETE ON assignment TO " + computer);
        Exec(db_, "GRANT SELECT, UPDATE ON request TO " + computer);
        for (const QString& table : tables) {
            Exec(db_, "ALTER TABLE " + table + " ENABLE ROW LEVEL SECURITY");
            Exec(db_, "DROP POLICY IF EXISTS teacher_rows ON " + table);
            Exec(db_, "CREATE POLICY teacher_rows ON " + table + " TO " + teacher + " USING (true) WITH CHECK (true)");
        }
        for (const auto& [table, rows] : computerRows) {
            Exec(db_, "DROP POLICY IF EXISTS computer_rows ON " + table);
            Exec(db_, "CREATE POLICY computer_rows ON " + table + " TO " + computer + " USING (" + rows +
                          ") WITH CHECK (" + rows + ")");
        }
    });
}

std::vector<TSessionView> TClassroomStore::LeftoverSessions(const QString& computer) const {
    std::vector<TSessionView> out;
    QSqlQuery q = Exec(db_, QLatin1String(kSessionColumns) + QStringLiteral("WHERE s.ended IS NULL AND s.computer = ? ORDER BY s.id"),
                       {Text(computer)});
    while (q.next()) out.push_back(ReadSession(q));
    return out;
}

void TClassroomStore::CloseLeftoverSession(qint64 session) {
    InTransaction(db_, [&] {
        Exec(db_, QStringLiteral("UPDATE session SET ended = last_seen WHERE ended IS NULL AND id = ?"), {session});
    });
}

std::vector<TSessionView> TClassroomStore::Sessions(const QString& since, int closed) const {
    std::vector<TSessionView> out;
    QSqlQuery q = Exec(db_,
                       QLatin1String(kSessionColumns) +
                           QStringLiteral("WHERE s.ended IS NULL AND s.last_seen >= ? ORDER BY s.computer, s.learner, s.id"),
                       {since});
    while (q.next()) out.push_back(ReadSession(q));
    if (closed > 0) {
        q = Exec(db_,
                 QLatin1String(kSessionColumns) +
                     QStringLiteral("WHERE s.ended IS NOT NULL ORDER BY s.ended DESC, s.id DESC LIMIT ?"),
                 {closed});
        while (q.next()) out.push_back(ReadSession(q));
    }
    return out;
}

QStringList TClassroomStore::Computers(const QString& since) const {
    QStringList out;
    QSqlQuery q = Exec(db_, QStringLiteral("SELECT computer FROM manager WHERE last_seen >= ? ORDER BY computer"), {since});
    while (q.next()) out << q.value(0).toString();
    return out;
}

void TClassroomStore::Assign(const QString& computer, const TAssignment& a) {
    if (!a.Learner.isEmpty()) {
        const QString problem = LearnerNameProblem(a.Learner);
        if (!problem.isEmpty()) throw std::invalid_argument(problem.toStdString());
    }
    InTransaction(db_, [&] {
        if (a.Learner.isEmpty()) {
            Exec(db_, QStringLiteral("DELETE FROM assignment WHERE computer = ?"), {Text(computer)});
            return;
        }
        Exec(db_,
             QStringLiteral("INSERT INTO assignment (computer, learner, content_root, target, made) VALUES (?, ?, ?, ?, ?) "
                            "ON CONFLICT (computer) DO UPDATE SET learner = excluded.learner, "
                            "content_root = excluded.content_root, target = excluded.target, made = excluded.made"),
             {Text(computer), Text(a.Learner), Text(a.ContentRoot), Text(a.Target), StoreTime()});
    });
}

std::optional<TAssignment> TClassroomStore::TakeAssignment(const QString& computer) {
    std::optional<TAssignment> taken;
    InTransaction(db_, [&] {
        QSqlQuery q = Exec(db_,
                           QStringLiteral("DELETE FROM assignment WHERE computer = ? "
                                          "RETURNING content_root, target, learner"),
                           {Text(computer)});
        if (q.next()) taken = TAssignment{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    });
    return taken;
}

std::vector<std::pair<QString, TAssignment>> TClassroomStore::Assignments() const {
    std::vector<std::pair<QString, TAssignment>> out;
    QSqlQuery q = Exec(db_, QStringLiteral("SELECT computer, content_root, target, learner FROM assignment ORDER BY computer"));
    while (q.next())
        out.emplace_back(q.value(0).toString(),
                         TAssignment{q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

void TClassroomStore::RequestShutDown(qint64 session) {
    InTransaction(db_, [&] {
        Exec(db_, QStringLiteral("INSERT INTO request (session_id, kind, made) VALUES (?, 'shut-down', ?)"),
             {session, StoreTime()});
    });
}

std::vector<qint64> TClassroomStore::TakeShutDownRequests(const QString& computer) {
    std::vector<qint64> sessions;
    InTransaction(db_, [&] {
        QSqlQuery q = Exec(db_,
                           QStringLiteral("UPDATE request SET done = ? WHERE done IS NULL AND kind = 'shut-down' AND "
                                          "session_id IN (SELECT id FROM session WHERE computer = ?) RETURNING session_id"),
                           {StoreTime(), Text(computer)});
        while (q.next()) sessions.push_back(q.value(0).toLongLong());
    });
    return sessions;
}

} // namespace classroom
