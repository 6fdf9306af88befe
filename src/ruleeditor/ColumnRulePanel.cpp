/*
 * Shows one column rule in a tabbed panel and turns the user's edits back into that rule's stored
 * codes. fDisplayTCRDetails_Main reads the rule and its column, fills the shared gCOLId, gTABId,
 * gCOLName and gCOLDataType, sets each control for the column's data type, then calls
 * showColumnCodes to map stored codes onto list entries through the CodeList tables.
 * columnRuleEdit maps the other way, from chosen entries back to codes. It keeps a stored code
 * that no entry stands for, and a constant the user left alone, through mUnshownCodes,
 * mUnshownGenerateCode, mPickerAsShown and mEntryAsShown, which the display records.
 * updateTCRDetails checks that edit and writes it, so a rule must be displayed before it is
 * applied.
 */
#include "ruleeditor/ColumnRulePanel.h"

#include "definitions/DataTypeMaps.h"
#include "ui_ColumnRulePanel.h"

#include "platform/UiService.h"
#include "ruleeditor/frmTTRItems.h"
#include "shell/FormToolkit.h"
#include "shell/frmUpdateEditPatterns.h"
#include "shell/modConsistencyCheck.h"
#include "shell/modEditPatterns.h"
#include "shell/modKestrova.h"

#include <QStyle>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using ttrItems::colourField;

