// CCustomizePageEditor: edits copies of the text settings and writes them to the options when the
// sheet applies or closes, then tells every source view.
#include "customizepageeditor.h"

#include "colorindex.h"
#include "loadresstring.h"
#include "textedit.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <promptservice.h>
#include <settingsnotifier.h>

#include <cstdlib>
#include <cstring>

namespace
{

// Lets the user edit fonts, colours and the tab width on working copies and moves them into
// theOptions. The constructor copies all the colours, while m_workingFont holds the font of just
// one window at a time, the one in m_window. Changing the window therefore writes that font back
// before the next one is read, and StoreAll writes the current font, the colours and a valid tab
// width. OnOK only stores; the destructor stores as well and then announces the change. An
// automatic colour is kept as -1 and turned into a real one just for display.
constexpr unsigned IDS_TAB_WIDTH_RANGE = 420;
constexpr unsigned IDS_AUTOMATIC = 480;
constexpr unsigned IDS_OTHER_COLORS = 481;

// The colour elements in the order the list shows them, with their colour index.
const struct {
    const char* text;
    int index;
} kElements[] = {
    {"Selection Margin", CI_SELECTION_MARGIN},
    {"Background", CI_BACKGROUND},
    {"Normal Text", CI_NORMAL_TEXT},
    {"Background (selected)", CI_BACKGROUND_SELECTED},
    {"Normal Text (selected)", CI_NORMAL_TEXT_SELECTED},
    {"Keyword", CI_KEYWORD},
    {"Function Name", CI_FUNCTION_NAME},
    {"Comment", CI_COMMENT},
    {"Number", CI_NUMBER},
    {"Operator", CI_OPERATOR},
    {"String", CI_STRING},
    {"Preprocessor", CI_PREPROCESSOR},
    {"User1", CI_USER1},
    {"User2", CI_USER2},
};

// A negative lfHeight is a character height and a positive one a cell height; both are taken as
// pixels here, and 0 leaves Qt's default size. strnlen bounds the name because it may fill the
// array without a terminator.
QFont QFontFromLogFont(const LOGFONTA& lf)
{
    QFont font(
        QString::fromLatin1(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE))));
    if (lf.lfHeight < 0)
        font.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        font.setPixelSize(lf.lfHeight);
    font.setItalic(lf.lfItalic != 0);
    // Only two weights survive: 600 becomes Bold here and comes back from LogFontFromQFont as 700.
    font.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    return font;
}

LOGFONTA LogFontFromQFont(const QFont& font)
{
    LOGFONTA lf{};
    // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize gives -1.
    // The floor of 1 keeps lfHeight from being 0, which would mean a default size.
    const QFontInfo info(font);
    lf.lfHeight = -std::max(1, info.pixelSize());
    lf.lfWeight = font.bold() ? 700 : 400;
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    const QByteArray face = font.family().toLatin1();
    // lf starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name ends in a null; a
    // longer one is cut.
    std::strncpy(lf.lfFaceName, face.constData(), LF_FACESIZE - 1);
    return lf;
}

QIcon Swatch(COLORREF color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(ColorFromRef(color));
    return QIcon(pixmap);
}

} // namespace

