// The style's own icons (the chevron of a bar that overflows, the buttons of a docked window's
// title) read from image files on first use instead of when the widget is made: reading the
// first image loads the image format plugins, which a window need not wait for before it shows.
#pragma once

#include <QProxyStyle>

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
