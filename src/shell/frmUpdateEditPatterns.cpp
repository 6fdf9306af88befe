#include "shell/frmUpdateEditPatterns.h"

#include "platform/UiService.h"
#include "shell/frmEPSelection.h"
#include "shell/modEditPatterns.h"
#include "shell/modKestrova.h"
#include "ui_frmUpdateEditPatterns.h"

#include "shell/FormToolkit.h"

#include <QDateTime>

namespace kestrova
{

namespace
{

bool isDateCaller(const QString &caller)
{
    return caller == u"cmdOTFDate" || caller == u"cmdITFDate" || caller == u"cmdVSDateEdPatD";
}

bool isTimeCaller(const QString &caller)
{
    return caller == u"cmdOTFTime" || caller == u"cmdITFTime" || caller == u"cmdVSDateEdPatT";
}

//! Output patterns may show month and day by name; input patterns must read them as numbers.
bool offersNames(const QString &caller)
{
    return caller == u"cmdOTFTstamp" || caller == u"cmdOTFDate";
}

bool isValueSourceCaller(const QString &caller)
{
    return caller == u"cmdVSDateEdPatD" || caller == u"cmdVSDateEdPatT" || caller == u"cmdVSDateEdPatP";
}

} // namespace

frmUpdateEditPatterns::frmUpdateEditPatterns(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmUpdateEditPatterns>())
{
    ui->setupUi(this);

    connectGuarded(ui->cmdYear, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdYear_Click);
    connectGuarded(ui->cmdMonth, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdMonth_Click);
    connectGuarded(ui->cmdDay, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdDay_Click);
    connectGuarded(ui->cmdHour, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdHour_Click);
    connectGuarded(ui->cmdMinute, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdMinute_Click);
    connectGuarded(ui->cmdSecond, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdSecond_Click);
    connectGuarded(ui->cmdMicrosecond, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdMicrosecond_Click);
    connectGuarded(ui->cmdSeparator, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdSeparator_Click);
    connectGuarded(ui->cmdDeleteLast, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdDeleteLast_Click);
    connectGuarded(ui->cmdViewExample, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdViewExample_Click);
    connectGuarded(ui->cmdUEPOk, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdUEPOk_Click);
    connectGuarded(ui->cmdUEPCancel, &QPushButton::clicked, this, &frmUpdateEditPatterns::cmdUEPCancel_Click);

    m_caller = modKestrova::gEditPatternCaller;
    if (isDateCaller(m_caller)) {
        for (QPushButton *button : {ui->cmdHour, ui->cmdMinute, ui->cmdSecond, ui->cmdMicrosecond}) {
            button->setEnabled(false);
        }
        ui->cmdViewExample->setText(QStringLiteral("View Date"));
    } else if (isTimeCaller(m_caller)) {
        for (QPushButton *button : {ui->cmdYear, ui->cmdMonth, ui->cmdDay}) {
            button->setEnabled(false);
        }
        ui->cmdViewExample->setText(QStringLiteral("View Time"));
    } else {
        ui->cmdViewExample->setText(QStringLiteral("View Timestamp"));
    }
    m_pattern = modKestrova::gEditPattern;
    showPattern();
}

frmUpdateEditPatterns::~frmUpdateEditPatterns() = default;

void frmUpdateEditPatterns::reject()
{
    cmdUEPCancel_Click();
}

void frmUpdateEditPatterns::showPattern()
{
    modEditPatterns::EditPatternToDisplay(m_pattern, m_display);
    ui->txtUEditPatterns->setText(m_display);
}

void frmUpdateEditPatterns::chooseCode(const QString &part)
{
    modKestrova::gEditPatternPart = part;
    modKestrova::gEditPatternCode.clear();
    frmEPSelection chooser(this);
    kestrova::ui().execDialog(chooser);
}

void frmUpdateEditPatterns::appendChosenCode()
{
    if (!modKestrova::gEditPatternCode.isEmpty()) {
        m_pattern += modKestrova::gEditPatternCode;
        showPattern();
    }
}

void frmUpdateEditPatterns::cmdYear_Click()
{
    chooseCode(QStringLiteral("cmdYear"));
    appendChosenCode();
}

void frmUpdateEditPatterns::cmdMonth_Click()
{
    if (offersNames(m_caller)) {
        chooseCode(QStringLiteral("cmdMonth"));
    } else {
        modKestrova::gEditPatternCode = QStringLiteral("M001");
    }
    appendChosenCode();
}

void frmUpdateEditPatterns::cmdDay_Click()
{
    if (offersNames(m_caller)) {
        chooseCode(QStringLiteral("cmdDay"));
    } else {
        modKestrova::gEditPatternCode = QStringLiteral("D001");
    }
    appendChosenCode();
}

void frmUpdateEditPatterns::cmdHour_Click()
{
    modKestrova::gEditPatternCode = QStringLiteral("H001");
    appendChosenCode();
}

void frmUpdateEditPatterns::cmdMinute_Click()
{
    modKestrova::gEditPatternCode = QStringLiteral("I001");
    appendChosenCode();
}

void frmUpdateEditPatterns::cmdSecond_Click()
{
    modKestrova::gEditPatternCode = QStringLiteral("S001");
    appendChosenCode();
}

void frmUpdateEditPatterns::cmdMicrosecond_Click()
{
    modKestrova::gEditPatternCode = QStringLiteral("N001");
    appendChosenCode();
}

void frmUpdateEditPatterns::cmdSeparator_Click()
{
    chooseCode(QStringLiteral("cmdSeparator"));
    appendChosenCode();
}

void frmUpdateEditPatterns::cmdDeleteLast_Click()
{
    // A stored pattern may end in an incomplete group, which shows as nothing: it goes together
    // with the last whole code, so the user sees a part disappear and the codes stay aligned.
    const qsizetype incomplete = m_pattern.size() % 4;
    m_pattern.chop(incomplete);
    m_pattern.chop(4);
    showPattern();
}

void frmUpdateEditPatterns::cmdViewExample_Click()
{
    const QDateTime now = QDateTime::currentDateTime();
    QString text;
    if (isDateCaller(m_caller)) {
        const QString value = now.toString(QStringLiteral("yyyy-MM-dd"));
        text = QStringLiteral("System date = '") +
               modEditPatterns::fEditPatternToFormat(QStringLiteral("D"), value, m_pattern) + u'\'';
    } else if (isTimeCaller(m_caller)) {
        const QString value = now.toString(QStringLiteral("HH:mm:ss"));
        text = QStringLiteral("System time = '") +
               modEditPatterns::fEditPatternToFormat(QStringLiteral("T"), value, m_pattern) + u'\'';
    } else {
        const QString value = now.toString(QStringLiteral("yyyy-MM-dd-HH:mm:ss")) + QStringLiteral(".000000");
        text = QStringLiteral("System timestamp = '") +
               modEditPatterns::fEditPatternToFormat(QStringLiteral("S"), value, m_pattern) + u'\'';
    }
    kestrova::ui().msgBox(text, MsgButtons::OK, MsgIcon::None);
}

void frmUpdateEditPatterns::cmdUEPOk_Click()
{
    if (isValueSourceCaller(m_caller)) {
        modKestrova::gVSEditPattern = m_pattern;
    } else {
        modKestrova::gEditPattern = m_pattern;
    }
    modKestrova::gEditPatternCaller = QStringLiteral("cmdUEPOk");
    accept();
}

void frmUpdateEditPatterns::cmdUEPCancel_Click()
{
    modKestrova::gEditPatternCaller = QStringLiteral("cmdUEPCancel");
    QDialog::reject();
}

} // namespace kestrova
