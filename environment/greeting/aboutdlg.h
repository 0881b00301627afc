// The About box: a borderless white window with the product logo, the program's version from its
// version block, a link to the maker's web site and the scrolling credits.
#pragma once

#include "colorref.h"

#include <QDialog>
#include <QImage>
#include <string>

class CCreditsCtrl;
class QLabel;
class QPushButton;

// The maker's web site that the link button opens.
constexpr const char* ABOUT_WEB_ADDRESS = "https://www.pellwick.example/";

class CAboutDlg : public QDialog
{
    Q_OBJECT
  public:
    enum { IDD = 100, IDC_WEB = 1112, IDC_CREDITS = 1240, IDC_VERSION = 1244 };

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    int DoModal() { return exec(); }

    // The version shown: the program's product version, or "Unknown" without a version block.
    const std::string& VersionText() const { return m_strVersion; }
    CCreditsCtrl* Credits() const { return m_credits; }
    // The About box while one exists.
    static CAboutDlg* Instance();
    // The credits' background: the About box's picture, drawn from the top-left corner.
    static void PaintBackground(QPainter& dc, const QRect& rect, bool animating, COLORREF color);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

  private:
    void OnInitDialog();

    QLabel* m_placeholder = nullptr;
    QPushButton* m_web = nullptr;
    std::string m_strVersion;
    QLabel* m_version = nullptr;
    CCreditsCtrl* m_credits = nullptr;
    QImage m_background;
};
