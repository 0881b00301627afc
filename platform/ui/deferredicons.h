// Icons made on their first use instead of when the widget that shows them is made. The style's
// own icons (the chevron of a bar that overflows, the buttons of a docked window's title) are
// read from image files so: reading the first image loads the image format plugins, which a
// window need not wait for before it shows.
#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <functional>

// The icon that make gives, made the first time it is drawn, measured or turned into a pixmap;
// copies of it share what was made. Until then it counts as an icon (not null), so make must
// give one.
QIcon DeferredIcon(std::function<QIcon()> make);

class CDeferredIconStyle : public QProxyStyle
{
  public:
    // The base style with its icons for bars that overflow and for title-bar buttons deferred:
    // the application's default style when base is null. The style takes base over.
    explicit CDeferredIconStyle(QStyle* base = nullptr);

    // For one of those icons asked for without a style option or with a plain one, an icon that
    // asks the base style on its first use (drawn, measured or turned into a pixmap); any other
    // as the base style gives it.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
