// The tool bar images drawn on a thread of their own are the ones drawn on the user-interface
// thread, pixel for pixel, text included.
#include "toolbarimages.h"
#include "windowtestsupport.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ToolBarImages, DrawnOnAThreadAsOnTheWindowThread)
{
    testsupport::EnsureQApplication();
    const std::vector<UINT> ids = ToolBarImageCommands();
    ASSERT_FALSE(ids.empty());
    std::future<QImage> drawing = DrawToolBarImagesAsync(ids);
    ASSERT_EQ(drawing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const QImage threaded = drawing.get().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage direct =
        MakeToolBarImages(ids).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(threaded.size(), QSize(16 * static_cast<int>(ids.size()), 15));
    ASSERT_EQ(direct.size(), threaded.size());
    EXPECT_TRUE(threaded.hasAlphaChannel());
    QImage blank(16, 15, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    for (int cell = 0; cell < static_cast<int>(ids.size()); ++cell) {
        const QRect area(cell * 16, 0, 16, 15);
        EXPECT_EQ(threaded.copy(area), direct.copy(area)) << "command " << ids[cell];
        // Every command has a picture.
        EXPECT_NE(threaded.copy(area), blank) << "command " << ids[cell];
    }
}
