// The About box of the toolkit: title picture, version and the maker's web and mail links.
#pragma once

#include <QDialog>

class CHyperLinkStatic;

// The maker's addresses that the About box links to.
constexpr const char* TOOLKIT_WEB_ADDRESS = "https://www.pellwick.example/ostrakine";
constexpr const char* TOOLKIT_MAIL_ADDRESS = "mailto:ostrakine@pellwick.example";

class CAppAboutDlg : public QDialog
{
    Q_OBJECT
  public:
    enum { IDD = 100, IDC_WEB = 1000, IDC_MAIL = 1002 };

    explicit CAppAboutDlg(QWidget* parent = nullptr);

  private:
    CHyperLinkStatic* m_web = nullptr;
    CHyperLinkStatic* m_mail = nullptr;
};