namespace
{

// Types that get the precision and scale fields; a type outside this list and not named in
// fDisplayTCRDetails_Main takes its last branch and shows neither.
const QStringList NumericTypes = {u"Integer"_s,     u"Long Integer"_s, u"Currency"_s, u"Single"_s,
                                  u"Big Integer"_s, u"Tiny Integer"_s, u"Double"_s,   u"Variant"_s};

//! How each stored code shows in its list, in list order; a code not in the table takes the
//! entry named last.
struct CodeList {
    QStringList codes;
    QStringList texts;
    QString otherwise;
};

// For example, a stored fill code "X" is not in the table, so it shows as "None", the fallback
// entry.
const CodeList FillCodes{{u"N"_s, u"B"_s, u"E"_s}, {u"None"_s, u"Beginning"_s, u"To end"_s}, u"None"_s};
const CodeList ConcatCodes{{u"N"_s, u"B"_s, u"E"_s}, {u"None"_s, u"Beginning"_s, u"End"_s}, u"End"_s};
const CodeList TooLargeCodes{{u"D"_s, u"B"_s, u"E"_s}, {u"Default"_s, u"Beginning"_s, u"End"_s}, u"Beginning"_s};
const CodeList QuoteCodes{{u"Q"_s, u"N"_s, u"D"_s}, {u"Quotes"_s, u"None"_s, u"Default"_s}, u"Quotes"_s};
const CodeList OrderCodes{{u"R"_s, u"S"_s}, {u"Random"_s, u"Sequential"_s}, u"Sequential"_s};
// The fallback is empty, so an unknown increment code gives "" from textOf. No list entry has that
// text, so findText returns -1 and showColumnCodes picks entry 0 instead. The texts keep the same
// order as the codes because columnRuleEdit finds a code through the entry's text.
const CodeList IncrementCodes{{u"S"_s, u"N"_s, u"H"_s, u"D"_s, u"M"_s, u"Y"_s},
                              {u"Second"_s, u"Minute"_s, u"Hour"_s, u"Day"_s, u"Month"_s, u"Year"_s},
                              QString()};

// A linear search of codes; the empty code and any unlisted code both give the fallback, e.g.
// textOf(TooLargeCodes, "Z") gives "Beginning".
QString textOf(const CodeList &list, const QString &code)
{
    const qsizetype at = list.codes.indexOf(code);
    return at >= 0 ? list.texts.at(at) : list.otherwise;
}

//! The code of the entry a list shows; "" when none is chosen.
QString codeAt(const CodeList &list, int index)
{
    // This relies on the list's entries being in the same order as codes; index -1, which a combo
    // box reports when nothing is chosen, gives "".
    return index >= 0 && index < list.codes.size() ? list.codes.at(index) : QString();
}

// These three types get the date picker, the increment list and an output edit pattern.
bool isDateTime(const QString &dataType)
{
    return dataType == u"Date"_s || dataType == u"Time"_s || dataType == u"TimeStamp"_s;
}

//! The picker's format and the stored constant's form for each date and time type.
QString constantFormat(const QString &dataType)
{
    if (dataType == u"Date"_s) {
        return u"yyyy-MM-dd"_s;
    }
    if (dataType == u"Time"_s) {
        return u"HH:mm:ss"_s;
    }
    // TimeStamp, and any other type passed here, takes the combined date and time form.
    return u"yyyy-MM-dd HH:mm:ss"_s;
}

//! The picker's value for a stored constant: its own form, or any ISO form of a date, a time or
//! both (a fraction of a second, a date alone, a time without seconds); invalid when none reads.
QDateTime pickerValue(const QString &constant, const QString &dataType)
{
    // The exact form is tried first, so a constant already in the stored form comes back
    // unchanged.
    QDateTime exact = QDateTime::fromString(constant, constantFormat(dataType));
    if (exact.isValid()) {
        return exact;
    }
    const QString text = constant.trimmed();
    if (dataType == u"Time"_s) {
        // A time alone is put on today's date, since the picker holds a date and time; only the
        // time shows in the Time format.
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        return time.isValid() ? QDateTime(QDate::currentDate(), time) : QDateTime();
    }
    // ISO reading needs a 'T' between date and time, so a space there is replaced first; this
    // reads, for example, a time with a fraction of a second written after a space.
    QDateTime both = QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODateWithMs);
    if (both.isValid()) {
        return both;
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // A date alone is read as midnight, so a TimeStamp constant holding only a date shows at
    // 00:00:00.
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace

ColumnRulePanel::ColumnRulePanel(QWidget *parent) : QTabWidget(parent), ui(std::make_unique<Ui::ColumnRulePanel>())
{
    ui->setupUi(this);
    ui->picValue->setIcon(style()->standardIcon(QStyle::SP_FileDialogStart));
    // At start the plain text constant shows; the list and the picker appear only for Boolean and
    // date or time rules.
    ui->txtAttribute->setVisible(true);
    ui->lblAttribName->setVisible(true);
    ui->txtConstVal->setVisible(true);
    ui->cboConstVal->setVisible(false);
    ui->dtpConstVal->setVisible(false);
    // activated fires only on a user's choice, not on setCurrentIndex, so the display calls
    // cboConstVal_Click itself after choosing an entry.
    connectGuarded(ui->cboConstVal, &QComboBox::activated, this, &ColumnRulePanel::cboConstVal_Click);
    connectGuarded(ui->cmdColEditPat, &QPushButton::clicked, this, &ColumnRulePanel::cmdColEditPat_Click);
    connectGuarded(ui->cmdValue, &QPushButton::clicked, this, &ColumnRulePanel::valueSourceRequested);
    connectGuarded(ui->picValue, &QToolButton::clicked, this, &ColumnRulePanel::valueSourceRequested);
    connectGuarded(ui->optData, &QRadioButton::toggled, this, &ColumnRulePanel::optData_Click);
    connectGuarded(ui->optFile, &QRadioButton::toggled, this, &ColumnRulePanel::optFile_Click);
    // Any edit of the start re-opens the order list, which showColumnCodes closes for a 0 to 0
    // range.
    connectGuarded(ui->txtColStart, &QLineEdit::textChanged, this, &ColumnRulePanel::txtColStart_Change);
    FormToolkit::selectOnFocus({ui->txtColStart, ui->txtColEnd, ui->txtConstVal, ui->txtCDQuotes});
    FormToolkit::numberOnly({ui->txtColStart, ui->txtColEnd});
    FormToolkit::typeOverSections(ui->dtpConstVal);
    // A stored date before the picker's own first day (1752) shows as it is.
    ui->dtpConstVal->setMinimumDate(QDate(100, 1, 1));
    // The constant takes the keys of its column's number type, a floating column's an exponent's
    // too; a text column's constant takes any text.
    FormToolkit::numberOnly(ui->txtConstVal, [this] {
        // The lambda reads gCOLDataType and the ADO type box when it is called, so it follows
        // whichever rule is shown then.
        if (gCOLDataType == u"Character"_s || gCOLDataType == u"Blob"_s) {
            return QString();
        }
        // A declared type with no declared scale counts as floating and gets FloatingKind instead
        // of the column's own type name.
        const bool floating = modDatabaseMaintenance::declaredScale(ui->txtADODataType->text(), 0) ==
                              modDatabaseMaintenance::NoDeclaredScale;
        return floating ? FormToolkit::FloatingKind : gCOLDataType;
    });
}

ColumnRulePanel::~ColumnRulePanel() = default;

bool ColumnRulePanel::takesNoValueSource() const
{
    // False when the file option, the value-source choice, is checked, or when none of the three
    // is.
    return ui->optData->isChecked() || ui->optNull->isChecked();
}

void ColumnRulePanel::EnableTCRControls()
{
    // optNull is left out here, unlike in DisableTCRControls; fDisplayTCRDetails_Main sets it from
    // the column's optional flag after this call.
    for (QWidget *field : std::initializer_list<QWidget *>{
             ui->txtCDQuotes, ui->txtConstVal, ui->txtColEnd, ui->txtColStart, ui->cboCDQuotes, ui->cboConcat,
             ui->cboDateTimeInc, ui->cboFill, ui->cboGenValue, ui->cboOrder, ui->dtpConstVal, ui->cboConstVal}) {
        colourField(field, true);
    }
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui->txtDateEditPat, ui->optCompUnique, ui->optData, ui->optExcluded, ui->optFile, ui->optIncluded,
             ui->optUnique, ui->cmdColEditPat, ui->cmdValue, ui->picValue}) {
        control->setEnabled(true);
    }
}

