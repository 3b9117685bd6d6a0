#include "host/accounts/dossier.h"
#include "host/mail_database/account_reading.h"
#include "host/mail_database/account_tables.h"
#include "host/mail_database/accounts_json.h"
#include "host/mail_database/accounts_text.h"
#include "sample/sample_plist.h"
#include "tests/common/files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString schema =
    u"CREATE TABLE ZACCOUNT(Z_PK INTEGER PRIMARY KEY, ZACTIVE, ZVISIBLE, ZAUTHENTICATED, ZACCOUNTTYPE, ZPARENTACCOUNT, "
    "ZDATE, ZLASTCREDENTIALRENEWALREJECTIONDATE, ZACCOUNTDESCRIPTION, ZIDENTIFIER, ZUSERNAME, ZDATACLASSPROPERTIES "
    "BLOB);"
    "CREATE TABLE ZACCOUNTTYPE(Z_PK INTEGER PRIMARY KEY, ZIDENTIFIER);"
    "CREATE TABLE ZACCOUNTPROPERTY(ZOWNER, ZKEY, ZVALUE BLOB);"
    "CREATE TABLE ZDATACLASS(Z_PK INTEGER PRIMARY KEY, ZNAME BLOB);"
    "CREATE TABLE Z_3ENABLEDDATACLASSES(Z_3ENABLEDACCOUNTS, Z_9ENABLEDDATACLASSES)"_s;

QString blob(const QVariant& value)
{
    return u"x'%1'"_s.arg(QString::fromLatin1(to_keyed_archive(value).toHex()));
}

QString property(int owner, const char* key, const QVariant& value)
{
    return u"INSERT INTO ZACCOUNTPROPERTY VALUES(%1, '%2', %3)"_s.arg(owner).arg(QLatin1String(key), blob(value));
}

/// One row: key, type, parent ("NULL" for none), identifier, user name, description.
QString account(int key, int type, const char* parent, const char* identifier, const char* user,
                const char* description)
{
    return u"INSERT INTO ZACCOUNT VALUES(%1,1,1,0,%2,%3,694224000,NULL,%4,%5,%6,NULL)"_s.arg(key).arg(type).arg(
        QLatin1String(parent), QLatin1String(description), QLatin1String(identifier), QLatin1String(user));
}

const char* const folder_uuid = "0A1B2C3D-0000-4000-8000-00000000000A";

