/*
 * A modal dialog that edits the single [Options] row: Form_Load fills the controls through
 * optionsRecord::LoadOptionValues, keyed by control name, and records what each text box and date
 * picker showed. The six edit-pattern codes have no control of their own; they live in
 * m_patternCodes, and each one's display text goes into a box beside its button. Leaving a tab
 * checks the page being left, and Close checks the shown page and the Defaults page before
 * valuesToStore drops the untouched boxes and marks the untouched pickers. StoreOptionValues then
 * writes the row. The folder and edit-pattern buttons pass data to their modal dialogs through
 * globals, both in and out.
 */
#include "options/frmOptions.h"
#include "ui_frmOptions.h"

#include "definitions/DefinitionLifecycle.h"
#include "platform/UiService.h"
#include "shell/FormToolkit.h"
#include "shell/frmFileControls.h"
#include "shell/frmUpdateEditPatterns.h"
#include "shell/modComboHelpers.h"
#include "shell/modCommonHelpers.h"
#include "shell/modConsistencyCheck.h"
#include "shell/modEditPatterns.h"
#include "shell/modJetDatabaseServices.h"
#include "shell/modKestrova.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

//! Heads an error that a button lets through; the dialog stays open.
const QString UnexpectedInOptions = u"Unexpected error occurred in the Options window."_s;

// Each name that has a QLineEdit child is passed to FormToolkit::selectOnFocus in the constructor;
// a name without one is skipped.
const QStringList SelectOnFocus = {u"txtOwner"_s,
                                   u"txtSQLHeaderFile"_s,
                                   u"txtFillText"_s,
                                   u"txtFillNumeric"_s,
                                   u"txtStartRange"_s,
                                   u"txtEndRange"_s,
                                   u"txtCommit"_s,
                                   u"txtGeneratedTextLarge"_s,
                                   u"txtGeneratedNumLarge"_s,
                                   u"txtInputTextFiles"_s,
                                   u"txtOutputTextFiles"_s,
                                   u"txtInExcel"_s,
                                   u"txtReportFiles"_s,
                                   u"txtJet"_s,
                                   u"txtGenSQL"_s,
                                   u"txtCOOLGen"_s,
                                   u"txtEditor"_s,
                                   u"txtITFDelimiter"_s,
                                   u"txtYrConversion"_s,
                                   u"txtOTFDelimiter"_s,
                                   u"txtOTFFieldChar"_s,
                                   u"txtOTFFieldInt"_s,
                                   u"txtOTFFieldBoolean"_s,
                                   u"txtOTFFieldDate"_s,
                                   u"txtOTFFieldTime"_s,
                                   u"txtOTFFieldTstamp"_s};

// Every box here backs a Kind::Number or Kind::Commit column, which the store rounds to a whole
// number and refuses beyond the 32-bit range.
const QStringList WholeNumberBoxes = {u"txtFillNumeric"_s, u"txtStartRange"_s,        u"txtEndRange"_s,
                                      u"txtCommit"_s,      u"txtGeneratedNumLarge"_s, u"txtYrConversion"_s};

} // namespace

