#include "TestSupport.h"

#include "scenarios/PartlySetKeys.h"
#include "shell/modKestrova.h"

#include <QtTest>

#include <optional>

using namespace kestrova;
using namespace Qt::StringLiterals;

//! Which foreign keys a generated rule sets in part, for keys of every shape: of three columns, to
//! two parents, to the table itself, and stored without a name.
class tst_PartlySetKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aKeyIsSetInPartWhenSomeOfItsColumnsComeFromTheParent_data();
    void aKeyIsSetInPartWhenSomeOfItsColumnsComeFromTheParent();

private:
    //! The Id of the table's column of that name, added with the next Id when it is new.
    long column(long table, const QString &name);

    std::unique_ptr<test::RepositoryFixture> m_fx;
    std::optional<modKestrova::RepositoryScope> m_repository;
    QHash<QString, long> m_columns;
    QHash<long, long> m_lastColumn;
};

namespace
{

// T is the rule's table; P and Q are parents.
const QHash<QString, long> Tables{{u"T"_s, 1}, {u"P"_s, 2}, {u"Q"_s, 3}};

} // namespace

void tst_PartlySetKeys::init()
{
    m_fx = std::make_unique<test::RepositoryFixture>();
    QVERIFY(m_fx->isValid());
    m_repository.emplace();
    m_columns.clear();
    m_lastColumn.clear();
    db::Database &db = m_repository->db();
    for (auto table = Tables.cbegin(); table != Tables.cend(); ++table) {
        db.execute(u"INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner]) VALUES (1, ?, ?, '')"_s,
                   {qlonglong(table.value()), table.key()});
    }
    db.execute(
        u"INSERT INTO [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
        "[Start Range], [End Range], [Flag Use Generated Data], [Quantity]) VALUES (1, 1, 1, 1, 1, 1, 10, 1, 10), "
        "(2, 2, 1, 2, 1, 1, 10, 0, 10), (3, 3, 1, 3, 1, 1, 10, 0, 10)"_s);
}

void tst_PartlySetKeys::cleanup()
{
    m_repository.reset();
    m_fx.reset();
}

long tst_PartlySetKeys::column(long table, const QString &name)
{
    const QString key = QString::number(table) + u'.' + name;
    if (!m_columns.contains(key)) {
        const long id = ++m_lastColumn[table];
        m_repository->db().execute(u"INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Sort Order], [Name], "
                                   "[Kestrova Data Type], [Role]) VALUES (1, ?, ?, ?, ?, 'Integer', 'Data')"_s,
                                   {qlonglong(table), qlonglong(id), qlonglong(id), name});
        m_columns.insert(key, id);
    }
    return m_columns.value(key);
}

void tst_PartlySetKeys::aKeyIsSetInPartWhenSomeOfItsColumnsComeFromTheParent_data()
{
    // Each foreign-key column of T: "COLUMN>PARENT.PARENTCOLUMN", then ":NAME" for a key stored
    // with its name, then "*" when the column takes its values from the parent's rows.
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("partly"); // "key columns / from the parent / own / parent table"

    QTest::newRow("a key of two columns, one from the parent")
        << QStringList{u"A>P.PA:FK_P*"_s, u"B>P.PB:FK_P"_s} << QStringList{u"A, B / A / B / P"_s};
    QTest::newRow("a key of two columns, both from the parent")
        << QStringList{u"A>P.PA:FK_P*"_s, u"B>P.PB:FK_P*"_s} << QStringList{};
    QTest::newRow("a key of three columns, two from the parent")
        << QStringList{u"A>P.PA:FK_P*"_s, u"B>P.PB:FK_P*"_s, u"C>P.PC:FK_P"_s}
        << QStringList{u"A, B, C / A, B / C / P"_s};
    QTest::newRow("a key of three columns, one from the parent")
        << QStringList{u"A>P.PA:FK_P"_s, u"B>P.PB:FK_P*"_s, u"C>P.PC:FK_P"_s}
        << QStringList{u"A, B, C / B / A, C / P"_s};
    // Q's key names its columns QC and QD, which P does not have.
    QTest::newRow("a key to each of two parents, one set in part")
        << QStringList{u"X1>P.PA:FK_P*"_s, u"X2>P.PB:FK_P"_s, u"Y1>Q.QC:FK_Q*"_s, u"Y2>Q.QD:FK_Q*"_s}
        << QStringList{u"X1, X2 / X1 / X2 / P"_s};
    QTest::newRow("keys to two parents, stored without names")
        << QStringList{u"X1>P.PA*"_s, u"X2>P.PB"_s, u"Y1>Q.QC*"_s, u"Y2>Q.QD"_s}
        << QStringList{u"X1, X2 / X1 / X2 / P"_s, u"Y1, Y2 / Y1 / Y2 / Q"_s};
    QTest::newRow("a key to the table itself") << QStringList{u"PARENT_ID>T.ID:FK_SELF*"_s, u"PARENT_NO>T.NO:FK_SELF"_s}
                                               << QStringList{u"PARENT_ID, PARENT_NO / PARENT_ID / PARENT_NO / T"_s};
    QTest::newRow("a key stored without its name")
        << QStringList{u"A>P.PA*"_s, u"B>P.PB"_s} << QStringList{u"A, B / A / B / P"_s};
    // A parent column the key holds already begins the next key.
    QTest::newRow("two keys to one parent stored without names")
        << QStringList{u"A>P.PA*"_s, u"B>P.PB*"_s, u"C>P.PA"_s, u"D>P.PB*"_s} << QStringList{u"C, D / D / C / P"_s};
}

