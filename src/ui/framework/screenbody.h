#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The area that holds a screen's own widgets. It is as large as its widgets ask, like a plain
// layout, and scrolls them only when the screen is given less room than they need: on a small
// display or at a large display scaling, where the screen would otherwise run off the display.
class ScreenBody : public QScrollArea {
    Q_OBJECT
public:
    explicit ScreenBody(QWidget *parent);

    QVBoxLayout *contents() const { return m_contents; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_contents;
};