void ColumnRulePanel::DisableTCRControls()
{
    for (QWidget *field : std::initializer_list<QWidget *>{
             ui->txtCDQuotes, ui->txtConstVal, ui->txtColEnd, ui->txtColStart, ui->cboCDQuotes, ui->cboConcat,
             ui->cboDateTimeInc, ui->cboFill, ui->cboGenValue, ui->cboOrder, ui->dtpConstVal, ui->cboConstVal}) {
        colourField(field, false);
    }
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui->txtDateEditPat, ui->optCompUnique, ui->optData, ui->optExcluded, ui->optFile, ui->optIncluded,
             ui->optNull, ui->optUnique, ui->cmdColEditPat, ui->cmdValue, ui->picValue}) {
        control->setEnabled(false);
    }
}

void ColumnRulePanel::fDisplayTCRDetails_Numeric(const QVariantMap &column)
{
    for (QWidget *shown :
         std::initializer_list<QWidget *>{ui->lblPrecision, ui->txtPrecision, ui->lblScale, ui->txtScale}) {
        shown->setVisible(true);
    }
    // The label is reset because a Character rule reuses the same field as "Length:".
    ui->lblPrecision->setText(u"Precision:"_s);
    ui->txtPrecision->setText(column.value(u"Kestrova Numeric Precision"_s).toString());
    ui->txtScale->setText(column.value(u"Kestrova Numeric Scale"_s).toString());
    ui->txtConstVal->setVisible(true);
    ui->cboConstVal->setVisible(false);
    ui->dtpConstVal->setVisible(false);
    for (QWidget *list : std::initializer_list<QWidget *>{ui->cboFill, ui->cboGenValue, ui->cboConcat}) {
        colourField(list, true);
    }
}

void ColumnRulePanel::fDisplayTCRDetails_NotNumeric()
{
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{ui->lblPrecision, ui->txtPrecision, ui->lblScale, ui->txtScale}) {
        hidden->setVisible(false);
    }
}

