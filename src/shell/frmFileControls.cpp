#include "shell/frmFileControls.h"
#include "ui_frmFileControls.h"

#include "shell/FormToolkit.h"

#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

//! The drive (file-system root) a folder lies on.
QString driveOf(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString best;
    for (const QFileInfo &drive : QDir::drives()) {
        const QString root = drive.absoluteFilePath();
        if (absolute.startsWith(root, Qt::CaseInsensitive) && root.size() > best.size()) {
            best = root;
        }
    }
    return best.isEmpty() ? QDir::rootPath() : best;
}

Error pathNotFound()
{
    return Error(ErrorNumber::PathNotFound, u"Path not found"_s);
}

//! A folder the chooser could not open, as the chooser's own message shows it.
void showFolderFault(const Error &fault)
{
    ui().msgBox(u"Error "_s + QString::number(fault.number()) + u": "_s + fault.description(), MsgButtons::OK,
                MsgIcon::Critical);
}

} // namespace

frmFileControls::frmFileControls(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmFileControls>())
{
    ui->setupUi(this);
    for (const QFileInfo &drive : QDir::drives()) {
        ui->Drive1->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), drive.absoluteFilePath());
    }
    connectGuarded(ui->Drive1, &QComboBox::currentIndexChanged, this, &frmFileControls::Drive1_Change);
    connectGuarded(ui->Dir1, &QListWidget::itemDoubleClicked, this, &frmFileControls::Dir1_DblClick);
    connectGuarded(ui->cboFileType, &QComboBox::currentTextChanged, this, &frmFileControls::cboFileType_Change);
    connectGuarded(ui->cmdSelect, &QPushButton::clicked, this, &frmFileControls::cmdSelect_Click);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmFileControls::cmdCancel_Click);
    Form_Load();
}

frmFileControls::~frmFileControls() = default;

void frmFileControls::Form_Load()
{
    setWindowTitle(gFileControlsCaption);
    ui->cboFileType->addItems({u"*.*"_s, u"*.txt"_s, u"*.mdb"_s, u"*.sql"_s, u"*.exe"_s, u"*.xls"_s});
    ui->cboFileType->setCurrentIndex(0);

    // The chooser opens in the working folder, and stays there when the given folder is missing.
    setDirPath(QDir::currentPath());
    if (gFileControlsPath.isEmpty()) {
        return;
    }
    const QString drive = driveOf(gFileControlsPath);
    if (!QFileInfo(drive).isDir()) {
        showFolderFault(Error(ErrorNumber::DeviceUnavailable, u"Device unavailable"_s));
        return;
    }
    ui->Drive1->setCurrentText(drive);
    if (!setDirPath(gFileControlsPath)) {
        showFolderFault(pathNotFound());
    }
}

bool frmFileControls::setDirPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        return false;
    }
    m_dirPath = QDir::cleanPath(info.absoluteFilePath());

    // Like a folder list: the folder's ancestors from the root down, the folder, then its subfolders.
    ui->Dir1->clear();
    QStringList chain;
    for (QDir dir(m_dirPath);; dir.cdUp()) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot()) {
            break;
        }
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    qsizetype level = 0;
    for (const QString &folder : chain) {
        auto *item = new QListWidgetItem(
            open, QString(level * 2, u' ') + (level == 0 ? folder : QDir(folder).dirName()), ui->Dir1);
        item->setData(Qt::UserRole, folder);
        ++level;
    }
    ui->Dir1->setCurrentRow(ui->Dir1->count() - 1);
    const QDir here(m_dirPath);
    for (const QString &name : here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto *item = new QListWidgetItem(closed, QString(level * 2, u' ') + name, ui->Dir1);
        item->setData(Qt::UserRole, here.absoluteFilePath(name));
    }
    Dir1_Change();
    return true;
}

void frmFileControls::Drive1_Change()
{
    if (!setDirPath(ui->Drive1->currentText())) {
        kestrova::ui().exclaim(u"Unexpected error changing drive: \r\r"_s + pathNotFound().errorLine());
    }
}

void frmFileControls::Dir1_DblClick()
{
    const QListWidgetItem *item = ui->Dir1->currentItem();
    if (item != nullptr && !setDirPath(item->data(Qt::UserRole).toString())) {
        showFolderFault(pathNotFound());
    }
}

void frmFileControls::Dir1_Change()
{
    fillFileList();
}

void frmFileControls::cboFileType_Change()
{
    fillFileList();
}

void frmFileControls::fillFileList()
{
    ui->File1->clear();
    if (m_dirPath.isEmpty()) {
        return;
    }
    QString pattern = ui->cboFileType->currentText().trimmed();
    // "*.*" means every file, also one without an extension.
    if (pattern.isEmpty() || pattern == u"*.*"_s) {
        pattern = u"*"_s;
    }
    const QStringList files =
        QDir(m_dirPath).entryList(pattern.split(u';', Qt::SkipEmptyParts), QDir::Files, QDir::Name | QDir::IgnoreCase);
    ui->File1->addItems(files);
}

void frmFileControls::cmdSelect_Click()
{
    gFileControlsPath = m_dirPath.endsWith(u'/') ? m_dirPath : m_dirPath + u'/';
    accept();
}

void frmFileControls::cmdCancel_Click()
{
    reject();
}

} // namespace kestrova
