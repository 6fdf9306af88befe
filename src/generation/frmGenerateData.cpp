#include "generation/frmGenerateData.h"
#include "ui_frmGenerateData.h"

#include "definitions/DatabaseConnections.h"
#include "generation/RunState.h"
#include "generation/RunWindowEvents.h"
#include "generation/modDeleteData.h"
#include "options/OptionsRecord.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/StatusPanel.h"
#include "platform/UiService.h"
#include "shell/FormToolkit.h"
#include "shell/ShellPictures.h"
#include "shell/frmMain.h"
#include "shell/frmQuestion.h"
#include "shell/modComboHelpers.h"
#include "shell/modCommonHelpers.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"
#include "shell/modSequentialFileServices.h"
#include "tools/frmLoadTable.h"
#include "tools/frmViewData.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

const QString TextFileFormat = u"Text File - Delimited"_s;
const QString UnexpectedError = u"Unexpected error occurred in the Generate SQL window."_s;
const QString Stopped = u"The run stopped before its end"_s;

//! A folder of the options and a file name: the folder loses one trailing separator and the two
//! are joined by "/", whatever the option holds.
QString joinPath(QString folder, const QString &fileName)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    return folder.isEmpty() ? fileName : folder + u'/' + fileName;
}

using db::idValue;

//! Why a file run did not start when its file was not to be written.
QString fileKeptText(const QString &path)
{
    return path.isEmpty() ? u"no text file was named"_s : path + u" already exists and was kept"_s;
}

} // namespace

frmGenerateData::frmGenerateData(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmGenerateData>())
{
    ui->setupUi(this);
    // A panel in place of the bar's own message, so that a long text (a full disk's reason, the
    // rules that ended early, the sequences a run moved) wraps, and scrolls where the screen
    // leaves no room for it, instead of being cut at the window's edge.
    m_status = new StatusPanel(ui->sbr);
    m_panel = m_status->label();
    m_panel->setObjectName(u"sbrPanel1"_s);
    ui->sbr->addWidget(m_status, 1);
    ui->picInsert->setPixmap(shellPictures::toolIcon(u"ID_GenData"_s).pixmap(32, 32));
    ui->picDelete->setPixmap(shellPictures::toolIcon(u"ID_Delete"_s).pixmap(32, 32));
    ui->picGen->setPixmap(shellPictures::toolIcon(u"ID_GenData"_s).pixmap(24, 24));
    ui->picDB->setIcon(shellPictures::toolIcon(u"ID_GenData"_s));
    ui->picBrowseDBConnection->setIcon(shellPictures::toolIcon(u"ID_CONTarget"_s));
    ui->Picture1->setIcon(shellPictures::toolIcon(u"ID_ViewData"_s));
    ui->Picture2->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ui->picClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    connectGuarded(ui->cmdGenerateData, &QPushButton::clicked, this, &frmGenerateData::cmdGenerateData_Click,
                   UnexpectedError);
    connectGuarded(ui->cmdBrowseDBConnection, &QPushButton::clicked, this,
                   &frmGenerateData::cmdBrowseDBConnection_Click, UnexpectedError);
    connectGuarded(ui->cmdBrowseTextFile, &QPushButton::clicked, this, &frmGenerateData::cmdBrowseTextFile_Click,
                   UnexpectedError);
    connectGuarded(ui->cmdViewData, &QPushButton::clicked, this, &frmGenerateData::cmdViewData_Click);
    connectGuarded(ui->cmdViewFile, &QPushButton::clicked, this, &frmGenerateData::cmdViewFile_Click, UnexpectedError);
    connectGuarded(ui->cmdClose, &QPushButton::clicked, this, &frmGenerateData::cmdClose_Click);
    connectGuarded(ui->picDB, &QToolButton::clicked, this, &frmGenerateData::cmdGenerateData_Click, UnexpectedError);
    connectGuarded(ui->picBrowseDBConnection, &QToolButton::clicked, this,
                   &frmGenerateData::cmdBrowseDBConnection_Click, UnexpectedError);
    connectGuarded(ui->Picture1, &QToolButton::clicked, this, &frmGenerateData::cmdViewData_Click);
    connectGuarded(ui->Picture2, &QToolButton::clicked, this, &frmGenerateData::cmdViewFile_Click, UnexpectedError);
    connectGuarded(ui->picClose, &QToolButton::clicked, this, &frmGenerateData::cmdClose_Click);
    connectGuarded(ui->optDatabase, &QRadioButton::toggled, this, &frmGenerateData::optDatabase_Toggled,
                   UnexpectedError);
    connectGuarded(ui->optTextFile, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            optTextFile_Click();
        }
    });
    connectGuarded(ui->cboDatabase, &QComboBox::activated, this, &frmGenerateData::cboDatabase_Click, UnexpectedError);
    connectGuarded(ui->cboDatabase, &QComboBox::currentTextChanged, this, &frmGenerateData::cboDatabase_Change,
                   UnexpectedError);
    FormToolkit::selectOnFocus(ui->txtTextFile);
    Form_Load();
}