// Form_Load runs last, after every signal is wired, so the cboOwner change made while loading
// already runs EnableDisable.
frmOptions::frmOptions(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmOptions>())
{
    ui->setupUi(this);
    ui->cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ui->cmdEdit->setIcon(style()->standardIcon(QStyle::SP_FileIcon));

    connectGuarded(ui->cboOwner, &QComboBox::currentIndexChanged, this, &frmOptions::cboOwner_Click);
    connectGuarded(ui->vsIndexTab1, &QTabWidget::currentChanged, this, &frmOptions::vsIndexTab1_Switch);
    connectGuarded(ui->cmdClose, &QPushButton::clicked, this, &frmOptions::cmdClose_Click,
                   u"Unexpected error occurred saving the options."_s);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connectGuarded(ui->cmdBrowseSQLHeaderFile, &QPushButton::clicked, this, &frmOptions::cmdBrowseSQLHeaderFile_Click,
                   UnexpectedInOptions);
    connectGuarded(ui->cmdEditor, &QPushButton::clicked, this, &frmOptions::cmdEditor_Click);
    connectGuarded(ui->cmdEdit, &QPushButton::clicked, this, &frmOptions::cmdEdit_Click, UnexpectedInOptions);
    connectGuarded(ui->cmdCreateTestDB, &QPushButton::clicked, this, &frmOptions::cmdCreateTestDB_Click,
                   UnexpectedInOptions);
    connectGuarded(ui->cmdEditINIFile, &QPushButton::clicked, this, &frmOptions::cmdEditINIFile_Click,
                   UnexpectedInOptions);

    const struct {
        QPushButton *button;
        QLineEdit *box;
        QString caption;
    } folderButtons[] = {
        {ui->cmdInputTF, ui->txtInputTextFiles, u"Select default folder for Input Text Files"_s},
        {ui->cmdOutputTF, ui->txtOutputTextFiles, u"Select default folder for Output Text Files"_s},
        {ui->cmdBrowseInExcel, ui->txtInExcel, u"Select default folder for Input Excel Files"_s},
        {ui->cmdReportFiles, ui->txtReportFiles, u"Select default folder for Log Report Files"_s},
        {ui->cmdBrowseJet, ui->txtJet, u"Select default folder for Jet MDB Files"_s},
        {ui->cmdGenSQL, ui->txtGenSQL, u"Select default folder for Generated SQL Files"_s},
        {ui->cmdCOOLGen, ui->txtCOOLGen, u"Select default folder for COOL:Gen models"_s},
    };
    // The lambda copies the box pointer and the caption, because folderButtons is a local array
    // that is gone once the constructor returns.
    for (const auto &f : folderButtons) {
        connectGuarded(f.button, &QPushButton::clicked, this,
                       [this, box = f.box, caption = f.caption] { chooseFolder(box, caption); });
    }

    const struct {
        QPushButton *button;
        QString codeName;
        QLineEdit *box;
    } patternButtons[] = {
        {ui->cmdITFDate, u"ITFDateCode"_s, ui->txtITFDate},
        {ui->cmdITFTime, u"ITFTimeCode"_s, ui->txtITFTime},
        {ui->cmdITFTstamp, u"ITFTstampCode"_s, ui->txtITFTstamp},
        {ui->cmdOTFDate, u"OTFDateCode"_s, ui->txtOTFDate},
        {ui->cmdOTFTime, u"OTFTimeCode"_s, ui->txtOTFTime},
        {ui->cmdOTFTstamp, u"OTFTstampCode"_s, ui->txtOTFTstamp},
    };
    // The button's object name is captured here and later handed to the pattern editor as
    // gEditPatternCaller.
    for (const auto &p : patternButtons) {
        connectGuarded(
            p.button, &QPushButton::clicked, this,
            [this, word = p.button->objectName(), code = p.codeName, box = p.box] { editPattern(word, code, box); });
    }

    for (const QString &name : SelectOnFocus) {
        if (auto *box = findChild<QLineEdit *>(name)) {
            FormToolkit::selectOnFocus(box);
        }
    }
    // Every page's tab shows whole: the dialog is as wide as the tabs need.
    ui->vsIndexTab1->setUsesScrollButtons(false);
    FormToolkit::keepWrappedTextWhole(ui->lblTooLarge);
    FormToolkit::typeOverSections({ui->dtpDefDate, ui->dtpDefTime, ui->dtpDefTStamp});
    // A stored date before the pickers' own first day (1752) shows as it is.
    ui->dtpDefDate->setMinimumDate(QDate(100, 1, 1));
    ui->dtpDefTStamp->setMinimumDate(QDate(100, 1, 1));
    for (const QString &name : WholeNumberBoxes) {
        if (auto *box = findChild<QLineEdit *>(name)) {
            FormToolkit::numberOnly(box, [] { return u"Integer"_s; });
        }
    }
    Form_Load();
}

