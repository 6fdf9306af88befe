#pragma once

#include "tools/ToolConnection.h"
#include "tools/modSQLBuilder.h"

#include <QDialog>
#include <QVector>

#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace Ui
{
class frmSQLBuilder;
}

namespace kestrova
{

//! Builds SQL text from lists, runs it on the connection gSQLBuilderRole names and, on Close,
//! hands the text back into its caller's box (gSQLBuilderCaller "frmTTR_Where" or "frmViewData").
class frmSQLBuilder : public QDialog
{
    Q_OBJECT

public:
    //! callerBox is the caller's box text, read at load and written by Close; null for no caller.
    //! connection, when given, is the caller's own connection, run on in place of one of ours.
    explicit frmSQLBuilder(QString *callerBox, QWidget *parent = nullptr, db::Database *connection = nullptr,
                           const QString &protocol = {});
    ~frmSQLBuilder() override;

    //! Inserts the text at the caret of the SQL text, in place of a selection.
    void fUpdateSQLStatement(const QString &text);
    QLabel *sbrPanel() const { return m_panel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void lstSQLStatement_Click();
    void lstOperator_Click();
    void lstFunction_Click();
    void lstColumn_Click();
    void lstTable_Click();
    void lstTable_DblClick(QListWidgetItem *item);
    void cmClear_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdRun_Click();
    void cmdClose_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
    //! Runs the list's click handler for every entry chosen, by a click, the keyboard or the program.
    void connectChoices(QListWidget *list, void (frmSQLBuilder::*handler)());
    void insertChosen(modSQLBuilder::ListKind list, QListWidgetItem *item);
    bool settleConnection();
    //! How the connection that Run uses writes names, made now when need be; null without one.
    const db::ServerNames *connectionNames();

    std::unique_ptr<Ui::frmSQLBuilder> ui;
    QLabel *m_panel = nullptr;
    QString *m_callerBox = nullptr;
    QVector<modSQLBuilder::TableEntry> m_tables; //!< the definition's table behind each entry of lstTable
    ToolConnection m_connection;
    db::Database *m_callerConnection = nullptr;
    QString m_callerProtocol;
    std::optional<db::ServerNames> m_names;
    bool m_toldNamesAsListed = false;           //!< no connection could be made for the names, and the user knows
    const QListWidget *m_pressedList = nullptr; //!< the list last pressed with the mouse
    int m_rowAtPress = -1;                      //!< and its chosen row just before that press
};

} // namespace kestrova