/// What a real store says, in one of a few rows.
QStringList rows_of_a_store()
{
    const QVariantMap icloud{{u"EmailAddress"_s, u"me@icloud.com"_s},
                             {u"imapHostname"_s, u"p01-imap.mail.me.com"_s},
                             {u"imapPort"_s, 993},
                             {u"imapRequiresSSL"_s, true},
                             {u"smtpHostname"_s, u"p01-smtp.mail.me.com"_s},
                             {u"smtpPort"_s, 587},
                             {u"mmeAuthToken"_s, u"SECRET"_s}};
    return {u"INSERT INTO ZACCOUNTTYPE VALUES(1,'com.apple.account.AppleAccount'),(2,'com.apple.account.IMAPMail'),"
            "(3,'com.apple.account.Exchange'),(4,'com.apple.account.IMAP'),(5,'com.apple.account.SMTP'),"
            "(6,'com.apple.account.CalDAV'),(7,'com.apple.account.Google'),(8,'com.example.Other')"_s,
            u"INSERT INTO ZDATACLASS VALUES(1,%1),(2,%2)"_s.arg(blob(u"com.apple.Dataclass.Calendars"_s),
                                                                blob(u"com.apple.Dataclass.Mail"_s)),
            account(1, 1, "NULL", "'CLOUD'", "'me@gmail.com'", "'iCloud'"),
            u"UPDATE ZACCOUNT SET ZDATACLASSPROPERTIES=%1 WHERE Z_PK=1"_s.arg(
                blob(QVariantMap{{u"com.apple.Dataclass.Mail"_s, icloud}})),
            u"INSERT INTO Z_3ENABLEDDATACLASSES VALUES(1,2),(8,1),(10,2)"_s,
            account(2, 2, "1", "'%1'", "NULL", "NULL").arg(QLatin1String(folder_uuid)),
            property(2, "PortNumber", 143),
            property(2, "SSLIsDirect", false),
            property(2, "EmailAliases",
                     QVariantList{QVariantMap{
                         {u"EmailAddresses"_s, QVariantList{QVariantMap{{u"EmailAddress"_s, u"alias@me.com"_s}}}}}}),
            account(3, 3, "NULL", "'EX'", "'ex@example.org'", "NULL"),
            property(3, "EWSExternalURL", u"https://u:SECRET@owa.example.org/EWS?t=SECRET"_s),
            property(3, "SendingAccountIdentifier", u"EX"_s),
            property(3, "nextLivenessNonce", u"SECRET"_s),
            account(4, 4, "NULL", "'x'' OR ''1''=''1'", "'FORGED@evil'", "NULL"),
            property(4, "Hostname", u"imap.example.org"_s),
            property(4, "SSLEnabled", true),
            property(4, "SendingAccountIdentifier", u"SMTP"_s),
            property(4, "ACPropertyFullName", u"=A+B"_s),
            account(5, 5, "NULL", "'SMTP'", "NULL", "NULL"),
            property(5, "Hostname", u"smtp.example.org"_s),
            property(5, "PortNumber", 25),
            property(5, "SSLEnabled", false),
            account(6, 4, "NULL", "''", "'o''neill@example.org'", "NULL"),
            account(7, 6, "8", "'CAL'", "NULL", "NULL"),
            account(8, 7, "NULL", "'GOOGLE'", "'g@gmail.com'", "NULL"),
            account(9, 4, "9", "'LOOP'", "NULL", "NULL"),
            account(10, 8, "NULL", "'OTHER'", "NULL", "NULL"),
            u"UPDATE ZACCOUNT SET ZACTIVE=0, ZLASTCREDENTIALRENEWALREJECTIONDATE=0 WHERE Z_PK=10"_s};
}

struct fixture
{
    QTemporaryDir directory;
    QString source = directory.filePath(u"source"_s);
    QString accounts = source + u"/Users/u/Library/Accounts/"_s;
    result_paths result{directory.filePath(u"result"_s)};

    fixture()
    {
        QDir().mkpath(accounts);
        QDir().mkpath(result.products());
    }

    void build(const QStringList& statements, const char* name = "Accounts4.sqlite") const
    {
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"build"_s);
            database.setDatabaseName(accounts + QLatin1String(name));
            QVERIFY(database.open());
            for (const QString& statement :
                 QStringList{u"PRAGMA synchronous=OFF"_s} + schema.split(u';') + statements) {
                QSqlQuery query(database);
                QVERIFY2(query.exec(statement), qUtf8Printable(query.lastError().text() + statement));
            }
        }
        QSqlDatabase::removeDatabase(u"build"_s);
    }

    account_dossier read() const { return read_dossier({QFile::encodeName(source), {"u"}, directory.path()}); }
    /// Reads, writes the database and reads that.
    account_dossier written() const
    {
        mail_database_writer writer(result.path(product::mail_database));
        write_account_tables(writer, read());
        writer.put_in_place();
        return read_accounts(result);
    }
};

QJsonObject account_named(const account_dossier& dossier, const QString& identifier)
{
    for (const account_record& record : dossier.accounts) {
        if (record.identifier == identifier) {
            return account_to_json(dossier, record);
        }
    }
    return {};
}

QJsonValue field_of(const QJsonObject& object, const QString& path)
{
    const QString first = path.section(u'.', 0, 0);
    return path.contains(u'.') ? object.value(first).toObject().value(path.section(u'.', 1)) : object.value(first);
}

} // namespace

