#include "shell/frmTechSupport.h"
#include "ui_frmTechSupport.h"

#include "shell/FormToolkit.h"

#include "shell/ShellPictures.h"

namespace kestrova
{

frmTechSupport::frmTechSupport(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmTechSupport>())
{
    ui->setupUi(this);
    ui->picClose->setIcon(shellPictures::closePicture());
    connectGuarded(ui->cmdClose, &QPushButton::clicked, this, &frmTechSupport::cmdClose_Click);
    connectGuarded(ui->picClose, &QToolButton::clicked, this, &frmTechSupport::cmdClose_Click);
}

frmTechSupport::~frmTechSupport() = default;

void frmTechSupport::cmdClose_Click()
{
    accept();
}

} // namespace kestrova
