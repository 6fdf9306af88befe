#include "shell/frmSplash.h"
#include "ui_frmSplash.h"

#include "shell/FormToolkit.h"

#include "shell/ShellPictures.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"

#include <QTimer>

namespace kestrova
{

using namespace Qt::StringLiterals;

namespace
{
frmSplash *s_open = nullptr;
}

frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui(std::make_unique<Ui::frmSplash>())
{
    ui->setupUi(this);
    QFont big = ui->lblProductName->font();
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    ui->lblProductName->setFont(big);
    QFont addOn = ui->lblAddOn->font();
    addOn.setPointSizeF(addOn.pointSizeF() * 1.4);
    ui->lblAddOn->setFont(addOn);
    ui->imgLogo->setPixmap(shellPictures::productPicture(128));
    ui->lblVersion->setText(u"Version "_s + modKestrova::gVersion);

    m_timer = new QTimer(this);
    m_timer->setObjectName(u"tmrSplash"_s);
    m_timer->setInterval(1000);
    connectGuarded(m_timer, &QTimer::timeout, this, &frmSplash::tmrSplash_Timer);
    m_timer->start();
    s_open = this;
}

frmSplash::~frmSplash()
{
    if (s_open == this) {
        s_open = nullptr;
    }
}

frmSplash *frmSplash::showSplash()
{
    auto *splash = new frmSplash();
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->repaint();
    return splash;
}

frmSplash *frmSplash::openSplash()
{
    return s_open;
}

void frmSplash::closeSplash()
{
    if (s_open != nullptr) {
        frmSplash *splash = s_open;
        s_open = nullptr;
        splash->m_timer->stop();
        splash->close();
    }
}

void frmSplash::tmrSplash_Timer()
{
    closeSplash();
    modRefreshForms::ShowMainWindow();
}

} // namespace kestrova