frmOptions::~frmOptions() = default;

void frmOptions::Form_Load()
{
    // The list must hold its items before showValues runs, since showValues picks the stored
    // target database with findText.
    modComboHelpers::FillDBMSCombo(*ui->cboDatabase, u"All"_s);
    // With no item chosen at the start, a stored value that matches no item leaves the list empty
    // rather than on its first item.
    ui->cboOwner->setCurrentIndex(-1);
    ui->cboDatabase->setCurrentIndex(-1);
    ui->cboDecimalPoint->setCurrentIndex(-1);
    showValues(optionsRecord::LoadOptionValues());
    ui->txtExecutableLoc->setText(QCoreApplication::applicationFilePath());
    showIniPaths();
    // Runs after the values are shown, so txtOwner's enabled state follows the owner code that was
    // loaded.
    EnableDisable();
}

void frmOptions::showValues(const optionsRecord::OptionValues &values)
{
    // values() later reads back exactly these names, so the store receives the same set of
    // controls that loading filled.
    m_loadedNames = values.keys();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString &name = it.key();
        const QVariant &value = it.value();
        if (name.endsWith(u"Code"_s)) {
            m_patternCodes.insert(name, value.toString());
            QString display;
            modEditPatterns::EditPatternToDisplay(value.toString(), display);
            // The box beside the pattern's button: ITFDateCode is shown in txtITFDate.
            findChild<QLineEdit *>(u"txt"_s + name.chopped(4))->setText(display);
        } else if (auto *box = findChild<QLineEdit *>(name)) {
            FormToolkit::showWhole(box, value.toString());
            // The box's own text is kept after showWhole, not the value passed in, so an untouched
            // box compares equal later on.
            m_boxesAsLoaded.insert(name, box->text());
        } else if (auto *list = findChild<QComboBox *>(name)) {
            // A stored value that is none of the items is shown as it is, with none chosen.
            const int item = list->findText(value.toString());
            // The placeholder is cleared when an item matches, so no text from an earlier load
            // lingers behind a chosen item.
            list->setPlaceholderText(item < 0 ? value.toString() : QString());
            list->setCurrentIndex(item);
        } else if (auto *check = findChild<QCheckBox *>(name)) {
            check->setChecked(value.toBool());
        } else if (auto *picker = findChild<QDateTimeEdit *>(name)) {
            // The fallback for each picker kind tells which setter applies: Date fields give a
            // QDate, Time fields a QTime and Timestamp fields a QDateTime.
            if (value.typeId() == QMetaType::QDate) {
                picker->setDate(value.toDate());
            } else if (value.typeId() == QMetaType::QTime) {
                picker->setTime(value.toTime());
            } else {
                picker->setDateTime(value.toDateTime());
            }
            // The picker's dateTime is read back after setting, so valuesToStore compares against
            // what the picker really holds.
            m_pickersAsLoaded.insert(name, picker->dateTime());
        }
    }
}

optionsRecord::OptionValues frmOptions::values() const
{
    optionsRecord::OptionValues values;
    for (const QString &name : m_loadedNames) {
        if (name.endsWith(u"Code"_s)) {
            values.insert(name, m_patternCodes.value(name));
        } else if (auto *box = findChild<QLineEdit *>(name)) {
            values.insert(name, box->text());
        } else if (auto *list = findChild<QComboBox *>(name)) {
            // With no item chosen, a plain list gives "", which the store treats as keep-as-stored
            // for owner and choice columns.
            values.insert(name, list->currentText());
        } else if (auto *check = findChild<QCheckBox *>(name)) {
            values.insert(name, check->isChecked());
        } else if (auto *date = findChild<QDateEdit *>(name)) {
            values.insert(name, date->date());
        } else if (auto *time = findChild<QTimeEdit *>(name)) {
            values.insert(name, time->time());
        } else if (auto *picker = findChild<QDateTimeEdit *>(name)) {
            values.insert(name, picker->dateTime());
        }
    }
    return values;
}

