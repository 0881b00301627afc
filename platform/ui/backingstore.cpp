// A top-level window's backing store made ready before its first paint.
#include "backingstore.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/xcb.h>

bool PrefaultBackingStore(QWidget& window)
{
    if (!window.isWindow() || !window.isVisible())
        return false;
    QBackingStore* store = window.backingStore();
    if (store == nullptr)
        return false;
    // Sized as the first paint sizes it, so that the paint keeps this store.
    if (store->size() != window.size())
        store->resize(window.size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (image == nullptr || image->isNull())
        return false;
    // What was asked of the X server so far (showing the window) goes out first: it maps the
    // window while this runs.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* connection = x11->connection())
            xcb_flush(connection);
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(image->constBits());
    const uintptr_t first = start & ~(page - 1);
    const uintptr_t end = start + static_cast<uintptr_t>(image->sizeInBytes());
    // Kernels before 5.14 do not know the advice: the paint then faults the pages in itself.
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
}
