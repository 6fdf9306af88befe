#include "shell/frmQuestion.h"
#include "ui_frmQuestion.h"

#include "shell/FormToolkit.h"

#include "generation/modGenerateData.h"
#include "platform/LineBreaks.h"
#include "platform/MessageDialog.h"
#include "shell/modKestrova.h"

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

frmQuestion::frmQuestion(QWidget *parent, const QString &handledError, const QString &insertSQL)
    : QDialog(parent), ui(std::make_unique<Ui::frmQuestion>()), m_insertSQL(insertSQL)
{
    ui->setupUi(this);
    connectGuarded(ui->cmd1, &QPushButton::clicked, this, &frmQuestion::cmd1_Click);
    connectGuarded(ui->cmd2, &QPushButton::clicked, this, &frmQuestion::cmd2_Click);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmQuestion::cmdCancel_Click);
    Form_Load(handledError);
}

frmQuestion::~frmQuestion() = default;

void frmQuestion::Form_Load(const QString &handledError)
{
    gQuestionAnswer = 0;
    setWindowTitle(u"Kestrova"_s);
    if (gQuestionKind == u"Sort Order"_s) {
        ui->lblQuestion->setText(u"\n\n\nSort Generic Values for this Category in Ascending or Descending order?"_s);
        ui->cmd1->setText(u"&Ascending"_s);
        ui->cmd2->setText(u"&Descending"_s);
        ui->cmdCancel->setText(u"&Cancel"_s);
    } else if (gQuestionKind == u"Table Sort Order"_s) {
        ui->lblQuestion->setText(u"\n\n\nSort by Table or Entity?"_s);
        ui->lblQuestion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        ui->cmd1->setText(u"&Table"_s);
        ui->cmd2->setText(u"&Entity"_s);
        ui->cmdCancel->setText(u"&Cancel"_s);
    } else if (gQuestionKind == u"Insert SQL"_s) {
        // A server quotes the value it refused whole, however long: it breaks where the line ends.
        ui->lblQuestion->setText(fBreakableText(*this, *ui->lblQuestion,
                                                u"Unexpected error occurred during the data generation.\n\n"_s +
                                                    withLineBreaks(handledError)));
        ui->cmd1->setVisible(false);
        ui->cmd2->setText(u"&Show SQL"_s);
        ui->cmdCancel->setText(u"&Close"_s);
    }
    fitText();
}

void frmQuestion::fitText()
{
    // A server's message runs to many lines, or quotes a value without a blank: the box grows to
    // show it, up to the screen it stands on, and what does not fit scrolls inside it, so that the
    // buttons stay on the screen.
    fitToScreen(*this, *ui->scrQuestion, size());
}

void frmQuestion::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    keepOnScreen(*this);
}

void frmQuestion::cmd1_Click()
{
    gQuestionAnswer = 1;
    accept();
}

void frmQuestion::cmd2_Click()
{
    gQuestionAnswer = 2;
    if (gQuestionKind == u"Insert SQL"_s) {
        modGenerateData::ShowInsertSQL(m_insertSQL);
    }
    accept();
}

void frmQuestion::cmdCancel_Click()
{
    gQuestionAnswer = 0;
    reject();
}

} // namespace kestrova
