// The style's icons for bars that overflow are asked of the base style only when first used, and
// are then the base style's own: drawn the same, shared by copies, and safe after their widget or
// the style went away.
#include "deferredicons.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QCommonStyle>
#include <QIcon>
#include <QImage>
#include <QStyleOption>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// A base style that counts the icons it is asked for, and draws each as a square of its own
// colour.
class CCountingStyle : public QCommonStyle
{
  public:
    explicit CCountingStyle(int& asked) : m_asked(asked) {}
    QIcon standardIcon(StandardPixmap icon, const QStyleOption*, const QWidget*) const override
    {
        ++m_asked;
        QPixmap square(16, 16);
        square.fill(QColor::fromRgb(static_cast<QRgb>(0xff000000u | (0x10203u * (icon + 1)))));
        return QIcon(square);
    }

  private:
    int& m_asked;
};

// An icon asked for, with the option it was asked with.
struct Asked {
    QStyle::StandardPixmap icon;
    const QStyleOption* option;
};

QImage Image(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

class DeferredIconsTest : public ::testing::Test
{
  protected:
    testsupport::AppInstance app;
    int asked = 0;
    CDeferredIconStyle* style = new CDeferredIconStyle(new CCountingStyle(asked));
    ~DeferredIconsTest() override { delete style; }
};

TEST_F(DeferredIconsTest, DeferredIconsAskTheBaseStyleOnFirstUseOnlyAndLookTheSame)
{
    QStyleOption plain;
    const Asked cases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
        {QStyle::SP_ToolBarHorizontalExtensionButton, &plain},
        {QStyle::SP_ToolBarVerticalExtensionButton, &plain},
        {QStyle::SP_TitleBarCloseButton, nullptr},
        {QStyle::SP_DockWidgetCloseButton, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        asked = 0;
        const QIcon icon = style->standardIcon(c.icon, c.option);
        EXPECT_EQ(asked, 0) << "asked for when made";
        EXPECT_FALSE(icon.isNull());
        const QIcon copy = icon;
        CCountingStyle base(asked);
        EXPECT_EQ(Image(icon), Image(base.standardIcon(c.icon, nullptr, nullptr)));
        EXPECT_EQ(asked, 2) << "the deferred icon and the reference, once each";
        // Drawn again, and through a copy: the base style is not asked again.
        EXPECT_EQ(Image(copy), Image(icon));
        EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(16, 16));
        EXPECT_EQ(asked, 2);
    }
}

TEST_F(DeferredIconsTest, OtherIconsAndSpecialOptionsGoStraightToTheBaseStyle)
{
    QStyleOptionToolButton special;
    const Asked cases[] = {
        {QStyle::SP_MessageBoxWarning, nullptr},
        {QStyle::SP_FileIcon, nullptr},
        {QStyle::SP_ToolBarHorizontalExtensionButton, &special},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        asked = 0;
        const QIcon icon = style->standardIcon(c.icon, c.option);
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(DeferredIconsTest, WidgetOrStyleGoneBeforeFirstUse)
{
    auto* button = new QToolButton;
    const QIcon forGoneWidget =
        style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, button);
    delete button;
    EXPECT_FALSE(Image(forGoneWidget).isNull());
    EXPECT_EQ(asked, 1);

    const QIcon forGoneStyle = style->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton);
    delete style;
    style = nullptr;
    // Nothing left to ask: an empty icon, and no crash.
    EXPECT_TRUE(forGoneStyle.pixmap(16, 16).isNull());
    EXPECT_EQ(asked, 1);
}

} // namespace
