// The About box and the credits it shows.
#include "aboutdlg.h"

#include "controlid.h"
#include "creditsctrl.h"
#include "dialogunits.h"
#include "promptservice.h"
#include "resstrings.h"
#include "shellbitmaps.h"
#include "shellopen.h"
#include "versionblock.h"
#include "versionresource.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace
{

// Builds the About box as a fixed-size frameless dialog and runs the scrolling credits inside it.
// The constructor creates the child controls and ends with OnInitDialog, which fills in the
// version, connects the link and sets up the credits control. g_pAboutDlg is the state they share:
// PaintBackground is static and reaches the picture only through this pointer. OnInitDialog sets
// it, while done and the destructor clear it, so painting must also work when it is null.
CAboutDlg* g_pAboutDlg = nullptr;

// The program's version block lives in a section of the program file; this reference links it
// into every program that shows the About box.
[[maybe_unused]] const void* volatile g_versionBlock = OSW_VERSION_BLOCK;

// The credits: printf-style, each "%d" takes the separator picture's number. Lines are separated
// by "<br>" alone; the text starts below the visible area.
const char CREDITS[] =
    "<p><br><br><br><br><br><br><br><br><br><br><br><br><br><br><br><br>"
    "<font face='Verdana' size='18' color='152,0,0' >Ostrakine Development Environment</font><br>"
    "<font face='Verdana' size='11' >Pellwick<br>"
    "Copyright \xC2\xA9 Pellwick. All rights reserved.<br>"
    "<font color='0,0,160' ><a href='https://www.pellwick.example/' color='0,0,255' style='u' >"
    "www.pellwick.example</a></font>"
    "</font><br><br>"
    "<img src='#%d'><br>"
    "<font face='Verdana' size='12' style='b' color='152,0,0' >The Ostrakine team</font><br>"
    "<font face='Verdana' size='11' >Environment, editor and tool chain integration<br>"
    "Unit toolkit, serial link and flash programming<br>"
    "Header converters and settings initializer<br>"
    "Documentation, templates and testing</font><br><br>"
    "<img src='#%d'><br>"
    "<font face='Verdana' size='12' style='b' color='152,0,0' >Qt</font><br>"
    "<font face='Verdana' size='11' >Windows, dialogs and drawing: the Qt toolkit<br>"
    "Copyright \xC2\xA9 The Qt Company Ltd. and other contributors<br>"
    "GNU Lesser General Public License, version 3<br>"
    "<font color='0,0,160' ><a href='https://www.qt.io/' color='0,0,255' style='u' >"
    "www.qt.io</a></font></font><br><br>"
    "<img src='#%d'><br>"
    "<font face='Verdana' size='12' style='b' color='152,0,0' >Boost</font><br>"
    "<font face='Verdana' size='11' >Regular expressions: the Boost.Regex library<br>"
    "Copyright \xC2\xA9 John Maddock and the Boost contributors<br>"
    "Boost Software License, version 1.0<br>"
    "<font color='0,0,160' ><a href='https://www.boost.org/' color='0,0,255' style='u' >"
    "www.boost.org</a></font></font><br><br>"
    "<img src='#%d'><br>"
    "<font face='Verdana' size='12' style='b' color='152,0,0' >LZO</font><br>"
    "<font face='Verdana' size='11' >Compression of application images: the LZO library<br>"
    "Copyright \xC2\xA9 Markus F.X.J. Oberhumer<br>"
    "GNU General Public License, version 2 or later<br>"
    "<font color='0,0,160' >"
    "<a href='https://www.oberhumer.com/opensource/lzo/' color='0,0,255' style='u' >"
    "www.oberhumer.com/opensource/lzo</a></font></font><br><br>"
    "<img src='#%d'><br>"
    "<font face='Verdana' size='12' style='b' color='152,0,0' >zlib</font><br>"
    "<font face='Verdana' size='11' >Checksums and compressed data: the zlib library<br>"
    "Copyright \xC2\xA9 Jean-loup Gailly and Mark Adler<br>"
    "zlib License<br>"
    "<font color='0,0,160' ><a href='https://zlib.net/' color='0,0,255' style='u' >"
    "zlib.net</a></font></font><br><br>"
    "<br><br><br>";

} // namespace