void ColumnRulePanel::fDisplayTCRDetails_DateTime(const QVariantMap &rule)
{
    colourField(ui->cboDateTimeInc, true);
    ui->cmdColEditPat->setEnabled(true);
    for (QWidget *list : std::initializer_list<QWidget *>{ui->cboFill, ui->cboGenValue, ui->cboConcat}) {
        colourField(list, false);
    }
    // The global pattern is cleared; the rule's own pattern is kept in mEditPatternCode and handed
    // to the editor only by cmdColEditPat_Click.
    gEditPattern.clear();
    mEditPatternCode = rule.value(u"Code Output Datetime Edit Pattern"_s).toString();
    // The code is what gets stored; only its display form goes into the box.
    modEditPatterns::EditPatternToDisplay(mEditPatternCode, mEditPatternDisplay);
    ui->txtDateEditPat->setText(mEditPatternDisplay);
    ui->cboConstVal->clear();
    ui->cboConstVal->addItems({u"Use Generated data"_s, u"Override with --->"_s});
    ui->txtConstVal->setVisible(false);
    ui->cboConstVal->setVisible(true);
    ui->dtpConstVal->setVisible(false);
    // txtConstVal already holds the stored constant, set by fDisplayTCRDetails_Main, so a stored
    // constant chooses "Override" (1) and an empty one "Use Generated data" (0).
    ui->cboConstVal->setCurrentIndex(ui->txtConstVal->text().isEmpty() ? 0 : 1);
    // Called directly because setCurrentIndex does not emit activated; this shows or hides the
    // picker and records mPickerAsShown.
    cboConstVal_Click();
}

void ColumnRulePanel::fDisplayTCRDetails_NotDateTime()
{
    colourField(ui->cboDateTimeInc, false);
    ui->cmdColEditPat->setEnabled(false);
    // A pattern belongs to date and time rules only: none is shown or kept for another type.
    mEditPatternCode.clear();
    mEditPatternDisplay.clear();
    ui->txtDateEditPat->clear();
}

