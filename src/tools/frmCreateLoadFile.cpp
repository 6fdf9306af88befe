#include "tools/frmCreateLoadFile.h"
#include "ui_frmCreateLoadFile.h"

#include "options/OptionsRecord.h"
#include "platform/RegularFile.h"
#include "platform/UiService.h"
#include "shell/FormToolkit.h"
#include "shell/modComboHelpers.h"
#include "shell/modCommonHelpers.h"
#include "shell/modKestrova.h"
#include "shell/modSequentialFileServices.h"
#include "tools/LoadFiles.h"

#include <QEvent>
#include <QStyle>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

const QString Unexpected = u"Unexpected error occurred creating the load file."_s;

//! The option folder and a file name joined by "/", whatever separator the option ends with.
QString joinPath(QString folder, const QString &fileName)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    return folder.isEmpty() ? fileName : folder + u'/' + fileName;
}

} // namespace

frmCreateLoadFile::frmCreateLoadFile(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmCreateLoadFile>())
{
    ui->setupUi(this);
    ui->picNotepad->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ui->picClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connectGuarded(ui->cboDatabase, &QComboBox::currentIndexChanged, this, &frmCreateLoadFile::cboDatabase_Click);
    // Choosing the entry that is already chosen also puts its default name back.
    connectGuarded(ui->cboDatabase, &QComboBox::activated, this, &frmCreateLoadFile::cboDatabase_Click);
    connectGuarded(ui->cmdBrowseFile, &QPushButton::clicked, this, &frmCreateLoadFile::cmdBrowseFile_Click, Unexpected);
    connectGuarded(ui->cmdCreate, &QPushButton::clicked, this, &frmCreateLoadFile::cmdCreate_Click, Unexpected);
    connectGuarded(ui->cmdViewFile, &QPushButton::clicked, this, &frmCreateLoadFile::cmdViewFile_Click, Unexpected);
    connectGuarded(ui->picNotepad, &QToolButton::clicked, this, &frmCreateLoadFile::cmdViewFile_Click, Unexpected);
    connectGuarded(ui->cmdClose, &QPushButton::clicked, this, &frmCreateLoadFile::cmdClose_Click);
    connectGuarded(ui->picClose, &QToolButton::clicked, this, &frmCreateLoadFile::cmdClose_Click);
    FormToolkit::selectOnFocus({ui->txtTextFile, ui->txtDelimiter});
    Form_Load();
}

frmCreateLoadFile::~frmCreateLoadFile() = default;

void frmCreateLoadFile::Form_Load()
{
    runShowingErrors(Unexpected, [this] {
        // The caller's repository is not open: the dialog reads its table with its own.
        RepositoryScope repository;
        const optionsRecord::StoredOptions options = optionsRecord::ReadStoredOptions();
        FormToolkit::showWhole(ui->txtDelimiter, options.outputFileDelimiter);
        mOutputFolder = options.dirOutputTextFiles;
        {
            const QSignalBlocker blocker(ui->cboDatabase);
            modComboHelpers::FillDBMSCombo(*ui->cboDatabase, u"CreateLoadFile"_s);
            ui->cboDatabase->setCurrentIndex(-1);
        }
        ui->cboDatabase->setCurrentIndex(0);
        ui->lblTable->setText(loadFiles::RuleTableName(gDBSId, gTSOId, gTTRId));
    });
}

void frmCreateLoadFile::fSetDefaultFileName()
{
    if (const auto format = loadFiles::FormatByName(ui->cboDatabase->currentText())) {
        ui->txtTextFile->setText(joinPath(mOutputFolder, format->defaultFileName));
    }
}

void frmCreateLoadFile::cboDatabase_Click()
{
    fSetDefaultFileName();
}

void frmCreateLoadFile::cmdBrowseFile_Click()
{
    QString folder;
    if (!ui->txtTextFile->text().isEmpty()) {
        QString fileName;
        modSequentialFileServices::fSplitPath(ui->txtTextFile->text(), folder, fileName);
    } else {
        folder = optionsRecord::ReadStoredOptions().dirOutputTextFiles;
    }
    const auto format = loadFiles::FormatByName(ui->cboDatabase->currentText());
    const QString chosen =
        kestrova::ui().openFileName(u"Select file"_s, folder, format ? format->browseFilter : QString());
    if (!chosen.isEmpty()) {
        ui->txtTextFile->setText(chosen);
    }
}

void frmCreateLoadFile::cmdCreate_Click()
{
    if (createFile()) {
        ui->cmdClose->setText(u"    &Close"_s);
        ui->picClose->setVisible(true);
        modCommonHelpers::OpenFileWithEditor(ui->txtTextFile->text(), false);
    }
}

bool frmCreateLoadFile::createFile()
{
    const QString path = ui->txtTextFile->text();
    const auto format = loadFiles::FormatByName(ui->cboDatabase->currentText());
    if (!format || !modSequentialFileServices::fConfirmTextFileName(path)) {
        return false;
    }
    // Everything is read and checked before the file is touched, so a refusal leaves it as it was.
    const QString delimiter = ui->txtDelimiter->text();
    if (delimiter.trimmed().isEmpty()) {
        kestrova::ui().exclaim(u"Please enter the delimiter that is used in the delimited text data file"_s);
        ui->txtDelimiter->setFocus();
        return false;
    }
    if (const QString problem = loadFiles::CheckDelimiter(delimiter); !problem.isEmpty()) {
        kestrova::ui().exclaim(problem);
        ui->txtDelimiter->setFocus();
        return false;
    }
    QString table;
    QVector<loadFiles::LoadColumn> columns;
    {
        const BusyCursor busy;
        RepositoryScope repository;
        table = loadFiles::RuleTableName(gDBSId, gTSOId, gTTRId);
        if (!table.isEmpty()) {
            columns = loadFiles::RuleColumns(gDBSId, gTSOId, gTTRId);
        }
    }
    if (table.isEmpty()) {
        kestrova::ui().exclaim(u"Cannot find the table of the selected table rule. No load file was written."_s);
        return false;
    }
    if (const QString problem = loadFiles::CheckNames(format->format, table, columns); !problem.isEmpty()) {
        kestrova::ui().exclaim(problem);
        return false;
    }
    const BusyCursor busy;
    if (QString why;
        !saveRegularFile(path, loadFiles::LoadFileText(format->format, table, delimiter, columns).toUtf8(), &why)) {
        // Why follows: what the path names instead of a file, or the system's reason.
        kestrova::ui().exclaim(u"Cannot open the file: "_s + path + (why.isEmpty() ? QString() : u"\r\r"_s + why));
        return false;
    }
    return true;
}

void frmCreateLoadFile::cmdViewFile_Click()
{
    modCommonHelpers::OpenFileWithEditor(ui->txtTextFile->text(), true);
}

void frmCreateLoadFile::cmdClose_Click()
{
    reject();
}

} // namespace kestrova
