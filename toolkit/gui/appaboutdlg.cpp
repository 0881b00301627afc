// The About box.
#include "appaboutdlg.h"

#include "bitmapstatic.h"
#include "controlid.h"
#include "hyperlinkstatic.h"
#include "promptservice.h"
#include "toolkitres.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the box in its constructor: the controls first, then the layout, then the sizes of the
// two links. The dialog owns the controls as their parent, and OK closes it through accept(). The
// link members only point at children and are not deleted here.
CAppAboutDlg::CAppAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Ostrakine toolkit");
    SetControlId(this, IDD);

    auto* title = new CBitmapStatic(this);
    title->SetBitmap(LoadBitmapResource(IDB_TITLE));
    title->setFixedSize(title->sizeHint());

    auto* version = new QLabel("Version 1.4.2", this);

    m_web = new CHyperLinkStatic(this);
    SetControlId(m_web, IDC_WEB);
    m_web->setText(TOOLKIT_WEB_ADDRESS);
    m_mail = new CHyperLinkStatic(this);
    SetControlId(m_mail, IDC_MAIL);
    m_mail->setText(TOOLKIT_MAIL_ADDRESS);

    auto* ok = new QPushButton("OK", this);
    SetControlId(ok, IDOK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(version);
    text->addWidget(m_web);
    text->addWidget(m_mail);
    text->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(title, 0, Qt::AlignTop);
    top->addLayout(text);
    top->addWidget(ok, 0, Qt::AlignTop);
    setLayout(top);

    // This follows setText because the link is sized from its text, and it comes before size() is
    // read below, which would otherwise freeze a size that does not fit the text.
    m_web->SubclassStatic();
    m_mail->SubclassStatic();
    // The links fit their texts, so the layout keeps them at that size.
    m_web->setMinimumSize(m_web->size());
    m_mail->setMinimumSize(m_mail->size());
}
