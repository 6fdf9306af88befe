#pragma once

#include "options/OptionsRecord.h"

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QString>

#include <memory>

namespace Ui
{
class frmOptions;
}

class QLineEdit;

namespace kestrova
{

//! The options dialog over the single [Options] row. Each showing is a new dialog that loads
//! the row afresh; Close checks the page shown and stores every option, Cancel stores nothing.
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    explicit frmOptions(QWidget *parent = nullptr);
    ~frmOptions() override;

    //! Enables the owner box only for the owner mode "Override".
    void EnableDisable();
    //! Checks the page shown; on failure shows its message, puts the focus on the field at fault
    //! and gives back false.
    bool fOPTValidate();
    //! Everything the dialog holds, as the options module takes it.
    optionsRecord::OptionValues values() const;
    //! The kept edit-pattern code of that name (ITFDateCode, ..., OTFTstampCode).
    QString patternCode(const QString &name) const { return m_patternCodes.value(name); }

protected:
private slots:
    void cboOwner_Click();
    void vsIndexTab1_Switch(int index);
    void cmdClose_Click();
    void cmdCancel_Click();
    void cmdBrowseSQLHeaderFile_Click();
    void cmdEditor_Click();
    void cmdEdit_Click();
    void cmdCreateTestDB_Click();
    void cmdEditINIFile_Click();

private:
    void Form_Load();
    void showValues(const optionsRecord::OptionValues &values);
    //! What Close stores: the values, with a date picker left as loaded given as null.
    optionsRecord::OptionValues valuesToStore() const;
    void showIniPaths();
    //! A folder button: the chooser starts in the box's folder and its answer goes back into the box.
    void chooseFolder(QLineEdit *box, const QString &caption);
    //! A pattern button: the edit-pattern editor edits the kept code, the box shows its display form.
    void editPattern(const QString &callerWord, const QString &codeName, QLineEdit *box);
    bool showFault(const optionsRecord::PageFault &fault);

    std::unique_ptr<Ui::frmOptions> ui;
    QMap<QString, QString> m_patternCodes;
    QStringList m_loadedNames;
    //! What each date picker showed once loaded, so that Close tells a change from none.
    QMap<QString, QDateTime> m_pickersAsLoaded;
    QMap<QString, QString> m_boxesAsLoaded;
    int m_page = 0;
    //! The folder the file dialog last opened in; the editor button starts there when its box is empty.
    QString m_fileDialogFolder;
};

} // namespace kestrova