class tst_account_dossier : public QObject
{
    Q_OBJECT

private slots:
    void knows_data();
    void knows();
    void keeps_secrets();
    void finds_what_is_marked();
    void tells_rows_of_the_log();
    void takes_any_store_data();
    void takes_any_store();
    void takes_any_damage();
};

void tst_account_dossier::knows_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("origin");
    const auto row = [](const char* identifier, const char* field, const QJsonValue& value, const char* origin) {
        QTest::addRow("%s %s", identifier, field)
            << QString::fromLatin1(identifier) << QString::fromLatin1(field) << value << QString::fromLatin1(origin);
    };
    const QJsonValue null;
    row(folder_uuid, "address", u"alias@me.com"_s, "own property");
    row(folder_uuid, "addresses", QJsonArray{u"alias@me.com"_s, u"me@icloud.com"_s}, "parent's data-class dictionary");
    row(folder_uuid, "description", u"iCloud"_s, "parent's row");
    row(folder_uuid, "type", u"iCloud"_s, "own row");
    row(folder_uuid, "parent", u"CLOUD"_s, "");
    row(folder_uuid, "incoming.host", u"p01-imap.mail.me.com"_s, "parent's data-class dictionary");
    row(folder_uuid, "incoming.port", 143, "own property");
    row(folder_uuid, "incoming.security", u"STARTTLS"_s, "own property");
    row(folder_uuid, "outgoing.port", 587, "parent's data-class dictionary");
    row(folder_uuid, "outgoing.security", null, "");
    row(folder_uuid, "mail_enabled", true, "parent's data class");
    row(folder_uuid, "status", u"folder and record"_s, "");
    row(folder_uuid, "recorded", u"2023-01-01T00:00:00Z"_s, "own row");
    row(folder_uuid, "last_refused", null, "");
    row(folder_uuid, "authenticated", false, "own row");
    row("CLOUD", "address", u"me@gmail.com"_s, "own row");
    row("EX", "incoming.host", u"owa.example.org"_s, "Exchange URL");
    row("EX", "incoming.port", 443, "Exchange URL");
    row("EX", "outgoing.host", u"owa.example.org"_s, "Exchange URL");
    row("EX", "mail_enabled", false, "own data class");
    row("x' OR '1'='1", "incoming.security", u"TLS"_s, "own property");
    row("x' OR '1'='1", "incoming.port", null, "");
    row("x' OR '1'='1", "outgoing.host", u"smtp.example.org"_s, "sending account's property");
    row("x' OR '1'='1", "outgoing.security", u"none"_s, "sending account's property");
    row("SMTP", "outgoing.port", 25, "own property");
    row("SMTP", "incoming.host", null, "");
    row("SMTP", "status", u"record without folder"_s, "");
    row("OTHER", "type", u"com.example.Other"_s, "own row");
    row("OTHER", "mail_enabled", false, "own row");
    row("OTHER", "last_refused", u"2001-01-01T00:00:00Z"_s, "own row");
    row("LOOP", "address", null, "");
    row("0A1B2C3D-0000-4000-8000-00000000000B", "status", u"folder without record"_s, "");
    row("CAL", "identifier", QJsonValue(QJsonValue::Undefined), "");
}

void tst_account_dossier::knows()
{
    const fixture made;
    made.build(rows_of_a_store());
    const QString version = made.source + u"/Users/u/Library/Mail/V10/"_s;
    write_file(version + QString::fromLatin1(folder_uuid).toLower() + u"/INBOX.mbox/1.emlx"_s, "12345");
    write_file(version + u"0A1B2C3D-0000-4000-8000-00000000000B/.hidden"_s);
    const account_dossier dossier = made.written();
    QCOMPARE(dossier.problems, QStringList());

    QFETCH(QString, identifier);
    QFETCH(QString, field);
    const QJsonObject found = account_named(dossier, identifier);
    QTEST(field_of(found, field), "value");
    QTEST(found.value(u"origin"_s).toObject().value(field).toString(), "origin");
    const QJsonArray folders = found.value(u"folders"_s).toArray();
    for (const auto& folder : folders) {
        QCOMPARE(folder[u"files"_s], QJsonValue(1));
        QCOMPARE(folder[u"bytes"_s], QJsonValue(identifier == QLatin1String(folder_uuid) ? 5 : 1));
    }
}

