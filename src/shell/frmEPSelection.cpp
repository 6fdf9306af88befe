#include "shell/frmEPSelection.h"

#include "shell/modKestrova.h"
#include "ui_frmEPSelection.h"

#include "shell/FormToolkit.h"

namespace kestrova
{

namespace
{

struct PartChoices {
    const char16_t *part;
    QChar codeLetter;
    QStringList entries;
};

//! The forms offered for each part, in list order; an entry's code is the letter and its
//! position from 1 ("C001" for "/").
const QList<PartChoices> &partChoices()
{
    static const QList<PartChoices> choices{
        {u"cmdSeparator",
         u'C',
         {QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("."), QStringLiteral(","), QStringLiteral(";"),
          QStringLiteral(" "), QStringLiteral("_"), QStringLiteral("\\"), QStringLiteral(":")}},
        {u"cmdYear", u'Y', {QStringLiteral("YYYY"), QStringLiteral("YY")}},
        {u"cmdMonth", u'M', {QStringLiteral("MM"), QStringLiteral("MMM")}},
        {u"cmdDay", u'D', {QStringLiteral("DD"), QStringLiteral("DDD")}},
    };
    return choices;
}

const PartChoices *choicesFor(const QString &part)
{
    for (const PartChoices &choices : partChoices()) {
        if (part == QStringView(choices.part)) {
            return &choices;
        }
    }
    return nullptr;
}

} // namespace

frmEPSelection::frmEPSelection(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmEPSelection>())
{
    ui->setupUi(this);

    connectGuarded(ui->lstEditPatt, &QListWidget::itemSelectionChanged, this, &frmEPSelection::lstEditPatt_Click);
    connectGuarded(ui->lstEditPatt, &QListWidget::itemDoubleClicked, this, &frmEPSelection::lstEditPatt_DblClick);
    connectGuarded(ui->cmdSelect, &QPushButton::clicked, this, &frmEPSelection::cmdSelect_Click);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmEPSelection::cmdCancel_Click);

    ui->cmdSelect->setEnabled(false);
    if (const PartChoices *choices = choicesFor(modKestrova::gEditPatternPart)) {
        ui->lstEditPatt->addItems(choices->entries);
    }
}

frmEPSelection::~frmEPSelection() = default;

void frmEPSelection::SelectEditPattern()
{
    // The current entry is the selected one: a list that merely has the focus chooses nothing.
    const QList<QListWidgetItem *> selected = ui->lstEditPatt->selectedItems();
    const PartChoices *choices = choicesFor(modKestrova::gEditPatternPart);
    if (!selected.isEmpty() && choices != nullptr) {
        const int position = ui->lstEditPatt->row(selected.constFirst());
        modKestrova::gEditPatternCode =
            choices->codeLetter + QStringLiteral("%1").arg(position + 1, 3, 10, QLatin1Char('0'));
    }
    accept();
}

void frmEPSelection::lstEditPatt_Click()
{
    ui->cmdSelect->setEnabled(!ui->lstEditPatt->selectedItems().isEmpty());
}

void frmEPSelection::lstEditPatt_DblClick()
{
    SelectEditPattern();
}

void frmEPSelection::cmdSelect_Click()
{
    SelectEditPattern();
}

void frmEPSelection::cmdCancel_Click()
{
    reject();
}

} // namespace kestrova
