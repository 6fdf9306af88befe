/*
 * Drives a first run of the whole program against each live test server. It creates a customer
 * table and an orders table whose key references customer, reads them into the definition "Shop"
 * through the connection forms, connects, and then opens New Scenario. Nested dialog handlers
 * answer each window as it opens: the rule editor drags both default tables into the scenario and
 * presses Generate, the run window targets a database, and any question box is recorded as a
 * failure. The test then checks the dialogs shown, the messages, and the rows and keys written to
 * the server.
 */
#include "Controls.h"
#include "FormSupport.h"
#include "LiveServers.h"
#include "TestSupport.h"

#include "definitions/frmDatabaseConnection.h"
#include "platform/MessageDialog.h"
#include "ruleeditor/frmTTR.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;

namespace
{

// The table statements write "%1" for this schema, and the count queries put it before each table
// name.
const QString Schema = u"kv_ruleedit"_s;

} // namespace

//! A user's first run: a definition read from the test server, a new scenario, its tables
//! dragged into it in the rule editor, and Generate into the same server. The drags go through
//! the handlers that the trees' mouse events call; offscreen Qt cannot run a real drag.
class tst_RuleEditorLive : public QObject
{
    Q_OBJECT

private slots:
    void aNewScenarioFilledByDragAndDropGeneratesIntoTheServer_data();
    void aNewScenarioFilledByDragAndDropGeneratesIntoTheServer();
};

void tst_RuleEditorLive::aNewScenarioFilledByDragAndDropGeneratesIntoTheServer_data()
{
    // Adds one data row per live server kind; each row supplies the LiveServerKind that the test
    // fetches as server.
    test::addLiveServerRows();
}

void tst_RuleEditorLive::aNewScenarioFilledByDragAndDropGeneratesIntoTheServer()
{
    QFETCH(test::LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    test::LiveSchema schema(server, Schema);
    // customer takes the server's own timestamp type, so the same statement runs on each server.
    // orders.customer_id references customer, so the server refuses any order whose customer is
    // not already stored.
    schema.execute({u"CREATE TABLE %1.customer (id integer PRIMARY KEY, name varchar(30) NOT NULL, joined date, "
                    "last_seen "_s +
                        schema.server().timestampType + u")"_s,
                    u"CREATE TABLE %1.orders (id integer PRIMARY KEY, customer_id integer NOT NULL REFERENCES "
                    "%1.customer (id), note varchar(40), amount numeric(10,2))"_s});
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    ScriptedUi &ui = fx.ui();
    // What the first start of the program writes: its options.
    modOptionsMaintenance::LoadOptions();
    frmMain *main = frmMain::load();

    test::readLiveSchemaThroughForms(ui, u"Shop"_s, Schema, schema.connectionString());
    QCOMPARE(gDBSName, u"Shop"_s);
    // The definition read must be current as "Shop" before the connect tool runs; the test then
    // requires gTargetState to be "C".
    main->SSActiveToolBars1_ToolClick(u"ID_DBSConnect"_s);
    QCOMPARE(gTargetState, u"C"_s);

    // New Scenario opens the rule editor on it; the tables are dragged in and generated.
    QString editorError;
    QString runWindow;
    // Queues the text for the next input prompt that the program asks.
    ui.input(u"First run"_s);
    // Registered before the tool click that opens the editor; the value it returns becomes the
    // editor's result.
    ui.dialog([&](QDialog &editor) {
        auto &form = static_cast<frmTTR &>(editor);
        auto *defaults = control<QTreeWidget>(form, u"TListTSO"_s);
        auto *rules = control<QTreeWidget>(form, u"TListTTR"_s);
        QTreeWidgetItem *tables = defaults->topLevelItem(0);
        // The first top-level item of the default tree holds the schema's tables. Any count but
        // two is recorded, and the editor is rejected.
        if (tables->childCount() != 2) {
            editorError = u"the default tree shows "_s + QString::number(tables->childCount()) + u" tables"_s;
            return int(QDialog::Rejected);
        }
        for (int i = 0; i < tables->childCount(); ++i) {
            defaults->setCurrentItem(tables->child(i));
            // A press, then a left-button move 40 pixels lower, starts dragging the current table;
            // the drop lands on the first top-level item of the rules tree.
            form.TListTSO_MouseDown(QPointF(20, 20));
            form.TListTSO_MouseMove(Qt::LeftButton, QPointF(20, 60));
            form.TListTTR_DragDrop(rules->topLevelItem(0));
        }
        // Queued before Generate is pressed, so it answers the run window. Its inner handler turns
        // any question box into the test's error and rejects it.
        ui.dialog([&](QDialog &run) {
            runWindow = run.objectName();
            ui.dialog([&](QDialog &question) {
                editorError = fWithoutBreaks(control<QLabel>(question, u"lblQuestion"_s)->text());
                return int(QDialog::Rejected);
            });
            control<QRadioButton>(run, u"optDatabase"_s)->setChecked(true);
            control<QComboBox>(run, u"cboDatabase"_s)->setCurrentText(u"Sybase"_s);
            QTest::mouseClick(control<QPushButton>(run, u"cmdGenerateData"_s), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        // Generate needs a current rule; gTTRId is saved to prove that Generate keeps it.
        rules->setCurrentItem(rules->topLevelItem(0)->child(0));
        const long shown = gTTRId;
        QTest::mouseClick(control<QPushButton>(form, u"cmdGenerate"_s), Qt::LeftButton);
        if (gTTRId != shown) {
            editorError = u"Generate lost the current rule"_s;
        }
        QTest::mouseClick(control<QPushButton>(form, u"cmdCancel"_s), Qt::LeftButton);
        return form.result();
    });
    // Runs the whole queued chain; by the time it returns, every handler has run.
    main->SSActiveToolBars1_ToolClick(u"ID_NewTS"_s);
    QVERIFY2(editorError.isEmpty(), qPrintable(editorError));
    QCOMPARE(runWindow, u"frmGenerateData"_s);
    QStringList messages;
    for (const auto &message : ui.messages) {
        messages << message.text;
    }
    // The run went through without its question box or an error message.
    QVERIFY2(ui.dialogsShown == (QStringList{u"frmDatabaseConnection"_s, u"frmTTR"_s, u"frmGenerateData"_s}),
             qPrintable(ui.dialogsShown.join(u' ') + u"\n"_s + messages.join(u'\n')));
    // "rror" matches both "Error" and "error".
    QVERIFY2(!messages.join(u'\n').contains(u"rror"_s), qPrintable(messages.join(u'\n')));

    db::Database &target = schema.db();
    const qint64 customers = target.scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".customer"_s).toLongLong();
    QCOMPARE(customers, 100);
    // A hundred rows each. The join below also counts 100, so every order's customer_id found a
    // customer.
    QCOMPARE(target.scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".orders"_s).toLongLong(), 100);
    // Every order names a customer that exists: the keys landed with the rows.
    QCOMPARE(target
                 .scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".orders o JOIN "_s + Schema +
                         u".customer c ON c.id = o.customer_id"_s)
                 .toLongLong(),
             100);
    QCOMPARE(target.scalar(u"SELECT COUNT(DISTINCT id) FROM "_s + Schema + u".customer"_s).toLongLong(), 100);
    // Unloads the main form and drops both global connections so the next server's row starts
    // without them.
    frmMain::unload();
    gADOConnection.reset();
    gDAODatabase.reset();
}

QTEST_MAIN(tst_RuleEditorLive)
#include "tst_ruleeditor_live.moc"