void tst_account_dossier::keeps_secrets()
{
    const fixture made;
    made.build(rows_of_a_store());
    const account_dossier dossier = made.written();
    QVERIFY(!content_of(made.result.path(product::mail_database)).contains("SECRET"));
    const QJsonArray others = account_named(dossier, u"EX"_s).value(u"other_keys"_s).toArray();
    QCOMPARE(others, (QJsonArray{QJsonObject{{u"name"_s, u"nextLivenessNonce"_s}, {u"kind"_s, u"text"_s}}}));
    const QByteArray csv = accounts_csv(dossier.accounts, false).join();
    QVERIFY(csv.contains(",'=A+B,") && !csv.contains(",=A+B,"));
    QVERIFY(accounts_csv(dossier.accounts, true).join().contains(",=A+B,"));
}

void tst_account_dossier::finds_what_is_marked()
{
    const fixture made;
    made.build(rows_of_a_store() + QStringList(account(99, 4, "'0'' OR ''1'", "'PARENT'", "'p@example.org'", "NULL")));
    write_file(made.source + u"/Users/u/Library/Mail/V3/IMAP-o'neill@example.org/INBOX.mbox/1.emlx"_s);
    const account_dossier dossier = made.written();
    QVERIFY(account_named(dossier, u"x' OR '1'='1"_s)[u"marks"_s][0].toString().contains(u"holds a quote"_s));
    QVERIFY(account_named(dossier, u"PARENT"_s)[u"marks"_s][0].toString().contains(u"parent holds a quote"_s));
    QVERIFY(account_named(dossier, u"LOOP"_s)[u"marks"_s][0].toString().contains(u"back to itself"_s));
    const QJsonObject neill = account_named(dossier, QString());
    QCOMPARE(neill.value(u"address"_s), QJsonValue(u"o'neill@example.org"_s));
    QCOMPARE(neill.value(u"status"_s), QJsonValue(u"folder and record"_s));
    QVERIFY(neill[u"marks"_s][0].toString().contains(u"identifier is empty"_s));
    QVERIFY(accounts_table(dossier.accounts, 80).filter(u"(!)"_s).size() >= 6);
}

void tst_account_dossier::tells_rows_of_the_log()
{
    const fixture made;
    made.build(QStringList{u"PRAGMA journal_mode=WAL"_s} + rows_of_a_store());
    const QString store = made.accounts + u"Accounts4.sqlite"_s;
    {
        QSqlDatabase live = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"live"_s);
        live.setDatabaseName(store);
        QVERIFY(live.open());
        for (const QString& statement :
             {u"DELETE FROM ZACCOUNT WHERE Z_PK=3"_s, account(30, 4, "NULL", "'NEW'", "NULL", "NULL"),
              u"UPDATE ZACCOUNT SET ZUSERNAME='after@example.org' WHERE Z_PK=8"_s}) {
            QVERIFY(QSqlQuery(live).exec(statement));
        }
        QFile::copy(store + u"-wal"_s, store + u"-kept"_s);
        QFile::copy(store, store + u"-alone"_s);
    }
    QSqlDatabase::removeDatabase(u"live"_s);
    QFile::remove(store);
    QVERIFY(QFile::rename(store + u"-alone"_s, store) && QFile::rename(store + u"-kept"_s, store + u"-wal"_s));
    const account_dossier dossier = made.written();
    QCOMPARE(account_named(dossier, u"NEW"_s).value(u"row"_s), QJsonValue(u"only in the log"_s));
    QCOMPARE(account_named(dossier, u"EX"_s).value(u"row"_s), QJsonValue(u"removed by the log"_s));
    const QJsonObject changed = account_named(dossier, u"GOOGLE"_s);
    QCOMPARE(changed.value(u"row"_s), QJsonValue(u"database"_s));
    QCOMPARE(changed.value(u"address"_s), QJsonValue(u"after@example.org"_s));
    QVERIFY(changed.value(u"before_log"_s).toArray().contains(u"address: ZUSERNAME = g@gmail.com"_s));
}