bool ColumnRulePanel::fDisplayTCRDetails_Main(long ruleSetTSOId)
{
    // With no rule chosen, every box is emptied and the panel closed, and the result is false
    // because no parent-resolved key is shown.
    if (gTCRId == 0) {
        for (QLineEdit *box : {ui->txtCDQuotes, ui->txtConstVal, ui->txtDateEditPat, ui->txtScale, ui->txtColEnd,
                               ui->txtDataType, ui->txtSize, ui->txtColStart, ui->txtForeignTable, ui->txtForeignColumn,
                               ui->txtADODataType, ui->txtPrecision, ui->txtAttribute}) {
            box->clear();
        }
        gCOLDataType.clear();
        DisableTCRControls();
        return false;
    }
    EnableTCRControls();
    const modRulePanels::ColumnRuleDetails details = modRulePanels::ReadColumnRule(ruleSetTSOId, gTTRId, gTCRId);
    const QVariantMap &rule = details.rule;
    const QVariantMap &column = details.column;
    // These globals now name the shown rule's column and table for the rest of the editor.
    gCOLId = static_cast<long>(rule.value(u"FK COL Id"_s).toLongLong());
    gTABId = static_cast<long>(rule.value(u"FK TAB Id"_s).toLongLong());
    gCOLDataType = column.value(u"Kestrova Data Type"_s).toString();
    gCOLName = column.value(u"Name"_s).toString();
    ui->txtDataType->setText(gCOLDataType);
    ui->txtADODataType->setText(column.value(u"ADO Data Type"_s).toString());
    ui->txtSize->setText(column.value(u"Kestrova Size"_s).toString());

    const bool foreignKey = column.value(u"Role"_s).toString() == u"Foreign Key"_s;
    for (QWidget *part : std::initializer_list<QWidget *>{ui->fraFK, ui->lblFKTAB, ui->lblFKCOL, ui->txtForeignTable,
                                                          ui->txtForeignColumn}) {
        part->setVisible(foreignKey);
    }
    ui->txtForeignTable->setText(foreignKey ? details.foreignTable : QString());
    ui->txtForeignColumn->setText(foreignKey ? details.foreignColumn : QString());

    // The constant is set before the type branches, because the Boolean and date or time branches
    // read it back from txtConstVal.
    FormToolkit::showWhole(ui->txtConstVal, rule.value(u"Constant Value"_s).toString());
    // This clears a placeholder that a previous Boolean rule may have left.
    ui->cboConstVal->setPlaceholderText(QString());
    const bool optional = column.value(u"Flag Optional"_s).toBool();
    // The box shows the column as mandatory, the inverse of Flag Optional; only an optional column
    // may take the null option.
    ui->chkOptionality->setChecked(!optional);
    ui->optNull->setEnabled(optional);

    // Every control of the panel ends in a state of this rule, whatever the last rule left.
    ui->txtConstVal->setVisible(true);
    ui->cboConstVal->setVisible(false);
    ui->dtpConstVal->setVisible(false);
    // The list is emptied for every rule and refilled only for date and time types. For any other
    // type it stays empty, so columnRuleEdit finds no text there and gets an empty increment code.
    ui->cboDateTimeInc->clear();
    if (gCOLDataType == u"Character"_s) {
        fDisplayTCRDetails_NotNumeric();
        fDisplayTCRDetails_NotDateTime();
        ui->lblPrecision->setVisible(true);
        ui->txtPrecision->setVisible(true);
        ui->lblPrecision->setText(u"Length:"_s);
        ui->txtPrecision->setText(column.value(u"Kestrova Character Maximum Length"_s).toString());
    } else if (isDateTime(gCOLDataType)) {
        // The format is set before the picker is shown and filled, so it takes this type's form.
        ui->dtpConstVal->setDisplayFormat(constantFormat(gCOLDataType));
        fDisplayTCRDetails_NotNumeric();
        fDisplayTCRDetails_DateTime(rule);
        if (gCOLDataType == u"Date"_s) {
            ui->cboDateTimeInc->addItems({u"Day"_s, u"Month"_s, u"Year"_s});
        } else if (gCOLDataType == u"Time"_s) {
            ui->cboDateTimeInc->addItems({u"Second"_s, u"Minute"_s, u"Hour"_s});
        } else {
            // A TimeStamp gets all six increments, in IncrementCodes order.
            ui->cboDateTimeInc->addItems(IncrementCodes.texts);
        }
    } else if (gCOLDataType == u"Blob"_s) {
        // Everything is closed first, then only the constant and the include and exclude options
        // are reopened.
        DisableTCRControls();
        fDisplayTCRDetails_NotNumeric();
        fDisplayTCRDetails_NotDateTime();
        // No value is made for an object (an enum, a document, ...), but one the user writes is
        // sent as written: the rule may take a constant and be taken into the run.
        colourField(ui->txtConstVal, true);
        ui->optIncluded->setEnabled(true);
        ui->optExcluded->setEnabled(true);
    } else if (gCOLDataType == u"Boolean"_s) {
        fDisplayTCRDetails_NotNumeric();
        fDisplayTCRDetails_NotDateTime();
        ui->txtConstVal->setVisible(false);
        ui->cboConstVal->setVisible(true);
        ui->cboConstVal->clear();
        ui->cboConstVal->addItems({u"Random (True/False)"_s, u"True"_s, u"False"_s});
        const QString constant = ui->txtConstVal->text();
        // A constant that no entry stands for shows as it is, with no entry chosen.
        const int entry = constant.isEmpty() ? 0 : ui->cboConstVal->findText(constant, Qt::MatchFixedString);
        ui->cboConstVal->setPlaceholderText(entry < 0 ? constant : QString());
        ui->cboConstVal->setCurrentIndex(entry);
        // Recorded so that Apply keeps the stored text, e.g. a lowercase "true", unless the user
        // picks another entry.
        mEntryAsShown = entry;
        // The fields also look closed, as DisableTCRControls leaves them.
        for (QWidget *field : std::initializer_list<QWidget *>{ui->cboFill, ui->cboGenValue, ui->cboConcat,
                                                               ui->txtColStart, ui->txtColEnd}) {
            colourField(field, false);
        }
        for (QWidget *off : std::initializer_list<QWidget *>{ui->cmdValue, ui->picValue, ui->optFile}) {
            off->setEnabled(false);
        }
    } else if (NumericTypes.contains(gCOLDataType)) {
        fDisplayTCRDetails_Numeric(column);
        fDisplayTCRDetails_NotDateTime();
    } else {
        fDisplayTCRDetails_NotNumeric();
        fDisplayTCRDetails_NotDateTime();
    }

    ui->chkIdentifier->setChecked(column.value(u"Flag Identifier"_s).toBool());
    // Called after the type branch because it selects from the increment list that the branch has
    // just filled.
    showColumnCodes(rule);
    ui->txtAttribute->setText(column.value(u"COOLGen Attribute Name"_s).toString());

    // Codes are shown first; then every field is closed and the message takes the constant box's
    // place, and true tells the caller that this rule takes no edits.
    if (foreignKey && details.resolvedByParent) {
        DisableTCRControls();
        ui->cboConstVal->setVisible(false);
        ui->dtpConstVal->setVisible(false);
        ui->txtConstVal->setVisible(true);
        ui->txtConstVal->setText(u"This foreign key has been SET to be resolved by it's parent."_s);
        return true;
    }
    return false;
}