frmGenerateData::~frmGenerateData() = default;

void frmGenerateData::Form_Load()
{
    modComboHelpers::FillDBMSCombo(*ui->cboDatabase, gTSOType == u"D" ? u"DeleteSQL"_s : u"All"_s);
    const optionsRecord::StoredOptions options = optionsRecord::ReadStoredOptions();
    gTargetDBMS = options.targetDatabase;
    gDatabaseOwner = options.databaseOwner;
    gCodeDatabaseOwner = options.codeDatabaseOwner;
    mDirSql = options.dirSql;
    mDirOutputTextFiles = options.dirOutputTextFiles;
    if (ui->cboDatabase->count() > 0) {
        ui->cboDatabase->setCurrentIndex(0);
        selectFormat(gTargetDBMS);
    }
    ui->txtTextFile->setText(defaultFile(ui->cboDatabase->currentText()));
    fUpdateGenerateData();
    mFileFormat = ui->cboDatabase->currentText();
    m_status->setText({});
    // A delimited file, which the options or a definition read from an export file ask for, goes
    // to no database.
    (mFileFormat == TextFileFormat ? ui->optTextFile : ui->optDatabase)->setChecked(true);
}

QString frmGenerateData::defaultFile(const QString &format) const
{
    return format == TextFileFormat ? joinPath(mDirOutputTextFiles, u"DataFile1.txt"_s)
                                    : joinPath(mDirSql, u"DataFile1.sql"_s);
}

void frmGenerateData::cboDatabase_Click()
{
    if (ui->optTextFile->isChecked()) {
        mFileFormat = ui->cboDatabase->currentText();
    }
}

void frmGenerateData::cboDatabase_Change(const QString &format)
{
    // The default file follows the format; a file the user chose stays.
    const QString path = ui->txtTextFile->text();
    if (path != defaultFile(format) && (path == defaultFile(TextFileFormat) || path == defaultFile(QString()))) {
        ui->txtTextFile->setText(defaultFile(format));
    }
}

void frmGenerateData::done(int result)
{
    gTTRId = 0;
    QDialog::done(result);
}

bool frmGenerateData::selectFormat(const QString &format)
{
    const int index = ui->cboDatabase->findText(format, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        return false;
    }
    ui->cboDatabase->setCurrentIndex(index);
    return true;
}

