#include "valuesources/frmCNVMaintenance.h"
#include "ui_frmCNVMaintenance.h"

#include "shell/FormToolkit.h"

#include "platform/RecordsetGrid.h"
#include "platform/RecordsetModel.h"
#include "platform/UiService.h"
#include "shell/MasterDetailGrids.h"
#include "valuesources/modValueLists.h"

#include <QHeaderView>
#include <QStyle>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using Verdict = RecordsetModel::Verdict;

frmCNVMaintenance::frmCNVMaintenance(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmCNVMaintenance>())
{
    ui->setupUi(this);
    buildGrids();

    connectGuarded(m_grids, &MasterDetailGrids::masterRowChanged, this, &frmCNVMaintenance::EnableDisable);
    // A name typed or changed heads the code's pairs at once.
    connect(datCNV, &RecordsetModel::dataChanged, m_grids, &MasterDetailGrids::showCaption);
    connectGuarded(ui->grdCNV, &QTableView::doubleClicked, this, &frmCNVMaintenance::grdCNV_DblClick);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmCNVMaintenance::cmdCancel_Click);
    connectGuarded(ui->cmdClose, &QPushButton::clicked, this, &frmCNVMaintenance::cmdClose_Click);
    ui->picClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connectGuarded(ui->picClose, &QToolButton::clicked, this, &frmCNVMaintenance::cmdClose_Click);
    Form_Load();
}

frmCNVMaintenance::~frmCNVMaintenance()
{
    // The grids' recordsets refer to the values database: let go of them before it closes.
    m_grids->clear();
}

void frmCNVMaintenance::buildGrids()
{
    datCNV = new RecordsetModel({{.caption = u"Id"_s, .field = u"Id"_s, .visible = false, .readOnly = true},
                                 {.caption = u"Name"_s, .field = u"Name"_s}},
                                this);
    datCNV->setObjectName(u"datCNV"_s);
    datCNV->setEditable(true);
    datCCV =
        new RecordsetModel({{.caption = u"Id"_s, .field = u"Id"_s, .visible = false, .readOnly = true},
                            {.caption = u"Code read in from alternate data source"_s, .field = u"Code"_s},
                            {.caption = u"Convert Code to this Value"_s, .field = u"Value"_s},
                            {.caption = u"FK CNV Id"_s, .field = u"FK CNV Id"_s, .visible = false, .readOnly = true}},
                           this);
    datCCV->setObjectName(u"datCCV"_s);
    datCCV->setEditable(true);

    RecordsetModel::Hooks codes;
    codes.newRow = [this](int row) {
        if (datCNV->value(row, u"Id"_s).isNull()) {
            datCNV->setFieldValue(row, u"Id"_s, qlonglong(modValueLists::fNextConversionCodeId(valuesDb())));
        }
    };
    codes.beforeDelete = [this](int row) {
        const long id = long(datCNV->value(row, u"Id"_s).toLongLong());
        const QString name = datCNV->value(row, u"Name"_s).toString();
        if (modValueLists::fConversionCodeInUse(id)) {
            return Verdict::refuse(u"Unable to delete the Conversion Code "_s + name + u"\r\r"_s +
                                   u"It has been selected for use in data generation."_s);
        }
        if (kestrova::ui().msgBox(u"Do you want to delete the Conversion Code "_s + name + u"?"_s, MsgButtons::YesNo,
                                  MsgIcon::None, u"Kestrova"_s) != MsgAnswer::Yes) {
            return Verdict::refuse();
        }
        modValueLists::DeleteConversionCodeChildren(valuesDb(), id);
        return Verdict::accept();
    };
    datCNV->setHooks(codes);

    RecordsetModel::Hooks pairs;
    pairs.validate = [this](int row, const QString &field, QVariant &value) {
        // A pair belongs to a stored code: a code row still being typed is written first.
        if (!m_grids->writeMaster()) {
            return Verdict::refuse();
        }
        const QString code = value.toString();
        if (field == u"Code"_s && !code.isEmpty() &&
            modValueLists::fCodeTaken(valuesDb(), m_grids->shownKey(), long(datCCV->value(row, u"Id"_s).toLongLong()),
                                      code)) {
            return Verdict::refuse(u"The code '"_s + code + u"' is already converted by this Conversion Code."_s);
        }
        return Verdict::accept();
    };
    pairs.newRow = [this](int row) {
        if (datCCV->value(row, u"Id"_s).isNull()) {
            datCCV->setFieldValue(row, u"Id"_s,
                                  qlonglong(modValueLists::fNextConversionPairId(valuesDb(), m_grids->shownKey())));
        }
        datCCV->setFieldValue(row, u"FK CNV Id"_s, qlonglong(m_grids->shownKey()));
    };
    datCCV->setHooks(pairs);

    m_grids = new MasterDetailGrids(ui->grdCNV, datCNV, ui->grdCCV, datCCV, ui->lblCCVCaption,
                                    u"Codes and Values for Conversion Code: "_s, u"Name"_s);
    ui->grdCNV->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->grdCCV->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void frmCNVMaintenance::Form_Load()
{
    BusyCursor busy;
    if (gCNVMode != u"Select"_s) {
        ui->cmdClose->setText(u"    &Close"_s);
        setWindowTitle(u"Conversion Code Maintenance"_s);
        ui->cmdCancel->setEnabled(false);
    } else {
        ui->cmdClose->setText(u"     &Select"_s);
        setWindowTitle(u"Select a Conversion Code for: "_s + gTABName.toUpper() + u' ' + gCOLName.toLower());
    }
    if (!runShowingErrors(u"Unexpected error occurred opening the Conversion Codes"_s,
                          [this] { m_values.emplace(); })) {
        paintGrid(ui->grdCNV, false);
        paintGrid(ui->grdCCV, false);
        return;
    }
    m_grids->setDetail({[this](long key) { return modValueLists::ConversionPairs(m_values->db(), key); },
                        &m_values->db(), u"Unexpected error occurred reading the Conversion Code Values"_s});
    fCNVDisplay();
}

void frmCNVMaintenance::fCNVDisplay()
{
    if (!runShowingErrors(u"Unexpected error occurred reading the Conversion Codes"_s, [this] {
            datCNV->setRecordset(modValueLists::ConversionCodes(m_values->db()), &m_values->db());
        })) {
        datCNV->clear();
    }
    m_grids->masterGrid()->applyColumns();
    const int row = gCNVId > 0 ? datCNV->findRow(u"Id"_s, qlonglong(gCNVId)) : -1;
    m_grids->masterGrid()->setCurrentRow(std::max(row, 0));
}

long frmCNVMaintenance::currentCodeId() const
{
    return m_grids->currentKey();
}

void frmCNVMaintenance::EnableDisable()
{
    paintGrid(ui->grdCCV, currentCodeId() != 0);
}

void frmCNVMaintenance::grdCNV_DblClick()
{
    if (gCNVMode == u"Select"_s) {
        cmdClose_Click();
    }
}

void frmCNVMaintenance::cmdCancel_Click()
{
    if (!m_grids->submitAll()) {
        return;
    }
    gCNVId = 0;
    reject();
}

void frmCNVMaintenance::cmdClose_Click()
{
    if (!m_grids->submitAll()) {
        return;
    }
    if (gCNVMode == u"Select"_s) {
        gCNVId = currentCodeId();
    }
    accept();
}

void frmCNVMaintenance::done(int result)
{
    if (!m_grids->submitAll()) {
        return;
    }
    QDialog::done(result);
}

} // namespace kestrova