void ColumnRulePanel::showColumnCodes(const QVariantMap &rule)
{
    const auto code = [&rule](const QString &field) { return rule.value(field).toString(); };
    // The first flag set wins, in the order Exclude, Unique, Compound Unique; with none set the
    // rule shows as Included.
    if (rule.value(u"Flag Exclude"_s).toBool()) {
        ui->optExcluded->setChecked(true);
    } else if (rule.value(u"Flag Column Unique"_s).toBool()) {
        ui->optUnique->setChecked(true);
    } else if (rule.value(u"Flag Compound Column Unique"_s).toBool()) {
        ui->optCompUnique->setChecked(true);
    } else {
        ui->optIncluded->setChecked(true);
    }
    const QString generate = code(u"Code Generate Data Type"_s);
    // "V" is file (value source), "N" is null; "D", an empty code and any other code show as
    // Generated Data.
    if (generate == u"V"_s) {
        ui->optFile->setChecked(true);
    } else if (generate == u"N"_s) {
        ui->optNull->setChecked(true);
    } else {
        ui->optData->setChecked(true);
    }
    // A code that none of the options stands for shows as Generated Data and is kept while it does.
    mUnshownGenerateCode =
        generate.isEmpty() || generate == u"D"_s || generate == u"V"_s || generate == u"N"_s ? QString() : generate;
    // Set here because toggled does not fire when an option was already checked by the previous
    // rule.
    ui->cmdValue->setEnabled(ui->optFile->isChecked());
    ui->picValue->setEnabled(ui->optFile->isChecked());

    // Cleared for each rule so that an earlier rule's kept codes do not apply to this one.
    mUnshownCodes.clear();
    // A code that no entry of its list stands for is shown by the list's fallback entry, and kept
    // for Apply while that entry stays chosen.
    const auto showCode = [&](QComboBox *list, const CodeList &codes, const QString &field) {
        const QString stored = code(field);
        // The fallback text is itself an entry, so one is always chosen; e.g. Concat "Z" shows
        // "End" at 2 and is recorded as {2, "Z"}.
        list->setCurrentText(textOf(codes, stored));
        if (!stored.isEmpty() && !codes.codes.contains(stored)) {
            mUnshownCodes.insert(list, {list->currentIndex(), stored});
        }
    };
    showCode(ui->cboFill, FillCodes, u"Fill The Column"_s);
    showCode(ui->cboConcat, ConcatCodes, u"Concat Value with Id"_s);
    showCode(ui->cboGenValue, TooLargeCodes, u"Generated Value Too Large"_s);
    if (isDateTime(gCOLDataType)) {
        const QString stored = code(u"Date Time Increment"_s);
        // For example, a Date rule storing "S" gives "Second", which is not in Day, Month, Year,
        // so -1; entry 0 (Day) shows and {0, "S"} is kept. A stored "D" gives Day at 0.
        const int entry = ui->cboDateTimeInc->findText(textOf(IncrementCodes, stored));
        // A code outside the type's list shows the list's first entry.
        ui->cboDateTimeInc->setCurrentIndex(std::max(0, entry));
        if (!stored.isEmpty() && entry < 0) {
            mUnshownCodes.insert(ui->cboDateTimeInc, {0, stored});
        }
    }
    showCode(ui->cboCDQuotes, QuoteCodes, u"Code Output Textfile In Quotes"_s);
    FormToolkit::showWhole(ui->txtCDQuotes, code(u"Char Output Textfile In Quotes"_s));
    // A quote character means something only when quotes are output, so its box is closed for
    // "None".
    if (ui->cboCDQuotes->currentText() == u"None"_s) {
        ui->txtCDQuotes->setEnabled(false);
    }

    const QVariant start = rule.value(u"Start Range"_s);
    const QVariant end = rule.value(u"End Range"_s);
    // A null range bound shows as an empty box, not as a number.
    ui->txtColStart->setText(start.isNull() ? QString() : start.toString());
    ui->txtColEnd->setText(end.isNull() ? QString() : end.toString());
    // Only two stored zeros count as no range and close the order list; a null start with an end
    // of 0 leaves it open.
    const bool noRange = !start.isNull() && !end.isNull() && start.toLongLong() == 0 && end.toLongLong() == 0;
    // Sequential is the default when the rule holds no order; a stored order code replaces it,
    // with an unknown one shown as Sequential and kept.
    ui->cboOrder->setCurrentText(u"Sequential"_s);
    ui->cboOrder->setEnabled(!noRange);
    if (!rule.value(u"Range order"_s).isNull()) {
        showCode(ui->cboOrder, OrderCodes, u"Range order"_s);
    }
}