void tst_account_dossier::takes_any_store_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("line"); ///< begins with "problem" or "remark"
    QTest::addColumn<int>("accounts");
    const auto without = [](const char* statement) {
        return rows_of_a_store() + QStringList{QLatin1String(statement)};
    };
    QTest::newRow("view") << without("ALTER TABLE ZACCOUNT RENAME TO HIDDEN; ") +
                                 QStringList{u"CREATE VIEW ZACCOUNT AS SELECT * FROM HIDDEN"_s}
                          << u"problem ZACCOUNT is a view, no table"_s << 0;
    QTest::newRow("no types") << without("DROP TABLE ZACCOUNTTYPE") << u"remark has no table ZACCOUNTTYPE"_s << 3;
    QTest::newRow("no classes") << without("DROP TABLE Z_3ENABLEDDATACLASSES") << u"remark does not say which data"_s
                                << 8;
    QTest::newRow("no column") << without("ALTER TABLE ZACCOUNT DROP COLUMN ZVISIBLE")
                               << u"remark ZACCOUNT has no column ZOWNINGBUNDLEID, ZAUTHENTICATIONTYPE, ZVISIBLE"_s
                               << 9;
    QTest::newRow("keys without names") << without("ALTER TABLE ZACCOUNTPROPERTY RENAME COLUMN ZKEY TO ZNAME")
                                        << u"remark ZACCOUNTPROPERTY has no column ZKEY"_s << 9;
    QTest::newRow("pipe") << QStringList() << u"problem is no file: named pipe"_s << 0;
    QTest::newRow("no database") << QStringList() << u"problem file is not a database"_s << 0;
}

void tst_account_dossier::takes_any_store()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, line);
    const fixture made;
    const QString store = made.accounts + u"Accounts4.sqlite"_s;
    if (QLatin1String(QTest::currentDataTag()) == "pipe"_L1) {
        QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    } else if (statements.isEmpty()) {
        write_file(store, QByteArray(5000, 'x'));
    } else {
        made.build(statements);
    }
    const account_dossier dossier = made.written();
    QTEST(int(dossier.accounts.size()), "accounts");
    const QStringList lines = line.startsWith(u"problem"_s) ? dossier.problems : dossier.remarks;
    const QString reason = line.section(u' ', 1);
    QVERIFY2(!lines.filter(reason).isEmpty() && lines.join(u'\n').contains(store), qUtf8Printable(lines.join(u'\n')));
}

void tst_account_dossier::takes_any_damage()
{
    const fixture made;
    made.build(rows_of_a_store());
    const QString store = made.accounts + u"Accounts4.sqlite"_s;
    const QByteArray whole = content_of(store);
    quint32 state = 20;
    const auto next = [&state] { return state = state * 1664525 + 1013904223; };
    int unreadable = 0;
    for (int round = 0; round < 60; ++round) {
        QByteArray damaged = whole;
        for (int change = 0; change < 40; ++change) {
            damaged[qsizetype(next() >> 8) % damaged.size()] = char(next() >> 24);
        }
        write_file(store, damaged);
        unreadable += made.read().problems.isEmpty() ? 0 : 1;
    }
    QVERIFY(unreadable > 30);
}

QTEST_GUILESS_MAIN(tst_account_dossier)
#include "tst_account_dossier.moc"
