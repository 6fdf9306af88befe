#pragma once

#include <QDialog>

#include <memory>

class QTimer;

namespace Ui
{
class frmSplash;
}

namespace kestrova
{

//! The start-up window: product, add-on, picture and version. Its timer's first tick closes it
//! and shows the main window.
class frmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    //! Shows a new splash window modelessly and paints it at once; it deletes itself when closed.
    static frmSplash *showSplash();
    //! The splash window while it is open, else nullptr.
    static frmSplash *openSplash();
    //! Closes the splash window if it is still open.
    static void closeSplash();

private slots:
    void tmrSplash_Timer();

private:
    std::unique_ptr<Ui::frmSplash> ui;
    QTimer *m_timer = nullptr;
};

} // namespace kestrova
