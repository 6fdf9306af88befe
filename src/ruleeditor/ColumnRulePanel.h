#pragma once

#include "ruleeditor/modRulePanels.h"

#include <QComboBox>
#include <QDateTime>
#include <QHash>
#include <QTabWidget>
#include <QVariantMap>

#include <memory>

namespace Ui
{
class ColumnRulePanel;
}

namespace kestrova
{

//! The rule editor's pages of one column rule: how its values are made (Override), what the
//! column must be and what it is (Properties), and how it goes into text files (Output). The
//! editor adds its own pages after these. The panel shows and stores the column rule gTCRId of
//! the table rule gTTRId; the editor says which rule set it belongs to.
class ColumnRulePanel : public QTabWidget
{
    Q_OBJECT

public:
    explicit ColumnRulePanel(QWidget *parent = nullptr);
    ~ColumnRulePanel() override;

    //! Shows the column rule of the rule set (0 for the default rules), or empty closed fields when
    //! gTCRId is 0; fills gCOLId, gTABId, gCOLName and gCOLDataType. True when the rule is a
    //! foreign key that its parent resolves: the panel says so and takes no edits.
    bool fDisplayTCRDetails_Main(long ruleSetTSOId);
    //! Checks what the panel holds and stores it as the shown column rule; false, with the
    //! focus on the field at fault, when a check refuses it.
    bool updateTCRDetails(long ruleSetTSOId);
    //! The fields of a column rule take no edits.
    void DisableTCRControls();
    //! Whether the rule's values come from its own data or are null rather than from a value source.
    bool takesNoValueSource() const;

signals:
    //! The value-source command: the editor opens the value source of the shown column rule.
    void valueSourceRequested();

private:
    void EnableTCRControls();
    void fDisplayTCRDetails_Numeric(const QVariantMap &column);
    void fDisplayTCRDetails_NotNumeric();
    void fDisplayTCRDetails_DateTime(const QVariantMap &rule);
    void fDisplayTCRDetails_NotDateTime();
    //! Sets the panel's combo boxes and options from a rule's codes.
    void showColumnCodes(const QVariantMap &rule);
    //! What the panel holds, as the codes of a column rule.
    modRulePanels::ColumnRuleEdit columnRuleEdit() const;

    void cboConstVal_Click();
    void cmdColEditPat_Click();
    void optData_Click();
    void optFile_Click();
    void txtColStart_Change();

    std::unique_ptr<Ui::ColumnRulePanel> ui;
    QString mEditPatternCode;
    QString mEditPatternDisplay;
    //! The constant's controls as the display left them, so that Apply tells a change from none.
    QDateTime mPickerAsShown;
    int mEntryAsShown = 0;
    //! A stored code that its list has no entry for: the entry shown in its place, and the code.
    struct UnshownCode {
        int entry;
        QString code;
    };
    QHash<const QComboBox *, UnshownCode> mUnshownCodes;
    QString mUnshownGenerateCode;
};

} // namespace kestrova
