#include "LiveRunSupport.h"
#include "LiveServers.h"

#include "target/TargetQuestions.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"kestrova_keyfactsread"_s;
constexpr int Tables = 20;

} // namespace

//! What the run's start asks the target of the columns its rules may leave out: every table's
//! numbering and defaults, asked together.
class tst_KeyFactsReadLive : public QObject
{
    Q_OBJECT

private slots:
    void everyTableIsAskedTogether_data() { addLiveServerRows(); }
    void everyTableIsAskedTogether();
};

//! Twenty tables, each numbering its id and giving a column a default, and among them one dropped
//! since the definition was read: every other table's numbers and defaults are known, whatever the
//! one that cannot be read; MariaDB's session sends a few selects, not a few per table.
void tst_KeyFactsReadLive::everyTableIsAskedTogether()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    const bool postgres = server == LiveServerKind::PostgreSQL;
    LiveSchema schema(server, Schema);
    QStringList ddl;
    std::vector<target::AskedTable> tables;
    for (int i = 0; i < Tables; ++i) {
        const QString name = u"t"_s + QString::number(i);
        // Every fifth numbers its rows from a sequence of its own that has moved on, the others
        // from the start.
        ddl << u"create table %1."_s + name + u" (id "_s + (postgres ? u"serial"_s : u"integer auto_increment"_s) +
                   u" primary key, c integer default "_s + QString::number(i + 7) + u", d varchar(10) default 'x"_s +
                   QString::number(i) + u"')"_s;
        if (i % 5 == 0) {
            ddl << (postgres ? u"select setval(pg_get_serial_sequence('%1."_s + name + u"', 'id'), 40)"_s
                             : u"alter table %1."_s + name + u" auto_increment = 41"_s);
        }
        tables.push_back({long(i + 1), Schema, name, {{1, u"id"_s, true}, {2, u"c"_s, false}, {3, u"d"_s, false}}});
    }
    schema.execute(ddl);
    // Read into the definition, then dropped before the run.
    tables.insert(tables.begin() + 3, {99, Schema, u"gone"_s, {{1, u"id"_s, true}, {2, u"c"_s, false}}});

    QStringList said;
    const qint64 before = postgres ? 0 : selectsSent(schema.db());
    const target::TargetQuestions questions(schema.db(), {}, [&said](const QString &line) { said << line; });
    const keys::TargetKeyFacts facts = questions.keyFacts(tables);
    const qint64 selects = postgres ? 0 : selectsSent(schema.db()) - before;

    QVERIFY(facts.asked);
    for (int i = 0; i < Tables; ++i) {
        const long id = i + 1;
        const keys::ServerCount *count = facts.countOf(id, 1);
        QVERIFY2(count != nullptr, qPrintable(u"t"_s + QString::number(i)));
        QCOMPARE(count->next, i % 5 == 0 ? 41 : 1);
        const keys::ColumnDefault *c = facts.defaultOf(id, 2);
        QVERIFY2(c != nullptr && c->constant, qPrintable(u"t"_s + QString::number(i)));
        QCOMPARE(c->value, QString::number(i + 7));
        const keys::ColumnDefault *d = facts.defaultOf(id, 3);
        QVERIFY(d != nullptr && d->constant);
        QCOMPARE(d->value, u"x"_s + QString::number(i));
    }
    QVERIFY(facts.countOf(99, 1) == nullptr);
    QVERIFY(facts.defaultOf(99, 2) == nullptr);
    if (postgres) {
        // The table that cannot be read is said, and only it.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(u"Asking the server for the numbering and defaults of table gone failed: "_s),
                 qPrintable(said.first()));
    } else {
        // A table MariaDB's catalogue does not hold is one it says nothing of.
        QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
        QVERIFY2(selects <= 4, qPrintable(QString::number(selects)));
    }
}

QTEST_GUILESS_MAIN(tst_KeyFactsReadLive)
#include "tst_keyfactsread_live.moc"