modRulePanels::ColumnRuleEdit ColumnRulePanel::columnRuleEdit() const
{
    modRulePanels::ColumnRuleEdit edit;
    // The stored code is taken, not the box's display form.
    edit.outputPattern = mEditPatternCode;
    edit.codeGenerate = ui->optData->isChecked()   ? u"D"_s
                        : ui->optFile->isChecked() ? u"V"_s
                        : ui->optNull->isChecked() ? u"N"_s
                                                   : QString();
    // A kept unknown code comes back while Data is checked, even after the user has switched away
    // and back; e.g. a stored "G" shows as Data and is returned as "G".
    if (!mUnshownGenerateCode.isEmpty() && ui->optData->isChecked()) {
        edit.codeGenerate = mUnshownGenerateCode;
    }
    edit.mustBe = ui->optExcluded->isChecked()     ? u"X"_s
                  : ui->optUnique->isChecked()     ? u"U"_s
                  : ui->optCompUnique->isChecked() ? u"C"_s
                  : ui->optIncluded->isChecked()   ? u"I"_s
                                                   : QString();
    const auto codeOf = [this](const QComboBox *list, const QString &chosen) {
        const auto unshown = mUnshownCodes.constFind(list);
        // A kept code is returned only while its list still shows the fallback entry; e.g. Fill
        // "Q" shows None at 0 and returns "Q" until the user picks Beginning, which gives "B".
        return unshown != mUnshownCodes.cend() && list->currentIndex() == unshown->entry ? unshown->code : chosen;
    };
    edit.fill = codeOf(ui->cboFill, codeAt(FillCodes, ui->cboFill->currentIndex()));
    edit.concat = codeOf(ui->cboConcat, codeAt(ConcatCodes, ui->cboConcat->currentIndex()));
    edit.tooLarge = codeOf(ui->cboGenValue, codeAt(TooLargeCodes, ui->cboGenValue->currentIndex()));
    edit.dateTimeIncrement =
        codeOf(ui->cboDateTimeInc,
               codeAt(IncrementCodes, int(IncrementCodes.texts.indexOf(ui->cboDateTimeInc->currentText()))));
    edit.textQuotes = codeOf(ui->cboCDQuotes, codeAt(QuoteCodes, ui->cboCDQuotes->currentIndex()));
    edit.quoteCharacter = ui->txtCDQuotes->text();
    edit.rangeOrder = codeOf(ui->cboOrder, codeAt(OrderCodes, ui->cboOrder->currentIndex()));
    edit.startText = ui->txtColStart->text();
    edit.endText = ui->txtColEnd->text();
    // A constant is changed only by a change of its control: one left as it was shown keeps the
    // stored text, also where the control shows it in another form or cannot show it at all.
    const QString storedConstant = ui->txtConstVal->text();
    if (isDateTime(gCOLDataType)) {
        // Entry 0, "Use Generated data", stores no constant.
        if (ui->cboConstVal->currentIndex() == 0) {
            edit.constant.clear();
        } else if (!storedConstant.isEmpty() && ui->dtpConstVal->dateTime() == mPickerAsShown) {
            edit.constant = storedConstant;
        } else {
            // Otherwise the picker's value is stored in the type's form, also when the stored
            // constant was empty and Override was chosen.
            edit.constant = ui->dtpConstVal->dateTime().toString(constantFormat(gCOLDataType));
        }
    } else if (gCOLDataType == u"Boolean"_s) {
        // An untouched list keeps the stored text, including one shown only as a placeholder (-1);
        // a new choice of Random (0) stores nothing, and True or False stores its text.
        if (!storedConstant.isEmpty() && ui->cboConstVal->currentIndex() == mEntryAsShown) {
            edit.constant = storedConstant;
        } else {
            edit.constant = ui->cboConstVal->currentIndex() <= 0 ? QString() : ui->cboConstVal->currentText();
        }
    } else {
        // Every other type stores the box's text as written.
        edit.constant = ui->txtConstVal->text();
    }
    return edit;
}

