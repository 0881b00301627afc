// A combo box with a flat border that rises while the mouse is over it or it has the focus.
#pragma once

#include <QColor>
#include <QComboBox>

class CFlatComboBox : public QComboBox
{
    Q_OBJECT
  public:
    enum DrawState { FE_MOUSEOVER = 1, FE_RAISED = 2, FE_PRESSED = 3 };

    explicit CFlatComboBox(QWidget* parent = nullptr);

    virtual void SetAutoComplete(bool on);
    virtual bool IsMouseOver() const;
    // The state that the border was last drawn in.
    int BorderState() const { return m_lastState; }

    // The text that the closed box shows.
    virtual QString DisplayText() const { return currentText(); }

  protected:
    virtual void DrawCombo(QPainter& painter, int state, const QColor& topLeft,
                           const QColor& bottomRight);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void UpdateState();
    void OnEditUpdate(const QString& text);
    void ReadSystemColors();
    void SetState(int state);

    bool m_mouseDown = false;
    bool m_raised = false;
    bool m_hasFocus = false;
    bool m_autoComplete = false;
    bool m_mouseInside = false;
    bool m_completing = false;
    QString m_lastTyped;
    int m_lastState = FE_MOUSEOVER;
    QColor m_highlight, m_shadow, m_face;
};
