// The flash confirmation dialog.
#include "flashconfirmdlg.h"

#include "bitmapstatic.h"
#include "controlid.h"
#include "promptservice.h"
#include "toolkitres.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Asks a yes or no question and keeps no answer of its own: OK and Cancel go straight to QDialog's
// accept and reject, so the caller reads the choice from the result of exec.
CFlashConfirmDlg::CFlashConfirmDlg(QWidget* parent) : QDialog(parent)
{
    SetControlId(this, IDD);
    setWindowTitle("Start FLASH programming");

    auto* picture = new CBitmapStatic(this);
    SetControlId(picture, IDC_PICTURE);
    picture->SetBitmap(LoadBitmapResource(IDB_FLASH_WARNING));
    // Has to follow SetBitmap, since the size hint is 16 x 16 while there is no picture.
    picture->setFixedSize(picture->sizeHint());
    auto* question = new QLabel("Are you sure you want to write FLASH memory?", this);

    auto* ok = new QPushButton("OK", this);
    SetControlId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, IDCANCEL);
    // Push buttons in a dialog are auto-default; switching that off keeps OK the default when the
    // focus moves to Cancel.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(question, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout;
    layout->addLayout(top);
    layout->addLayout(buttons);
    setLayout(layout);
}
