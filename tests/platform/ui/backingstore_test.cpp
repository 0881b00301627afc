// A window's backing store made ready before its first paint: the store is backed at once, and
// the first paint keeps it.
#include "backingstore.h"
#include "windowtestsupport.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

class CPaintedWindow : public QWidget
{
  public:
    bool painted = false;

  protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
};

const QImage* StoreImage(QWidget& window)
{
    return dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
}

// The share of the image's pages that memory backs now.
double Resident(const QImage& image)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(image.constBits()) & ~(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(image.constBits()) +
                     static_cast<uintptr_t>(image.sizeInBytes());
    std::vector<unsigned char> pages((end - start + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, pages.data()) != 0)
        return -1;
    size_t resident = 0;
    for (unsigned char p : pages)
        resident += p & 1;
    return static_cast<double>(resident) / static_cast<double>(pages.size());
}

} // namespace

TEST(BackingStore, AShownWindowsStoreIsBackedAtOnceAndKeptByTheFirstPaint)
{
    testsupport::AppInstance qt;
    CPaintedWindow window;
    window.resize(1200, 900);
    EXPECT_FALSE(PrefaultBackingStore(window)) << "a window that is not shown has no store";

    window.show();
    // A store of the window's size, as the first paint would make it: untouched, so not yet
    // backed.
    window.backingStore()->resize(window.size());
    const QImage* image = StoreImage(window);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), window.size());
    ASSERT_LT(Resident(*image), 0.5);

    ASSERT_TRUE(PrefaultBackingStore(window));
    EXPECT_EQ(Resident(*image), 1.0);

    // The first paint draws into that same memory.
    const uchar* bits = image->constBits();
    ASSERT_FALSE(window.painted);
    ASSERT_TRUE(testsupport::WaitFor([&] { return window.painted; }));
    const QImage* painted = StoreImage(window);
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->constBits(), bits);
}

TEST(BackingStore, AStoreOfAnotherSizeIsMadeAnew)
{
    testsupport::AppInstance qt;
    CPaintedWindow window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return window.painted; }));
    window.resize(1400, 1000);
    ASSERT_TRUE(PrefaultBackingStore(window));
    const QImage* image = StoreImage(window);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(1400, 1000));
    EXPECT_EQ(Resident(*image), 1.0);
}