// Example: a stored Start Range of 0 is shown as "1". An untouched box is removed here, so the
// store recomputes "1", sees it differs from "0" and writes 1. A stored 5 shows "5", matches, and
// stays as it is.
optionsRecord::OptionValues frmOptions::valuesToStore() const
{
    optionsRecord::OptionValues toStore = values();
    for (auto it = m_pickersAsLoaded.cbegin(); it != m_pickersAsLoaded.cend(); ++it) {
        // Left as loaded: the stored value stays, also a part of it that the picker cannot show.
        if (findChild<QDateTimeEdit *>(it.key())->dateTime() == it.value()) {
            // A null value tells StoreOptionValues to keep the stored value, or to store the
            // picker's fallback where the column is null.
            toStore.insert(it.key(), QVariant());
        }
    }
    for (auto it = m_boxesAsLoaded.cbegin(); it != m_boxesAsLoaded.cend(); ++it) {
        // Left as loaded: the store keeps the stored value as it is, not as the box would write it.
        if (findChild<QLineEdit *>(it.key())->text() == it.value()) {
            toStore.remove(it.key());
        }
    }
    return toStore;
}

void frmOptions::showIniPaths()
{
    // This shows the globals as they are now; cmdEditINIFile_Click calls it again after rereading
    // the INI file.
    ui->txtINIFile->setText(gIniFile);
    ui->txtDatabasesFolder->setText(gDatabasesFolder);
    ui->txtKestrovaRepository->setText(gRepositoryFile);
    ui->txtKestrovaValues->setText(gValuesFile);
}

void frmOptions::EnableDisable()
{
    // An owner name can be typed only when the owner code is Override.
    ui->txtOwner->setEnabled(ui->cboOwner->currentText() == u"Override"_s);
}

void frmOptions::cboOwner_Click()
{
    EnableDisable();
}

// Always returns false, so a check can return its result directly as the page's outcome.
bool frmOptions::showFault(const optionsRecord::PageFault &fault)
{
    kestrova::ui().exclaim(fault.message);
    if (auto *box = findChild<QLineEdit *>(fault.control)) {
        box->setFocus();
        if (fault.selectText) {
            box->selectAll();
        }
    }
    return false;
}

bool frmOptions::fOPTValidate()
{
    // Checks the page the tab control shows, which vsIndexTab1_Switch has already set back to the
    // page being left.
    const auto fault = optionsRecord::fOPTValidate(ui->vsIndexTab1->currentIndex(), values());
    return fault ? showFault(*fault) : true;
}

// When currentChanged fires the new tab is already shown, so the slot switches back and checks the
// old page. The blockers stop each programmatic switch from calling this slot again. m_page holds
// the last page that passed its check.
void frmOptions::vsIndexTab1_Switch(int index)
{
    // Nothing to check when the tab comes back to the page already accepted.
    if (index == m_page) {
        return;
    }
    // The page being left is checked first; while it fails it stays shown.
    {
        const QSignalBlocker blocker(ui->vsIndexTab1);
        ui->vsIndexTab1->setCurrentIndex(m_page);
    }
    if (!fOPTValidate()) {
        return;
    }
    const QSignalBlocker blocker(ui->vsIndexTab1);
    ui->vsIndexTab1->setCurrentIndex(index);
    m_page = index;
}

void frmOptions::cmdClose_Click()
{
    // The shown page is always m_page here, because vsIndexTab1_Switch rolls back any switch that
    // fails.
    if (!fOPTValidate()) {
        return;
    }
    // A stored start above its end would break every default rule made from it, so the range is
    // checked also when its page is not the one shown.
    if (m_page != optionsRecord::DefaultsPage) {
        // Example: on the Output page with start 5 and end 3, the dialog moves to Defaults, shows
        // the range message and focuses txtStartRange.
        if (const auto fault = optionsRecord::fOPTValidate(optionsRecord::DefaultsPage, values())) {
            {
                const QSignalBlocker blocker(ui->vsIndexTab1);
                ui->vsIndexTab1->setCurrentIndex(optionsRecord::DefaultsPage);
                m_page = optionsRecord::DefaultsPage;
            }
            showFault(*fault);
            return;
        }
    }
    // If the store throws, for example on a number outside the 32-bit range, accept is skipped and
    // the dialog stays open.
    optionsRecord::StoreOptionValues(valuesToStore());
    accept();
}

