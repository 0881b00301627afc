// Standard icons that are read on their first use.
#include "deferredicons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace
{

// Stands for the icon that make gives, made the first time it is drawn or measured. Copies of
// an icon share what was made.
class CDeferredIconEngine : public QIconEngine
{
  public:
    explicit CDeferredIconEngine(std::function<QIcon()> make)
        : m_state(std::make_shared<State>(State{std::move(make), {}}))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    // Until it is made, what make promised: an icon.
    bool isNull() override { return !m_state->make && m_state->icon.isNull(); }
    QString key() const override { return QStringLiteral("CDeferredIconEngine"); }
    QIconEngine* clone() const override { return new CDeferredIconEngine(*this); }

  private:
    // make is dropped once it has made the icon.
    struct State {
        std::function<QIcon()> make;
        QIcon icon;
    };

    const QIcon& Icon()
    {
        if (m_state->make) {
            m_state->icon = m_state->make();
            m_state->make = nullptr;
        }
        return m_state->icon;
    }

    std::shared_ptr<State> m_state;
};

bool IsDeferred(QStyle::StandardPixmap icon)
{
    switch (icon) {
    case QStyle::SP_ToolBarHorizontalExtensionButton:
    case QStyle::SP_ToolBarVerticalExtensionButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_DockWidgetCloseButton:
        return true;
    default:
        return false;
    }
}

} // namespace

QIcon DeferredIcon(std::function<QIcon()> make)
{
    return QIcon(new CDeferredIconEngine(std::move(make)));
}

CDeferredIconStyle::CDeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon CDeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                       const QWidget* widget) const
{
    // An option of a kind of its own (one of the style's subclasses) is not kept for later.
    if (!IsDeferred(icon) || (option != nullptr && option->type != QStyleOption::SO_Default))
        return QProxyStyle::standardIcon(icon, option, widget);
    // The base style may look at the widget (its layout direction): one that is gone by then
    // is left out.
    const QPointer<const QWidget> asker(widget);
    const QPointer<const CDeferredIconStyle> style(this);
    std::optional<QStyleOption> given;
    if (option != nullptr)
        given = *option;
    // The base style draws these from its files: none of them is null.
    return DeferredIcon([style, icon, asker, given]() -> QIcon {
        if (style.isNull())
            return {};
        return style->baseStyle()->standardIcon(icon, given ? &*given : nullptr, asker.data());
    });
}