void tst_PartlySetKeys::aKeyIsSetInPartWhenSomeOfItsColumnsComeFromTheParent()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, partly);
    db::Database &db = m_repository->db();
    const long t = Tables.value(u"T"_s);
    // T's own key first, so that a key to the table itself has its columns to name.
    column(t, u"ID"_s);
    column(t, u"NO"_s);
    // Q's first columns are not named by any key: its keys' columns have Ids that P's have not.
    column(Tables.value(u"Q"_s), u"QA"_s);
    column(Tables.value(u"Q"_s), u"QB"_s);
    for (const QString &described : columns) {
        const QString name = described.section(u'>', 0, 0);
        const QString parent = described.section(u'>', 1).section(u':', 0, 0).remove(u'*');
        const QString keyName = described.contains(u':') ? described.section(u':', 1).remove(u'*') : QString();
        const long parentTable = Tables.value(parent.section(u'.', 0, 0));
        const long parentColumn = column(parentTable, parent.section(u'.', 1));
        const long child = column(t, name);
        db.execute(u"UPDATE [Column] SET [Role] = 'Foreign Key', [FK COL TAB Id] = ?, [FK COL Id] = ?, "
                   "[Foreign Key Name] = ? WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = ?"_s,
                   {qlonglong(parentTable), qlonglong(parentColumn), keyName.isEmpty() ? QVariant() : keyName,
                    qlonglong(t), qlonglong(child)});
        if (described.endsWith(u'*')) {
            db.execute(u"INSERT INTO [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
                       "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], "
                       "[FK Parent COL Id], [Increment parent count], [Quantity children per parent]) "
                       "VALUES (1, 1, 1, ?, ?, ?, ?, ?, 1, 1)"_s,
                       {qlonglong(t), qlonglong(child), qlonglong(parentTable), qlonglong(parentTable),
                        qlonglong(parentColumn)});
        }
    }
    const db::Recordset all =
        db.openRecordset(u"SELECT [Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ?"_s, {qlonglong(t)});
    for (db::Recordset rs = all; !rs.eof(); rs.moveNext()) {
        db.execute(u"INSERT INTO [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                   "[FK TTR Id], [FK COL Id], [Code Generate Data Type], [Flag Exclude]) "
                   "VALUES (?, ?, 1, ?, 1, 1, ?, 'D', 0)"_s,
                   {rs.value(0), rs.value(0), qlonglong(t), rs.value(0)});
    }

    QStringList found;
    for (const partlySetKeys::PartlySetKey &key : partlySetKeys::fPartlySetKeys(db, 1, 1)) {
        QStringList fromParent;
        QStringList own;
        for (const partlySetKeys::KeyColumn &c : key.fromParent) {
            fromParent << c.name;
        }
        for (const partlySetKeys::KeyColumn &c : key.own) {
            own << c.name;
        }
        found << key.columns.join(u", "_s) + u" / "_s + fromParent.join(u", "_s) + u" / "_s + own.join(u", "_s) +
                     u" / "_s + key.parentTableName;
    }
    QCOMPARE(found, partly);
}

QTEST_MAIN(tst_PartlySetKeys)
#include "tst_partlysetkeys.moc"