// The children get this dialog as their parent, so Qt deletes them with it. Their places are given
// in dialog units and converted by DialogRect.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    SetControlId(this, IDD);
    CVersionResource version;
    // The product version is read only after the load succeeded; a failed load gives "Unknown", so
    // the label is never left with its placeholder text.
    m_strVersion = version.LoadFromModule(nullptr) ? version.GetProductVersion() : "Unknown";

    setFixedSize(DialogX(292), DialogY(231));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* notice = new QLabel(QString::fromUtf8("\xC2\xA9 Pellwick"), this);
    notice->setGeometry(DialogRect(7, 210, 45, 14));
    notice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_web = new QPushButton("Pellwick", this);
    SetControlId(m_web, IDC_WEB);
    m_web->setFlat(true);
    m_web->setCursor(Qt::PointingHandCursor);
    m_web->setToolTip(ABOUT_WEB_ADDRESS);
    m_web->setStyleSheet("QPushButton { color: #0000C0; text-decoration: underline; border: none; "
                         "background: white; padding: 0px; }");
    // Only the position lasts: OnInitDialog calls adjustSize, which replaces the width and height
    // given here.
    m_web->setGeometry(DialogRect(53, 211, 42, 13));

    m_placeholder = new QLabel("Scrolling Credits", this);
    SetControlId(m_placeholder, IDC_CREDITS);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setGeometry(DialogRect(9, 45, 274, 156));

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(LoadShellBitmap(IDB_ABOUT_LOGO)));
    logo->setAlignment(Qt::AlignCenter);
    logo->setGeometry(DialogRect(44, 8, 200, 22));

    m_version = new QLabel("Version number will be inserted here", this);
    SetControlId(m_version, IDC_VERSION);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setGeometry(DialogRect(7, 33, 278, 8));

    // Must stay last, because it uses m_version and m_web without a null check.
    OnInitDialog();
}

CAboutDlg::~CAboutDlg()
{
    // A dialog created later takes over the pointer, so an older one that is destroyed afterwards
    // must not clear it.
    if (g_pAboutDlg == this)
        g_pAboutDlg = nullptr;
}

// Null before OnInitDialog has run and again after done, even while the object itself still
// exists, so callers have to test the result.
CAboutDlg* CAboutDlg::Instance()
{
    return g_pAboutDlg;
}

void CAboutDlg::OnInitDialog()
{
    m_version->setText(QString::fromStdString(m_strVersion));

    // The link button fits its text and opens the site without holding up the window.
    m_web->adjustSize();
    // With this dialog as the context object, Qt drops the connection when the dialog is
    // destroyed. The outcome arrives in the callback, and only a failure shows a message.
    connect(m_web, &QPushButton::clicked, this, [this] {
        ShellOpenAsync(ABOUT_WEB_ADDRESS, this, [this](const CShellResult& result) {
            if (!result.Succeeded())
                AfxMessageBox(this, FindResString(111), "", MB_OK | MB_ICONERROR);
        });
    });

    // Set before the credits control is created, so that its background painting can find this
    // dialog and the picture loaded next.
    g_pAboutDlg = this;
    m_background = LoadShellBitmap(IDB_CREDITS_BACK);

    m_credits = new CCreditsCtrl;
    // CREDITS holds five "%d", one in front of each section, and gets exactly five picture numbers
    // here. Adding or removing a section with a picture means changing this list as well, or the
    // format and its arguments no longer match.
    m_credits->FormatMarkup(CREDITS, IDB_CREDITS_RULE, IDB_CREDITS_RULE, IDB_CREDITS_RULE,
                            IDB_CREDITS_RULE, IDB_CREDITS_RULE);
    m_credits->m_pBackgroundPaint = &CAboutDlg::PaintBackground;
    // White and magenta: both values have equal first and last bytes, so they mean the same
    // whether red or blue comes first.
    m_credits->m_crBackground = 0xFFFFFF;
    m_credits->m_crTransparent = 0xFF00FF;
    m_credits->Create(IDC_CREDITS, this, 0);
    m_credits->m_hNormalCursor = QCursor(Qt::ArrowCursor);
    m_credits->setCursor(Qt::ArrowCursor);
    m_credits->m_nTimerSpeed = 20;
}

void CAboutDlg::PaintBackground(QPainter& dc, const QRect& rect, bool, COLORREF color)
{
    // After done has cleared the pointer, or when the picture could not be loaded, the area gets
    // the plain colour passed in.
    if (!g_pAboutDlg || g_pAboutDlg->m_background.isNull()) {
        dc.fillRect(rect, ColorFromRef(color));
        return;
    }
    // Source and target have the same size, so the picture is copied pixel for pixel without
    // scaling. Only the width and height of rect count here, whereas the plain fill above also
    // uses its position.
    dc.drawImage(QRect(0, 0, rect.width(), rect.height()), g_pAboutDlg->m_background,
                 QRect(0, 0, rect.width(), rect.height()));
}

// A left click on the dialog or on one of its labels closes the box, since labels pass mouse
// events on to their parent. The link button handles its own clicks, so opening the site leaves
// the box up.
void CAboutDlg::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        accept();
}

void CAboutDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size. For
    // a width of 100 the rectangle is cut to 99 and the outline covers columns 0 to 99; without
    // the cut the two edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Both accept and reject end here, so the pointer is cleared however the box is closed, and before
// exec returns to its caller.
void CAboutDlg::done(int result)
{
    if (g_pAboutDlg == this)
        g_pAboutDlg = nullptr;
    QDialog::done(result);
}
