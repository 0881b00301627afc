// The Build view of the output bar: make's output with an image per classified message.
#pragma once

#include "outputview.h"

#include <QIcon>
#include <vector>

// Images of the Build view's lines.
enum : int {
    BUILD_IMAGE_NONE = 0,
    BUILD_IMAGE_ERROR = 1,
    BUILD_IMAGE_WARNING = 2,
    BUILD_IMAGE_MESSAGE = 3,
};

class CBuildView : public COutputView
{
    Q_OBJECT
  public:
    // A make that never stops printing must not fill the memory: the view keeps the newest
    // MOST_LINES lines or MOST_BYTES bytes of text, whichever bound comes first.
    static constexpr int MOST_LINES = 1000000;
    static constexpr size_t MOST_BYTES = size_t(256) << 20;

    explicit CBuildView(QWidget* parent = nullptr);

    // Another view chose a build message (hint 1): this view selects its line at the top.
    void Update(COutputView* sender, int hint, int index) override;

    // The four 16 x 16 images: empty, error, warning, other message.
    static std::vector<QIcon> MakeImages();
};