bool ColumnRulePanel::updateTCRDetails(long ruleSetTSOId)
{
    const modRulePanels::ColumnRuleEdit edit = columnRuleEdit();
    // A refusal may name a control by object name; an empty message shows nothing. The named line
    // edit's text is selected so that typing replaces it.
    if (const auto refused = modRulePanels::ValidateTCRData(ruleSetTSOId, gTTRId, gTCRId, edit)) {
        if (!refused->message.isEmpty()) {
            kestrova::ui().exclaim(refused->message);
        }
        if (auto *control = findChild<QWidget *>(refused->control)) {
            control->setFocus();
            if (auto *box = qobject_cast<QLineEdit *>(control)) {
                box->selectAll();
            }
        }
        return false;
    }
    // The rule is written only when no check has refused it.
    modRulePanels::WriteColumnRule(ruleSetTSOId, gTTRId, gTCRId, edit);
    return true;
}

void ColumnRulePanel::cboConstVal_Click()
{
    // Only date and time rules use the picker; a Boolean choice is read by columnRuleEdit.
    if (!isDateTime(gCOLDataType)) {
        return;
    }
    if (ui->cboConstVal->currentIndex() == 0) {
        ui->dtpConstVal->setVisible(false);
        return;
    }
    ui->dtpConstVal->setVisible(true);
    const QString constant = ui->txtConstVal->text();
    // An empty or unreadable constant leaves the picker at the current time.
    const QDateTime stored = constant.isEmpty() ? QDateTime() : pickerValue(constant, gCOLDataType);
    ui->dtpConstVal->setDateTime(stored.isValid() ? stored : QDateTime::currentDateTime());
    // Recorded after setting, and again on each new choice of Override, so that Apply can tell an
    // untouched picker.
    mPickerAsShown = ui->dtpConstVal->dateTime();
}

void ColumnRulePanel::cmdColEditPat_Click()
{
    if (gCOLDataType == u"Date"_s) {
        // The caller code tells the pattern dialog which date or time type it serves; other types
        // set none.
        gEditPatternCaller = u"cmdOTFDate"_s;
    } else if (gCOLDataType == u"Time"_s) {
        gEditPatternCaller = u"cmdOTFTime"_s;
    } else if (gCOLDataType == u"TimeStamp"_s) {
        gEditPatternCaller = u"cmdOTFTstamp"_s;
    }
    // The current code goes out through the global, and gEditPattern is read back after the dialog
    // as the rule's new code and display.
    gEditPattern = mEditPatternCode;
    frmUpdateEditPatterns editor(this);
    kestrova::ui().execDialog(editor);
    modEditPatterns::EditPatternToDisplay(gEditPattern, mEditPatternDisplay);
    ui->txtDateEditPat->setText(mEditPatternDisplay);
    mEditPatternCode = gEditPattern;
}

void ColumnRulePanel::optData_Click()
{
    // toggled fires on both check and uncheck; only the newly checked option acts, so switching
    // between Data and File sets the buttons once.
    if (ui->optData->isChecked()) {
        ui->cmdValue->setEnabled(false);
        ui->picValue->setEnabled(false);
    }
}

void ColumnRulePanel::optFile_Click()
{
    if (ui->optFile->isChecked()) {
        ui->cmdValue->setEnabled(true);
        ui->picValue->setEnabled(true);
    }
}

void ColumnRulePanel::txtColStart_Change()
{
    // Any change to the start reopens the order list, which a 0 to 0 range closed.
    ui->cboOrder->setEnabled(true);
}

} // namespace kestrova
