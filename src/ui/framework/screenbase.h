#pragma once

#include <QDialog>
#include <QVariantList>

class AppContext;
class QAbstractButton;
class QLabel;
class ScreenBody;
class QToolButton;
class QVBoxLayout;
struct SharedValues;
class Ui;

// The common frame of every screen: modal, no window close box, a picture close button that the
// Escape key also works (closing without saving), the yellow focus colour on entry fields, a
// red message line, and activated() each time the screen shows and each time a child screen
// closes, so that a screen that becomes active again refreshes itself.
class ScreenBase : public QDialog {
    Q_OBJECT
public:
    ScreenBase(AppContext &context, const QString &screenName, const QString &caption,
               QWidget *parent = nullptr);

    AppContext &context() const { return m_context; }
    SharedValues &sv() const;
    Ui &ui() const;

    QLabel *messageLine() const { return m_message; }
    // The screen's heading line in bold, larger type, added to the body (objectName "heading").
    QLabel *addHeading(const QString &text, Qt::Alignment alignment = Qt::AlignLeft);
    void setMessage(const QString &text);
    QToolButton *closeButton() const { return m_close; }
    // The button that the Escape key presses (the close button unless told otherwise).
    void setEscapeButton(QAbstractButton *button) { m_escape = button; }

    void setVisible(bool visible) override;

    // Runs a child screen modally, then refreshes this one.
    int runChild(QDialog &child);
    int openChild(const QString &name, const QVariantList &args = {});

protected:
    // The area below the caption for the screen's own widgets.
    QVBoxLayout *body() const { return m_body; }
    virtual void activated() {}
    // The close button's action; closes without saving.
    virtual void closeScreen() { reject(); }
    // Makes the screen, before it is first shown, as large as it needs to be once these hidden
    // widgets appear, so that it keeps its size when they do.
    void keepRoomFor(const QList<QWidget *> &appearing);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void putCloseButtonLast();
    // A screen larger than the display (a small one, or large display scaling) is made as small
    // as its layout allows to fit it.
    void fitIntoScreen();

    AppContext &m_context;
    ScreenBody *m_area;
    QVBoxLayout *m_body;
    QLabel *m_message;
    QToolButton *m_close;
    QAbstractButton *m_escape = nullptr;
};

// The style that every screen carries: entry fields turn yellow while they have the focus.
QString focusStyleSheet();
