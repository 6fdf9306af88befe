#include "Controls.h"
#include "FormSupport.h"
#include "LiveServers.h"
#include "TestSupport.h"

#include "definitions/frmDatabaseConnection.h"
#include "platform/MessageDialog.h"
#include "ruleeditor/frmParentChildDiagram.h"
#include "ruleeditor/frmTTR.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;

namespace
{

const QString Schema = u"kv_fkdiagram"_s;

//! Selects the first item that begins with the text; false when there is none.
bool choose(QComboBox *list, const QString &start)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).startsWith(start, Qt::CaseInsensitive)) {
            list->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

//! The tables of the scenario's rule tree, top to bottom.
QStringList treeOrder(QTreeWidget *rules)
{
    QStringList tables;
    QTreeWidgetItem *scenario = rules->topLevelItem(0);
    for (int i = 0; i < scenario->childCount(); ++i) {
        tables << scenario->child(i)->text(0).section(u' ', 0, 0);
    }
    return tables;
}

//! Selects the child item of `parent` whose text begins with the word; nullptr when there is none.
QTreeWidgetItem *childNamed(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &word)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0).section(u' ', 0, 0).compare(word, Qt::CaseInsensitive) == 0) {
            tree->setCurrentItem(parent->child(i));
            return parent->child(i);
        }
    }
    return nullptr;
}

} // namespace

//! Foreign keys resolved in the diagram and generated into a server that enforces them. A
//! shipment names an order line by a composite key and a carrier; the line names its order, the
//! order its customer; a carrier names a customer by a constant. The user's rule tree holds carrier
//! and shipment; the diagram adds the parents.
class tst_ParentChildDiagramLive : public QObject
{
    Q_OBJECT

private slots:
    void dependenciesSetInTheDiagramGenerateRowsThatKeepTheKeys_data();
    void dependenciesSetInTheDiagramGenerateRowsThatKeepTheKeys();
};

void tst_ParentChildDiagramLive::dependenciesSetInTheDiagramGenerateRowsThatKeepTheKeys_data()
{
    test::addLiveServerRows();
}

