#include "platform/Database.h"
#include "platform/RecordsetGrid.h"
#include "platform/RecordsetModel.h"
#include "platform/ScriptedUi.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

namespace
{

//! Weights whose values differ past a spin box's two decimals, and a kind that no choice names.
class WeightGrid
{
public:
    WeightGrid()
    {
        db = db::Database::createFile(dir.filePath(u"weights.db"_s));
        db->execute(u"CREATE TABLE [Weight] ([Id] INTEGER NOT NULL UNIQUE, [Kg] DOUBLE, [Kind] TEXT(1))"_s);
        db->execute(u"INSERT INTO [Weight] VALUES (1, 1.000001, 'X'), (2, 1.000002, 'C'), (3, 1.000003, NULL)"_s);
        model = std::make_unique<RecordsetModel>(QVector<RecordsetModel::Column>{
            {.caption = u"Id"_s, .field = u"Id"_s, .visible = false, .readOnly = true},
            {.caption = u"Kg"_s, .field = u"Kg"_s},
            {.caption = u"Kind"_s, .field = u"Kind"_s, .choices = {{u"C"_s, u"Cat"_s}, {u"D"_s, u"Dog"_s}}}});
        model->setEditable(true);
        model->setRecordset(db->openRecordset(u"SELECT * FROM [Weight] ORDER BY [Id]"_s), db.get());
        view.setModel(model.get());
        grid = std::make_unique<RecordsetGrid>(&view, model.get());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    QStringList stored() const
    {
        QStringList rows;
        for (db::Recordset r = db->openRecordset(u"SELECT [Kg], [Kind] FROM [Weight] ORDER BY [Id]"_s); !r.eof();
             r.moveNext()) {
            rows << QString::number(r.value(0).toDouble(), 'g', QLocale::FloatingPointShortest) + u'|' +
                        r.value(1).toString();
        }
        return rows;
    }

    //! Opens the cell's editor as F2 does and hands it back.
    QWidget *open(int row, int column)
    {
        grid->setCurrentRow(row);
        view.setCurrentIndex(model->index(row, column));
        QTest::keyClick(&view, Qt::Key_F2);
        return QApplication::focusWidget();
    }

    ScriptedUiScope ui;
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<RecordsetModel> model;
    QTableView view;
    std::unique_ptr<RecordsetGrid> grid;
};

//! Notes of which one is longer than a line editor holds unless told otherwise.
class NoteGrid
{
public:
    NoteGrid()
    {
        db = db::Database::createFile(dir.filePath(u"notes.db"_s));
        db->execute(u"CREATE TABLE [Note] ([Id] INTEGER NOT NULL UNIQUE, [Text] TEXT)"_s);
        db->execute(u"INSERT INTO [Note] VALUES (1, ?), (2, 'short')"_s, {Long});
        model = std::make_unique<RecordsetModel>(QVector<RecordsetModel::Column>{
            {.caption = u"Id"_s, .field = u"Id"_s, .readOnly = true}, {.caption = u"Text"_s, .field = u"Text"_s}});
        model->setEditable(true);
        model->setRecordset(db->openRecordset(u"SELECT * FROM [Note] ORDER BY [Id]"_s), db.get());
        grid = std::make_unique<RecordsetGrid>(&view, model.get());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    QStringList stored() const
    {
        QStringList rows;
        for (db::Recordset r = db->openRecordset(u"SELECT [Text] FROM [Note] ORDER BY [Id]"_s); !r.eof();
             r.moveNext()) {
            rows << r.value(0).toString();
        }
        return rows;
    }

    static inline const QString Long = u"abcdefghij"_s.repeated(7000);
    ScriptedUiScope ui;
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<RecordsetModel> model;
    QTableView view;
    std::unique_ptr<RecordsetGrid> grid;
};

} // namespace

class tst_RecordsetGrid : public QObject
{
    Q_OBJECT

private slots:
    void aCellOpenedAndLeftWritesNothing();
    void aTypedValueIsStillWritten();
    void aLongValueOpensWholeAndLeftWritesNothing_data();
    void aLongValueOpensWholeAndLeftWritesNothing();
};

void tst_RecordsetGrid::aCellOpenedAndLeftWritesNothing()
{
    WeightGrid g;
    const QStringList before = g.stored();
    const qint64 sent = g.db->statementsSent();
    for (int row = 0; row < 3; ++row) {
        for (const int column : {1, 2}) {
            QWidget *editor = g.open(row, column);
            QVERIFY(editor != nullptr && editor != &g.view);
            QTest::keyClick(editor, Qt::Key_Tab);
        }
    }
    g.grid->setCurrentRow(0);
    QCOMPARE(g.model->pendingRow(), -1);
    QCOMPARE(g.db->statementsSent() - sent, 0);
    QCOMPARE(g.stored(), before);
}

void tst_RecordsetGrid::aTypedValueIsStillWritten()
{
    WeightGrid g;
    QWidget *editor = g.open(1, 1);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, u"3"_s);
    QTest::keyClick(editor, Qt::Key_Tab);
    // A kind no choice names shows none: the first choice, picked, is written.
    editor = g.open(0, 2);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Tab);
    g.grid->setCurrentRow(2);
    QCOMPARE(g.stored(), (QStringList{u"1.000001|C"_s, u"3|C"_s, u"1.000003|"_s}));
}

void tst_RecordsetGrid::aLongValueOpensWholeAndLeftWritesNothing_data()
{
    QTest::addColumn<QString>("leave");
    for (const char *leave : {"Tab", "Enter", "Esc", "click"}) {
        QTest::newRow(leave) << QString::fromLatin1(leave);
    }
}

void tst_RecordsetGrid::aLongValueOpensWholeAndLeftWritesNothing()
{
    QFETCH(QString, leave);
    NoteGrid g;
    const qint64 sent = g.db->statementsSent();
    g.grid->setCurrentRow(0);
    g.view.setCurrentIndex(g.model->index(0, 1));
    QTest::keyClick(&g.view, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text().size(), NoteGrid::Long.size());
    QCOMPARE(editor->text(), NoteGrid::Long);
    if (leave == u"click"_s) {
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.view.visualRect(g.model->index(1, 0)).center());
    } else {
        QTest::keyClick(editor, leave == u"Tab"_s     ? Qt::Key_Tab
                                : leave == u"Enter"_s ? Qt::Key_Return
                                                      : Qt::Key_Escape);
    }
    g.grid->setCurrentRow(1);
    QCOMPARE(g.db->statementsSent() - sent, 0);
    QCOMPARE(g.stored(), (QStringList{NoteGrid::Long, u"short"_s}));

    // A letter typed at its end is written with the whole of it.
    g.grid->setCurrentRow(0);
    g.view.setCurrentIndex(g.model->index(0, 1));
    QTest::keyClick(&g.view, Qt::Key_F2);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, u"!"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    g.grid->setCurrentRow(1);
    QCOMPARE(g.stored(), (QStringList{NoteGrid::Long + u'!', u"short"_s}));
}

QTEST_MAIN(tst_RecordsetGrid)
#include "tst_recordsetgrid.moc"
