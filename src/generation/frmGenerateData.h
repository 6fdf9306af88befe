#pragma once

#include "generation/modGenerateData.h"

#include <QDialog>

class QLabel;

#include <memory>

namespace Ui
{
class frmGenerateData;
}

namespace kestrova
{

class RunWindowEvents;
class StatusPanel;

//! The run window "Generate SQL": chooses the target format and the output (the target database
//! or a file), starts the current scenario's run and follows its progress.
class frmGenerateData : public QDialog, public modGenerateData::RunWindow
{
    Q_OBJECT

public:
    explicit frmGenerateData(QWidget *parent = nullptr);
    ~frmGenerateData() override;

    //! Enables the controls for the chosen output kind and scenario type.
    void Enable_Disable();
    //! Selects the target format of the definition's target connection.
    void setcboDatabase();
    //! Names, pictures and comment for the scenario type and the definition's source.
    void fUpdateGenerateData();
    //! Counts the rows and tables of an insert run and sets the progress up.
    void fInitProgressInsertSQL();
    //! Sets the progress up for a total of rows; a total below 1 becomes 1.
    void fInit_ProgressVariables(long &total);
    //! Counts the delete statements and tables of a delete run and sets the progress up.
    void fInitProgressDeleteSQL();

    // What a run asks of its window.
    bool optTextFile() const override;
    bool optDatabase() const override;
    QString txtTextFile() const override;
    void setStatusText(const QString &text) override;
    //! What panel 1 of the status bar says.
    QString statusText() const;
    void addOneToQtyNumber() override;
    void fProgress_Increment() override;
    void keepAlive() override;
    void showRunError(const std::exception &error, const modGenerateData::RunState &run) override;
    void runStoppedAfter(long rowsSent) override;
    void ruleEndedEarly(const QString &tableName, long rowsWritten, long rowsPlanned) override;
    void deletesStay(const QStringList &statements) override;
    void numberingMoved(const QString &told) override;
    void targetNotAnswered(const QString &told) override;
    void runDeclined(const QString &why) override;
    bool confirmOutputFile() override;
    bool confirmDeletion() override;

    //! Form_Unload: the window forgets the current table rule.
    void done(int result) override;

private slots:
    void cmdGenerateData_Click();
    void cmdBrowseDBConnection_Click();
    void cmdBrowseTextFile_Click();
    void cmdViewData_Click();
    void cmdViewFile_Click();
    void cmdClose_Click();
    //! Setting the option in code runs its click handling, as a click does.
    void optDatabase_Toggled(bool checked);
    void optDatabase_Click();
    void optTextFile_Click();
    //! The user chose a format: a file run keeps it.
    void cboDatabase_Click();
    void cboDatabase_Change(const QString &format);

private:
    void Form_Load();
    //! The formats offered: "Text File - Delimited" only for a file.
    void showTargetFormats();
    bool selectFormat(const QString &format);
    //! DataFile1.txt in the folder of delimited files for that format, else DataFile1.sql in the
    //! folder of SQL scripts.
    QString defaultFile(const QString &format) const;
    //! Step 7 of a run: pointer and run picture back to rest; the status panel says what the run
    //! did, and the bar is full after a run that came to its end, empty after one that stopped.
    void resetAfterRun(const QString &outcome, bool finished);
    //! What a finished run did: how many rows (or delete statements) went where.
    QString runOutcome(bool toDatabase, const QString &path) const;
    //! The definition row of gDBSId, with the message when it is missing.
    bool readDefinitionRow(db::Recordset &definition);
    bool exportFileDefinition() const;
    //! Hands a written file to the editor; a file that no application opens is named in a message.
    void openWithEditor(const QString &path);
    void handOverFile(const QString &path);
    void showQtyNumber();
    //! None of an earlier run's figures stay: status, bar and counters back to their start.
    void clearFigures();
    //! An action that did not run says so, and why, with none of an earlier run's figures.
    void notRun(const QString &why);
    //! Makes the counters wide enough for the largest count they will show.
    void sizeCounters(long total);

    std::unique_ptr<Ui::frmGenerateData> ui;
    //! Panel 1 of the status bar: its text (sbrPanel1) in a box that scrolls when it is long.
    StatusPanel *m_status = nullptr;
    QLabel *m_panel = nullptr;
    bool mTargetIsOther = false;
    QString mReportStyle;
    QString mDirSql;
    QString mDirOutputTextFiles;
    //! The format of a file run: the options' format until the user chooses another for a file.
    QString mFileFormat;
    long mTotalRows = 1;
    long mNextStepAt = 1;
    long mRowsDone = 0;
    long mQtyNumber = 0;
    //! Rows a stopped database run left in the target; -1 while none stopped.
    long mRowsLeft = -1;
    //! The error that ended the last run, as its question box showed it; empty when none did.
    QString mRunError;
    //! Why the last run did not start, after a No to its question; empty when it started.
    QString mDeclined;
    //! The table rules of the run that ended when their values ran out, as the status names them.
    QStringList mEndedEarly;
    //! The statements a stopped delete run ran before it stopped, with their rows.
    QStringList mDeletesStay;
    //! What the last run did to the numbering of columns the server numbers, a sentence each.
    QStringList mNumberingMoved;
    //! The window's events while a run works (none at rest).
    std::unique_ptr<RunWindowEvents> mRunEvents;
};

} // namespace kestrova