void frmOptions::cmdCancel_Click()
{
    reject();
}

void frmOptions::chooseFolder(QLineEdit *box, const QString &caption)
{
    // The caption and start path reach frmFileControls through globals; after it closes, the box
    // takes whatever path it leaves in gFileControlsPath.
    gFileControlsCaption = caption;
    gFileControlsPath = box->text();
    frmFileControls chooser(this);
    kestrova::ui().execDialog(chooser);
    box->setText(gFileControlsPath);
}

void frmOptions::editPattern(const QString &callerWord, const QString &codeName, QLineEdit *box)
{
    gEditPatternCaller = callerWord;
    // The kept code, not the display text, goes to the editor, and gEditPattern carries the result
    // back.
    gEditPattern = m_patternCodes.value(codeName);
    frmUpdateEditPatterns editor(this);
    kestrova::ui().execDialog(editor);
    // Cancel leaves the code passed in, so the box and the kept code stay as they were.
    QString display;
    modEditPatterns::EditPatternToDisplay(gEditPattern, display);
    box->setText(display);
    // Updating the kept code is what makes values() send the edited pattern to the store.
    m_patternCodes.insert(codeName, gEditPattern);
}

void frmOptions::cmdBrowseSQLHeaderFile_Click()
{
    const QString current = ui->txtSQLHeaderFile->text();
    // An empty box starts in the stored Dir SQL read fresh from the repository, not in an unsaved
    // edit of txtGenSQL.
    const QString folder = current.isEmpty() ? optionsRecord::ReadStoredOptions().dirSql : QFileInfo(current).path();
    // Remembered so that the editor browse can start here when no editor is set.
    m_fileDialogFolder = folder;
    const QString chosen =
        kestrova::ui().openFileName(u"Select SQL Header File"_s, folder, u"txt (*.txt);;All files (*)"_s);
    if (!chosen.isEmpty()) {
        ui->txtSQLHeaderFile->setText(chosen);
    }
}

void frmOptions::cmdEditor_Click()
{
    if (!ui->txtEditor->text().isEmpty()) {
        // A set editor path is the start location; otherwise the last folder of the header browse
        // is used.
        m_fileDialogFolder = ui->txtEditor->text();
    }
    // Programs here carry no extension: all files come first, the Windows filter after them.
    const QString chosen = kestrova::ui().openFileName(u"Select path for text editor"_s, m_fileDialogFolder,
                                                       u"All files (*);;exe (*.exe)"_s);
    if (!chosen.isEmpty()) {
        ui->txtEditor->setText(chosen);
    }
}

void frmOptions::cmdEdit_Click()
{
    // The stored editor opens the file: a new editor chosen here counts only after Close.
    modCommonHelpers::OpenFileWithEditor(ui->txtSQLHeaderFile->text(), true);
}

void frmOptions::cmdCreateTestDB_Click()
{
    modJetDatabaseServices::CreateTestDatabase();
}

void frmOptions::cmdEditINIFile_Click()
{
    // The INI file is edited by the stored editor, and the settings are read back only after that
    // call returns.
    modCommonHelpers::OpenFileWithEditor(gIniFile, true);
    ReadIniSettings();
    // The new globals are compared with the boxes before showIniPaths refreshes them; refreshing
    // first would hide any change in the repository file or databases folder.
    if (gRepositoryFile != ui->txtKestrovaRepository->text() || gDatabasesFolder != ui->txtDatabasesFolder->text()) {
        modDatabaseMaintenance::CloseDatabaseDefinition();
    }
    showIniPaths();
}

} // namespace kestrova