void frmGenerateData::showTargetFormats()
{
    const bool textFile = ui->optTextFile->isChecked();
    const bool offerTextFile = textFile && gTSOType != u"D";
    const int index = ui->cboDatabase->findText(TextFileFormat, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (offerTextFile && index < 0) {
        ui->cboDatabase->addItem(TextFileFormat);
    } else if (!offerTextFile && index >= 0) {
        const bool wasCurrent = ui->cboDatabase->currentIndex() == index;
        ui->cboDatabase->removeItem(index);
        if (wasCurrent && ui->cboDatabase->count() > 0) {
            ui->cboDatabase->setCurrentIndex(0);
        }
    }
    if (textFile) {
        // A file is made in the format of the options (or the one last chosen for a file), not in
        // the one that the target connection fixed for a database run.
        selectFormat(mFileFormat);
    }
}

bool frmGenerateData::readDefinitionRow(db::Recordset &definition)
{
    definition = repositoryDb().openRecordset(u"select * from [Database] where [Id] = ?"_s, {idValue(gDBSId)});
    if (definition.eof()) {
        kestrova::ui().exclaim(u"Cannot open the Database identifier "_s + QString::number(gDBSId));
        return false;
    }
    return true;
}

void frmGenerateData::fUpdateGenerateData()
{
    ui->txtDB->setText(gDBSName);
    ui->txtTSO->setText(gTSOName);
    if (gTSOType == u"D") {
        ui->lblComment->setText(u"Generate SQL statements to permanently DELETE data from the target database"_s);
        ui->picInsert->setVisible(false);
        ui->picDelete->setVisible(true);
        Enable_Disable();
        return;
    }
    ui->lblComment->setText(u"Generate SQL statements to INSERT data on the target database"_s);
    ui->picInsert->setVisible(true);
    ui->picDelete->setVisible(false);
    if (gDBSSource == u"T") {
        ui->lblComment->setText(u"Generate a delimited text file to load on to a Probewick Test Cases table"_s);
        selectFormat(TextFileFormat);
    } else if (gDBSSource == u"R") {
        RepositoryScope repository;
        db::Recordset definition;
        if (!readDefinitionRow(definition)) {
            return;
        }
        mReportStyle = definition.text(u"Tallyvane Style"_s);
        ui->lblComment->setText(mReportStyle == u"GUI Report"
                                    ? u"Generate a delimited text file for a Tallyvane EAB"_s
                                    : u"Generate a delimited text file to load on to Tallyvane table"_s);
        selectFormat(TextFileFormat);
    }
    Enable_Disable();
}

void frmGenerateData::Enable_Disable()
{
    const bool textFile = ui->optTextFile->isChecked();
    const bool insert = gTSOType != u"D";
    const bool exportSource = insert && (gDBSSource == u"T" || gDBSSource == u"R");
    ui->cmdViewData->setEnabled(true);
    ui->txtTextFile->setEnabled(textFile);
    QPalette palette = ui->txtTextFile->palette();
    palette.setColor(QPalette::Base, textFile ? QColor(Qt::white) : this->palette().color(QPalette::Window));
    ui->txtTextFile->setPalette(palette);
    ui->cmdBrowseTextFile->setEnabled(textFile);
    ui->cmdBrowseDBConnection->setEnabled(!textFile);
    ui->picBrowseDBConnection->setEnabled(!textFile);
    if (textFile) {
        ui->cboDatabase->setEnabled(!exportSource);
        if (exportSource) {
            ui->optDatabase->setEnabled(false);
        }
    } else {
        ui->cboDatabase->setEnabled(mTargetIsOther);
    }
    ui->lblQtyCaption->setVisible(insert);
    ui->lblQtyNumber->setVisible(insert);
}

void frmGenerateData::setcboDatabase()
{
    RepositoryScope repository;
    db::Recordset definition;
    if (!readDefinitionRow(definition)) {
        return;
    }
    const db::Recordset connection = repository.db().openRecordset(
        u"select * from [Database Connection] where [Id] = ?"_s, {definition.value(u"FK CON Id Target"_s)});
    if (connection.eof()) {
        return;
    }
    const QString type = connection.text(u"Type"_s);
    mTargetIsOther = type == u"Other";
    if (!mTargetIsOther) {
        // A type that is no format of the list leaves the list as it is.
        selectFormat(type);
    }
}

void frmGenerateData::fInitProgressInsertSQL()
{
    long total = 0;
    QSet<qlonglong> tables;
    {
        RepositoryScope repository;
        // Rules produce whole cycles of their range, so the total counts the rows they will make.
        for (db::Recordset rules = repository.db().openRecordset(
                 u"select [Start Range], [End Range], [Quantity], [FK TAB Id] from [TSO Insert Table Rule]"
                 " where [FK DBS Id] = ? and [FK TSO Id] = ? and [Flag Use Generated Data] <> 0"_s,
                 {idValue(gDBSId), idValue(gTSOId)});
             !rules.eof(); rules.moveNext()) {
            total += modGenerateData::fRowsOfTableRule(long(rules.number(u"Start Range"_s)),
                                                       long(rules.number(u"End Range"_s)),
                                                       long(rules.number(u"Quantity"_s)));
            tables.insert(rules.number(u"FK TAB Id"_s));
        }
    }
    ui->lblTABNumber->setText(QString::number(tables.size()));
    mQtyNumber = 0;
    ui->lblQtyNumber->setText(u"0"_s);
    sizeCounters(total);
    fInit_ProgressVariables(total);
}

void frmGenerateData::sizeCounters(long total)
{
    for (QLabel *counter : {ui->lblTABNumber, ui->lblQtyNumber}) {
        const int width = counter->fontMetrics().horizontalAdvance(QString::number(std::max(total, 1L)));
        counter->setMinimumWidth(width + counter->contentsMargins().left() + counter->contentsMargins().right() +
                                 2 * counter->margin());
    }
}

void frmGenerateData::fInitProgressDeleteSQL()
{
    long total = 0;
    long tables = 0;
    {
        RepositoryScope repository;
        const QVariantList scenario{idValue(gDBSId), idValue(gTSOId)};
        total = long(repository.db()
                         .scalar(u"select count([Id]) from [TSO Delete Table Rule] where [FK DBS Id] = ? and "
                                 "[FK TSO Id] = ?"_s,
                                 scenario)
                         .toLongLong());
        tables = repository.db()
                     .openRecordset(u"select distinct [FK TAB Id] from [TSO Delete Table Rule] where [FK DBS Id] = ? "
                                    "and [FK TSO Id] = ?"_s,
                                    scenario)
                     .recordCount();
    }
    ui->lblTABNumber->setText(QString::number(tables));
    sizeCounters(total);
    fInit_ProgressVariables(total);
}

void frmGenerateData::fInit_ProgressVariables(long &total)
{
    mRowsDone = 0;
    ui->ProgressBar1->setValue(0);
    if (total < 1) {
        total = 1;
    }
    mTotalRows = total;
    // The bar stands at rows * 100 / total, so it reaches 100 with the last row and not before.
    mNextStepAt = (mTotalRows + 99) / 100;
}

void frmGenerateData::fProgress_Increment()
{
    if (ui->ProgressBar1->value() < 100 && ++mRowsDone >= mNextStepAt) {
        const int value = int(std::min<qint64>(100, qint64(mRowsDone) * 100 / mTotalRows));
        showQtyNumber();
        ui->ProgressBar1->setValue(value);
        mNextStepAt = long((qint64(value + 1) * mTotalRows + 99) / 100);
    }
    keepAlive();
}

void frmGenerateData::keepAlive()
{
    // The window is painted and moved while the run works, with the counter as it stands.
    if (mRunEvents && mRunEvents->due()) {
        showQtyNumber();
        mRunEvents->answerEvents();
    }
}

void frmGenerateData::showQtyNumber()
{
    ui->lblQtyNumber->setText(QString::number(mQtyNumber));
}

bool frmGenerateData::optTextFile() const
{
    return ui->optTextFile->isChecked();
}

bool frmGenerateData::optDatabase() const
{
    return ui->optDatabase->isChecked();
}

QString frmGenerateData::txtTextFile() const
{
    return ui->txtTextFile->text();
}

void frmGenerateData::setStatusText(const QString &text)
{
    m_status->setText(text);
    m_panel->repaint();
}

QString frmGenerateData::statusText() const
{
    return m_panel->text();
}

void frmGenerateData::clearFigures()
{
    m_status->setText({});
    ui->ProgressBar1->setValue(0);
    ui->lblTABNumber->setText(u"0"_s);
    mQtyNumber = 0;
    mRowsDone = 0;
    showQtyNumber();
}

void frmGenerateData::notRun(const QString &why)
{
    clearFigures();
    m_status->setText(u"Not run: "_s + why);
}

void frmGenerateData::addOneToQtyNumber()
{
    // The label follows the progress steps, and shows the last row when it comes.
    ++mQtyNumber;
    if (mQtyNumber >= mTotalRows) {
        showQtyNumber();
    }
}

void frmGenerateData::showRunError(const std::exception &error, const modGenerateData::RunState &run)
{
    gQuestionKind = u"Insert SQL"_s;
    // Behind the box the counter already says what the run's last message will: the rows the
    // target took, not the row it refused, nor a figure from the last repaint.
    if (optDatabase()) {
        mQtyNumber = run.rowsSent;
    }
    showQtyNumber();
    mRunError = redactSecrets(errorLineWithReason(error));
    frmQuestion box(this, mRunError, modGenerateData::CurrentInsertSQL(run));
    kestrova::ui().execDialog(box);
}

void frmGenerateData::runDeclined(const QString &why)
{
    mDeclined = why;
}

bool frmGenerateData::confirmOutputFile()
{
    const QString path = txtTextFile();
    if (modSequentialFileServices::fConfirmTextFileName(path)) {
        return true;
    }
    runDeclined(fileKeptText(path));
    return false;
}

bool frmGenerateData::confirmDeletion()
{
    if (kestrova::ui().msgBox(u"Do you really want to permanently delete data from the target database?"_s,
                              MsgButtons::YesNo, MsgIcon::Question, u"Kestrova"_s) == MsgAnswer::Yes) {
        return true;
    }
    runDeclined(u"the deletion was not confirmed"_s);
    return false;
}

void frmGenerateData::numberingMoved(const QString &told)
{
    mNumberingMoved << told;
}

void frmGenerateData::targetNotAnswered(const QString &told)
{
    // Said with the run's last message, beside what became of the numbering.
    mNumberingMoved << told + u'.';
}

void frmGenerateData::runStoppedAfter(long rowsSent)
{
    mRowsLeft = rowsSent;
}

void frmGenerateData::ruleEndedEarly(const QString &tableName, long rowsWritten, long rowsPlanned)
{
    mEndedEarly << tableName + u" ended after "_s + fCountText(rowsWritten) + u" of "_s + fCountText(rowsPlanned) +
                       (rowsPlanned == 1 ? u" row"_s : u" rows"_s) + u" when its values ran out"_s;
}

void frmGenerateData::deletesStay(const QStringList &statements)
{
    mDeletesStay = statements;
}

bool frmGenerateData::exportFileDefinition() const
{
    return gDBSSource == u"T" || (gDBSSource == u"R" && mReportStyle == u"GUI Report");
}

void frmGenerateData::handOverFile(const QString &path)
{
    if (exportFileDefinition()) {
        frmLoadTable loader(this, path);
        kestrova::ui().execDialog(loader);
        return;
    }
    openWithEditor(path);
}

void frmGenerateData::openWithEditor(const QString &path)
{
    // The file is written; when only showing it fails, the message says where it is.
    modCommonHelpers::OpenFileWithEditor(path, false);
}

void frmGenerateData::resetAfterRun(const QString &outcome, bool finished)
{
    mRunEvents.reset();
    kestrova::ui().setBusy(false);
    m_status->setText(outcome);
    // A full bar and the rows made say that the run came to its end; a stopped run leaves none,
    // and one whose rules ended early the share of the rows that they made.
    int bar = finished ? 100 : 0;
    if (finished && !mEndedEarly.isEmpty()) {
        bar = int(std::min<qint64>(99, qint64(mQtyNumber) * 100 / std::max(mTotalRows, 1L)));
    }
    ui->ProgressBar1->setValue(bar);
    showQtyNumber();
    ui->picGen->setVisible(false);
}

QString frmGenerateData::runOutcome(bool toDatabase, const QString &path) const
{
    const bool insert = gTSOType != u"D";
    const long count = insert ? mQtyNumber : mRowsDone;
    const QString what = insert ? (count == 1 ? u" row"_s : u" rows"_s)
                                : (count == 1 ? u" delete statement"_s : u" delete statements"_s);
    QString outcome = fCountText(count) + what;
    if (toDatabase) {
        outcome += insert ? u" inserted into the target database"_s : u" run on the target database"_s;
    } else {
        outcome += u" written to "_s + path;
    }
    for (const QString &rule : mEndedEarly) {
        outcome += u"; "_s + rule;
    }
    return outcome;
}

void frmGenerateData::cmdGenerateData_Click()
{
    gTargetDBMS = ui->cboDatabase->currentText();
    const QString path = ui->txtTextFile->text();
    // Every check that refuses the run without asking comes before any question (the runs ask
    // theirs once their own checks have passed), so that no answer goes for nothing.
    if (ui->optDatabase->isChecked()) {
        if (gTargetState != u"C") {
            if (!gAutoConnect) {
                kestrova::ui().exclaim(u"Please connect to the target database."_s);
                notRun(u"the target database is not connected"_s);
                return;
            }
            RepositoryScope repository;
            gConnectCaller = u"Target"_s;
            QString access = gDataAccess;
            const bool connected = modDatabaseMaintenance::fOpenDatabaseConnection(access, false);
            gDataAccess = access;
            if (!connected) {
                kestrova::ui().exclaim(u"Cannot connect to target database."_s);
                notRun(u"cannot connect to the target database"_s);
                return;
            }
        }
    }
    // A scenario without rules has nothing to write: no question about the file, no run.
    if (gTSOType != u"D" && !modGenerateData::fCheckTableRulesToGenerate()) {
        notRun(u"no tables were selected in this scenario for data generation"_s);
        return;
    }
    // A run asks about its file itself, once the scenario is its own and its checks have passed
    // (confirmOutputFile); a file without a name is refused at once.
    if (ui->optTextFile->isChecked() && path.isEmpty() && !modSequentialFileServices::fConfirmTextFileName(path)) {
        notRun(fileKeptText(path));
        return;
    }
    // Nothing of the last run stays on the window while this one works, or while its error shows.
    clearFigures();
    kestrova::ui().setBusy(true);
    ui->picGen->setVisible(true);
    const bool toDatabase = ui->optDatabase->isChecked();
    // Until the run says otherwise it stopped: an error that it lets out leaves the window so too.
    QString outcome = toDatabase
                          ? QString(Stopped + u'.')
                          : Stopped + u": "_s + modGenerateData::untouchedOutputText(path, QFileInfo::exists(path));
    bool finished = false;
    auto rest = qScopeGuard([this, &outcome, &finished] { resetAfterRun(outcome, finished); });
    const QList<QWidget *> changing{ui->ProgressBar1, ui->lblQtyNumber, ui->sbr};
    mEndedEarly.clear();
    mDeletesStay.clear();
    mDeclined.clear();
    if (gTSOType == u"D") {
        fInitProgressDeleteSQL();
        repaint();
        mRunEvents = std::make_unique<RunWindowEvents>(*this, changing);
        finished = modDeleteData::fGenerateDeleteSQL(path, *this);
        if (!mDeclined.isEmpty()) {
            rest.dismiss();
            resetAfterRun({}, false);
            notRun(mDeclined);
            return;
        }
        if (finished) {
            outcome = runOutcome(toDatabase, path);
        } else {
            outcome =
                toDatabase ? u"Cannot continue deleting data"_s : u"Cannot continue writing Delete data text file"_s;
        }
        if (!finished) {
            QString text = outcome;
            if (toDatabase && !mDeletesStay.isEmpty()) {
                // The target took each statement on its own: what ran before the failure stays done.
                const qsizetype ran = mDeletesStay.size();
                outcome += u": "_s + fCountText(ran) +
                           (ran == 1 ? u" delete statement ran before it, and its rows stay deleted."_s
                                     : u" delete statements ran before it, and their rows stay deleted."_s);
                text += u"\r\r"_s +
                        (ran == 1 ? u"This statement ran before it, and the rows it deleted stay deleted:"_s
                                  : u"These statements ran before it, and the rows they deleted stay deleted:"_s) +
                        u"\r"_s + mDeletesStay.join(u"\r"_s);
            }
            kestrova::ui().msgBox(text, MsgButtons::OK, MsgIcon::Critical, u"Kestrova"_s);
        } else if (!toDatabase) {
            openWithEditor(path);
        }
        return;
    }
    fInitProgressInsertSQL();
    repaint();
    mRunEvents = std::make_unique<RunWindowEvents>(*this, changing);
    mRowsLeft = -1;
    mRunError.clear();
    mNumberingMoved.clear();
    finished = modGenerateData::TestDataGenerateAll(*this) || gEndOfValues == u"EOF";
    if (!mDeclined.isEmpty()) {
        rest.dismiss();
        resetAfterRun({}, false);
        notRun(mDeclined);
        return;
    }
    if (finished) {
        outcome = runOutcome(toDatabase, path);
    } else if (!toDatabase && !mRunError.isEmpty()) {
        // Once the box is closed the status line is all that is left to say why.
        outcome += u". "_s + mRunError;
    }
    if (!finished && !toDatabase) {
        // The file of a stopped run is removed: none of its rows are left.
        mQtyNumber = 0;
    } else if (!finished && mRowsLeft >= 0) {
        // The counter says what the target holds of the run: the row it refused is not there.
        mQtyNumber = mRowsLeft;
        outcome = Stopped + u": "_s +
                  (mRowsLeft == 0 ? u"no row was sent to the target database."_s
                                  : fCountText(mRowsLeft) +
                                        (mRowsLeft == 1 ? u" row was sent to the target database and stays there."_s
                                                        : u" rows were sent to the target database and stay there."_s));
    }
    if (!mNumberingMoved.isEmpty()) {
        outcome += (outcome.endsWith(u'.') ? u" "_s : u". "_s) + mNumberingMoved.join(u' ');
    }
    // The file goes on to the editor or the loader with the window back at rest.
    rest.dismiss();
    resetAfterRun(outcome, finished);
    if (!toDatabase && finished) {
        handOverFile(path);
    }
}

void frmGenerateData::cmdBrowseDBConnection_Click()
{
    gConnectionMode = u"Target"_s;
    modRefreshForms::ShowDatabaseConnection();
    setcboDatabase();
    Enable_Disable();
}

void frmGenerateData::cmdBrowseTextFile_Click()
{
    const bool textFormat = ui->cboDatabase->currentText() == TextFileFormat;
    QString folder;
    const QString current = ui->txtTextFile->text();
    if (!current.isEmpty()) {
        QString fileName;
        modSequentialFileServices::fSplitPath(current, folder, fileName);
    } else {
        const optionsRecord::StoredOptions options = optionsRecord::ReadStoredOptions();
        folder = textFormat ? options.dirOutputTextFiles : options.dirSql;
    }
    const QString name =
        textFormat
            ? kestrova::ui().openFileName(u"Select text file"_s, folder, u"txt (*.txt);;sql (*.sql);;All files (*.*)"_s)
            : kestrova::ui().openFileName(u"Select SQL file"_s, folder, u"sql (*.sql);;txt (*.txt);;All files (*.*)"_s);
    if (!name.isEmpty()) {
        ui->txtTextFile->setText(name);
    }
}

void frmGenerateData::cmdViewData_Click()
{
    gViewDataMode = u"Target"_s;
    frmViewData viewer(this);
    kestrova::ui().execDialog(viewer);
}

void frmGenerateData::cmdViewFile_Click()
{
    modCommonHelpers::OpenFileWithEditor(ui->txtTextFile->text(), true);
}

void frmGenerateData::cmdClose_Click()
{
    reject();
}

void frmGenerateData::optDatabase_Toggled(bool checked)
{
    if (checked) {
        optDatabase_Click();
    }
}

void frmGenerateData::optDatabase_Click()
{
    showTargetFormats();
    setcboDatabase();
    Enable_Disable();
}

void frmGenerateData::optTextFile_Click()
{
    showTargetFormats();
    Enable_Disable();
}

void modRefreshForms::ShowGenerateData()
{
    frmGenerateData form(frmMain::isLoaded() ? frmMain::instance() : nullptr);
    kestrova::ui().execDialog(form);
    modKestrova::gTTRId = 0;
}

} // namespace kestrova