void tst_ParentChildDiagramLive::dependenciesSetInTheDiagramGenerateRowsThatKeepTheKeys()
{
    QFETCH(test::LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    test::LiveSchema schema(server, Schema);
    schema.execute({
        u"CREATE TABLE %1.customer (id integer PRIMARY KEY, name varchar(30) NOT NULL)"_s,
        u"CREATE TABLE %1.carrier (id integer PRIMARY KEY, name varchar(30) NOT NULL, home_customer_id integer NOT "
        "NULL REFERENCES %1.customer (id))"_s,
        u"CREATE TABLE %1.orders (id integer PRIMARY KEY, customer_id integer NOT NULL REFERENCES %1.customer (id))"_s,
        u"CREATE TABLE %1.line (order_id integer NOT NULL REFERENCES %1.orders (id), line_no integer NOT NULL, "
        "PRIMARY KEY (order_id, line_no))"_s,
        u"CREATE TABLE %1.shipment (id integer PRIMARY KEY, order_id integer NOT NULL, line_no integer NOT NULL, "
        "carrier_id integer NOT NULL REFERENCES %1.carrier (id), "
        "FOREIGN KEY (order_id, line_no) REFERENCES %1.line (order_id, line_no))"_s,
    });
    test::RepositoryFixture fx;
    QVERIFY(fx.isValid());
    ScriptedUi &ui = fx.ui();
    modOptionsMaintenance::LoadOptions();
    frmMain *main = frmMain::load();

    test::readLiveSchemaThroughForms(ui, u"Shipping"_s, Schema, schema.connectionString());
    QCOMPARE(gDBSName, u"Shipping"_s);
    main->SSActiveToolBars1_ToolClick(u"ID_DBSConnect"_s);
    QCOMPARE(gTargetState, u"C"_s);

    // A new scenario with the tables the user wants, in the order dragged: three carriers, then
    // shipments; every carrier's home customer is customer 1.
    QString error;
    QStringList dragged;
    ui.input(u"Ship"_s);
    ui.dialog([&](QDialog &editor) {
        auto &form = static_cast<frmTTR &>(editor);
        auto *defaults = control<QTreeWidget>(form, u"TListTSO"_s);
        auto *rules = control<QTreeWidget>(form, u"TListTTR"_s);
        for (const QString &name : {u"carrier"_s, u"shipment"_s}) {
            if (childNamed(defaults, defaults->topLevelItem(0), name) == nullptr) {
                error = u"no default rule of "_s + name;
                return int(QDialog::Rejected);
            }
            form.TListTSO_MouseDown(QPointF(20, 20));
            form.TListTSO_MouseMove(Qt::LeftButton, QPointF(20, 60));
            QTreeWidgetItem *scenario = rules->topLevelItem(0);
            form.TListTTR_DragDrop(scenario->childCount() > 0 ? scenario->child(scenario->childCount() - 1) : scenario);
        }
        dragged = treeOrder(rules);
        QTreeWidgetItem *carrier = childNamed(rules, rules->topLevelItem(0), u"carrier"_s);
        if (carrier != nullptr) {
            control<QLineEdit>(form, u"txtTabStart"_s)->setText(u"1"_s);
            control<QLineEdit>(form, u"txtTabEnd"_s)->setText(u"3"_s);
            QTest::mouseClick(control<QPushButton>(form, u"cmdApply"_s), Qt::LeftButton);
        }
        if (carrier == nullptr || childNamed(rules, carrier, u"home_customer_id"_s) == nullptr) {
            error = u"no column rule of carrier.home_customer_id in "_s + dragged.join(u", "_s);
        } else {
            control<QLineEdit>(form, u"txtConstVal"_s)->setText(u"1"_s);
            QTest::mouseClick(control<QPushButton>(form, u"cmdApply"_s), Qt::LeftButton);
        }
        QTest::mouseClick(control<QPushButton>(form, u"cmdCancel"_s), Qt::LeftButton);
        return form.result();
    });
    main->SSActiveToolBars1_ToolClick(u"ID_NewTS"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(dragged, (QStringList{u"carrier"_s, u"shipment"_s}));

    // Set Foreign Keys: 24 shipments, two for each of 12 order lines (the whole key from one
    // line), eight for each of the 3 carriers, which the user's carrier rule writes; three lines
    // for each of 4 orders, two orders for each of 2 customers.
    QString keyShownWhole;
    ui.dialog([&](QDialog &dialog) {
        auto &form = static_cast<frmParentChildDiagram &>(dialog);
        auto *rules = control<QComboBox>(form, u"cboTTR"_s);
        auto *fks = control<QComboBox>(form, u"cboFK"_s);
        const auto set = [&form](const QString &name, const QString &text) {
            control<QLineEdit>(form, name)->setText(text);
        };
        const auto apply = [&form] { QTest::mouseClick(control<QPushButton>(form, u"cmdApply"_s), Qt::LeftButton); };
        const auto resolve = [&](const QString &fk, const QString &end, bool generate, const QString &each) {
            if (!choose(fks, fk)) {
                error = u"no foreign key "_s + fk + u" in "_s + rules->currentText();
                return;
            }
            set(u"txtParStart"_s, u"1"_s);
            set(u"txtParEnd"_s, end);
            control<QCheckBox>(form, u"chkGenerate"_s)->setChecked(generate);
            set(u"txtQtyGenerate"_s, each);
            set(u"txtIncrement"_s, each);
            apply();
        };
        if (!choose(rules, u"shipment"_s)) {
            error = u"no shipment rule"_s;
        }
        set(u"txtChildStart"_s, u"1"_s);
        set(u"txtChildEnd"_s, u"24"_s);
        resolve(u"order_id"_s, u"12"_s, true, u"2"_s);
        // The other column of the key shows the key as set.
        choose(fks, u"line_no"_s);
        keyShownWhole = control<QLineEdit>(form, u"txtParEnd"_s)->text() + u" "_s +
                        (control<QCheckBox>(form, u"chkGenerate"_s)->isChecked() ? u"G"_s : u"-"_s) + u" "_s +
                        control<QLineEdit>(form, u"txtQtyGenerate"_s)->text();
        resolve(u"carrier_id"_s, u"3"_s, false, u"8"_s);
        if (!choose(rules, u"line"_s)) {
            error = u"the generated line rule is not listed"_s;
        }
        resolve(u"order_id"_s, u"4"_s, true, u"3"_s);
        if (!choose(rules, u"orders"_s)) {
            error = u"the generated orders rule is not listed"_s;
        }
        resolve(u"customer_id"_s, u"2"_s, true, u"2"_s);
        QTest::mouseClick(control<QPushButton>(form, u"cmdClose"_s), Qt::LeftButton);
        return form.result();
    });
    ui.clearRecord();
    main->SSActiveToolBars1_ToolClick(u"ID_ParentChildDiagram"_s);
    QCOMPARE(ui.dialogsShown, QStringList{u"frmParentChildDiagram"_s});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.isEmpty() ? QString() : ui.lastMessage().text));
    QCOMPARE(keyShownWhole, u"12 G 2"_s);

    // The rule tree keeps carrier before shipment; each parent the diagram made stands before
    // the first rule that needs it, and customer, which carrier's constant key needs, before it.
    QStringList tree;
    ui.dialog([&](QDialog &editor) {
        tree = treeOrder(control<QTreeWidget>(editor, u"TListTTR"_s));
        QTest::mouseClick(control<QPushButton>(editor, u"cmdCancel"_s), Qt::LeftButton);
        return editor.result();
    });
    main->SSActiveToolBars1_ToolClick(u"ID_TbtEdit"_s);
    QCOMPARE(tree, (QStringList{u"customer"_s, u"carrier"_s, u"orders"_s, u"line"_s, u"shipment"_s}));

    ui.dialog([&](QDialog &run) {
        ui.dialog([&](QDialog &question) {
            error = fWithoutBreaks(control<QLabel>(question, u"lblQuestion"_s)->text());
            return int(QDialog::Rejected);
        });
        control<QRadioButton>(run, u"optDatabase"_s)->setChecked(true);
        control<QComboBox>(run, u"cboDatabase"_s)->setCurrentText(u"Sybase"_s);
        QTest::mouseClick(control<QPushButton>(run, u"cmdGenerateData"_s), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    main->SSActiveToolBars1_ToolClick(u"ID_GenData"_s);
    QStringList messages;
    for (const auto &message : ui.messages) {
        messages << message.text;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(!messages.join(u'\n').contains(u"rror"_s), qPrintable(messages.join(u'\n')));

    const auto rows = [&schema](const QString &sql) { return schema.db().scalar(sql).toLongLong(); };
    QCOMPARE(rows(u"SELECT COUNT(*) FROM "_s + Schema + u".customer"_s), 2);
    QCOMPARE(rows(u"SELECT COUNT(*) FROM "_s + Schema + u".carrier"_s), 3);
    QCOMPARE(rows(u"SELECT COUNT(*) FROM "_s + Schema + u".orders"_s), 4);
    QCOMPARE(rows(u"SELECT COUNT(*) FROM "_s + Schema + u".line"_s), 12);
    QCOMPARE(rows(u"SELECT COUNT(*) FROM "_s + Schema + u".shipment"_s), 24);
    // The keys were resolved as the quantities say: every customer has two orders, every order
    // three lines, every line two shipments, every carrier eight.
    QCOMPARE(rows(u"SELECT COUNT(DISTINCT customer_id) FROM "_s + Schema + u".orders"_s), 2);
    QCOMPARE(rows(u"SELECT COUNT(DISTINCT order_id) FROM "_s + Schema + u".line"_s), 4);
    QCOMPARE(rows(u"SELECT COUNT(*) FROM (SELECT DISTINCT order_id, line_no FROM "_s + Schema + u".shipment) s"_s), 12);
    QCOMPARE(rows(u"SELECT COUNT(DISTINCT carrier_id) FROM "_s + Schema + u".shipment"_s), 3);
    frmMain::unload();
    gADOConnection.reset();
    gDAODatabase.reset();
}

QTEST_MAIN(tst_ParentChildDiagramLive)
#include "tst_parentchilddiagram_live.moc"