CCustomizePageEditor::CCustomizePageEditor(QWidget* parent) : QWidget(parent)
{
    setWindowTitle("Text Format");
    for (int i = 0; i < EDITOR_COLOR_COUNT; ++i)
        m_colors[static_cast<size_t>(i)] = theOptions.m_EditorColor[i];

    m_windowBox = new QComboBox(this);
    // The order must match the Window enum, since the index of the entry is used as the window
    // number.
    m_windowBox->addItems({"Editor", "Navigator", "Output"});
    auto* windowLabel = new QLabel("&Window:", this);
    windowLabel->setBuddy(m_windowBox);

    m_fontSample = new QLabel(this);
    m_fontSample->setAlignment(Qt::AlignCenter);
    m_fontSample->setFrameShape(QFrame::Panel);
    m_fontSample->setFrameShadow(QFrame::Sunken);
    m_fontSample->setMinimumHeight(36);
    m_changeButton = new QPushButton("&Change", this);

    m_elementBox = new QComboBox(this);
    // The colour index travels as item data, so rows can be reordered in kElements without
    // touching m_colors.
    for (const auto& element : kElements)
        m_elementBox->addItem(element.text, element.index);
    auto* elementLabel = new QLabel("&Element:", this);
    elementLabel->setBuddy(m_elementBox);
    m_colorButton = new QPushButton("Color Picker", this);
    m_colorMenu = new QMenu(m_colorButton);
    m_colorButton->setMenu(m_colorMenu);

    m_tabWidthBox = new QLineEdit(QString::number(theOptions.m_EditorTabWidth), this);
    m_tabWidthBox->setAlignment(Qt::AlignCenter);
    m_tabWidthBox->setMaxLength(5);
    // An empty box also passes this pattern; the range itself is checked in OnKillActive and
    // StoreAll.
    m_tabWidthBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_tabWidthBox));
    m_tabWidthBox->setFixedWidth(40);
    auto* tabLabel = new QLabel("&Tabulator width:", this);
    tabLabel->setBuddy(m_tabWidthBox);

    auto* layout = new QVBoxLayout(this);
    auto* windowRow = new QHBoxLayout;
    windowRow->addWidget(windowLabel);
    windowRow->addWidget(m_windowBox);
    windowRow->addStretch();
    layout->addLayout(windowRow);
    auto* fontGroup = new QGroupBox("Font ", this);
    auto* fontRow = new QHBoxLayout(fontGroup);
    fontRow->addWidget(m_fontSample, 1);
    fontRow->addWidget(m_changeButton);
    layout->addWidget(fontGroup);
    auto* colorGroup = new QGroupBox("Colors ", this);
    auto* colorRow = new QHBoxLayout(colorGroup);
    colorRow->addWidget(elementLabel);
    colorRow->addWidget(m_elementBox, 1);
    colorRow->addWidget(m_colorButton);
    layout->addWidget(colorGroup);
    auto* generalGroup = new QGroupBox("General ", this);
    auto* generalRow = new QHBoxLayout(generalGroup);
    generalRow->addWidget(tabLabel);
    generalRow->addWidget(m_tabWidthBox);
    generalRow->addWidget(new QLabel("characters", this));
    generalRow->addStretch();
    layout->addWidget(generalGroup);
    layout->addStretch();

    m_chooseFont = [this](const LOGFONTA& font, bool fixedOnly) -> std::optional<LOGFONTA> {
        bool ok = false;
        const QFontDialog::FontDialogOptions options =
            fixedOnly ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions();
        const QFont chosen =
            QFontDialog::getFont(&ok, QFontFromLogFont(font), this, QString(), options);
        if (!ok)
            return std::nullopt;
        return LogFontFromQFont(chosen);
    };
    m_chooseColor = [this](COLORREF color) -> std::optional<COLORREF> {
        // The dialog needs a real colour to start from, so automatic opens it at black.
        const QColor chosen = QColorDialog::getColor(
            color == static_cast<COLORREF>(-1) ? Qt::black : ColorFromRef(color), this);
        if (!chosen.isValid())
            return std::nullopt;
        return RefFromColor(chosen);
    };

    connect(m_elementBox, &QComboBox::currentIndexChanged, this,
            &CCustomizePageEditor::OnElementChanged);
    connect(m_windowBox, &QComboBox::currentIndexChanged, this,
            &CCustomizePageEditor::OnWindowChanged);
    connect(m_changeButton, &QPushButton::clicked, this, &CCustomizePageEditor::OnChangeFont);

    // Filling the boxes selected their first rows before the signals were connected, so the menu,
    // swatch and font sample are set up by hand here.
    OnElementChanged();
    LoadWindowFont();
}

// The child widgets still exist in this body, so StoreAll can read the tab width box. It must run
// before the announcement, or the listeners would read the old options.
CCustomizePageEditor::~CCustomizePageEditor()
{
    StoreAll();
    CSettingsNotifier::Announce(CSettingsNotifier::Change::TextFormat);
}

// Returns a reference, so the same lookup serves reading in LoadWindowFont and writing in
// OnWindowChanged and StoreAll. An unknown number falls to the editor font.
LOGFONTA& CCustomizePageEditor::OptionFont(int window)
{
    switch (window) {
    case WindowNavigator:
        return theOptions.m_NavigatorFont;
    case WindowOutput:
        return theOptions.m_OutputFont;
    default:
        return theOptions.m_EditorFont;
    }
}

// The menu is rebuilt for each element because the automatic swatch depends on it; clearing it
// deletes the old actions along with their connections.
void CCustomizePageEditor::OnElementChanged()
{
    const int index = m_elementBox->currentData().toInt();
    m_colorMenu->clear();
    const COLORREF automatic = CTextEdit::AutomaticColor(index);
    QAction* automaticAction = m_colorMenu->addAction(
        Swatch(automatic), QString::fromStdString(LoadResString(IDS_AUTOMATIC)));
    automaticAction->setObjectName("automatic");
    connect(automaticAction, &QAction::triggered, this,
            [this] { SetWorkingColor(static_cast<COLORREF>(-1)); });
    m_colorMenu->addSeparator();
    // A small palette of the usual colours, as a colour picker offers them.
    static const COLORREF palette[] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x0000FF,
                                       0x008000, 0x00FF00, 0x800000, 0xFF0000, 0x008080, 0x00FFFF,
                                       0x800080, 0xFF00FF, 0x808000, 0xFFFF00};
    // A COLORREF has red in its low byte: 0x0000FF is red and 0xFF0000 is blue.
    for (COLORREF color : palette) {
        QAction* action = m_colorMenu->addAction(Swatch(color), QString());
        action->setData(static_cast<uint>(color));
        connect(action, &QAction::triggered, this, [this, color] { SetWorkingColor(color); });
    }
    m_colorMenu->addSeparator();
    QAction* other =
        m_colorMenu->addAction(QString::fromStdString(LoadResString(IDS_OTHER_COLORS)));
    other->setObjectName("other");
    connect(other, &QAction::triggered, this, [this] {
        const int at = m_elementBox->currentData().toInt();
        if (const auto chosen = m_chooseColor(m_colors[static_cast<size_t>(at)]))
            SetWorkingColor(*chosen);
    });
    ShowColor(m_colors[static_cast<size_t>(index)]);
}

// Changes only the working copy of the selected element; theOptions gets it in StoreAll.
void CCustomizePageEditor::SetWorkingColor(COLORREF color)
{
    const int index = m_elementBox->currentData().toInt();
    m_colors[static_cast<size_t>(index)] = color;
    ShowColor(color);
}

void CCustomizePageEditor::ShowColor(COLORREF color)
{
    m_shownColor = color;
    const int index = m_elementBox->currentData().toInt();
    const COLORREF shown =
        color == static_cast<COLORREF>(-1) ? CTextEdit::AutomaticColor(index) : color;
    m_colorButton->setIcon(Swatch(shown));
}

void CCustomizePageEditor::OnWindowChanged(int index)
{
    // The font of the window left behind is kept, whatever happens to the sheet afterwards.
    OptionFont(m_window) = m_workingFont;
    // m_window must change after the store and before the load: going from 0 to 2 writes the
    // editor font, then reads the output font.
    m_window = index;
    LoadWindowFont();
}

// Also greys out the colour and tab controls for the navigator and output windows, since the page
// offers those settings just for the editor.
void CCustomizePageEditor::LoadWindowFont()
{
    m_workingFont = OptionFont(m_window);
    const bool editor = m_window == WindowEditor;
    m_elementBox->setEnabled(editor);
    m_colorButton->setEnabled(editor);
    m_tabWidthBox->setEnabled(editor);
    UpdateSample();
}

void CCustomizePageEditor::UpdateSample()
{
    const QString face = QString::fromLatin1(
        m_workingFont.lfFaceName, static_cast<int>(strnlen(m_workingFont.lfFaceName, LF_FACESIZE)));
    m_fontSample->setFont(QFontFromLogFont(m_workingFont));
    m_fontSample->setText(face);
}

// The editor asks for fixed-width fonts only. A choice lands in m_workingFont and reaches the
// options with the next window change or StoreAll.
void CCustomizePageEditor::OnChangeFont()
{
    if (const auto chosen = m_chooseFont(m_workingFont, m_window == WindowEditor))
        m_workingFont = *chosen;
    UpdateSample();
}

bool CCustomizePageEditor::OnKillActive()
{
    if (TabWidthInRange())
        return true;
    AfxMessageBox(this, LoadResString(IDS_TAB_WIDTH_RANGE), "", MB_OK | MB_ICONINFORMATION);
    m_tabWidthBox->setFocus();
    return false;
}

// An empty box reads as 0, which is out of range, and five digits cannot overflow a long.
long CCustomizePageEditor::TabWidth() const
{
    return std::atol(m_tabWidthBox->text().toLatin1().constData());
}

bool CCustomizePageEditor::TabWidthInRange() const
{
    const long width = TabWidth();
    return width >= CTextView::kMinTabSize && width <= CTextView::kMaxTabSize;
}

void CCustomizePageEditor::OnOK()
{
    StoreAll();
}

// Only the font of the current window needs storing here, as OnWindowChanged has stored the others
// on leaving them.
void CCustomizePageEditor::StoreAll()
{
    OptionFont(m_window) = m_workingFont;
    for (int i = 0; i < EDITOR_COLOR_COUNT; ++i)
        theOptions.m_EditorColor[i] = m_colors[static_cast<size_t>(i)];
    // A width the page would not let pass is not stored: the views would clamp it anyway, and
    // the registry would keep a value no page accepts.
    if (TabWidthInRange())
        theOptions.m_EditorTabWidth = static_cast<int>(TabWidth());
}
