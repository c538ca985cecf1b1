#pragma once

#include <QDialog>
#include <QPixmap>

class AppContext;
class QTimer;

// AASPLASH: the product picture in a window without title bar, above every other window. It
// closes when clicked or two seconds after it opened, whichever comes first.
class SplashScreen : public QDialog {
    Q_OBJECT
public:
    explicit SplashScreen(AppContext &context);

    static constexpr int showMilliseconds = 2000;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QTimer *m_timer;
};

// The product picture: painted by the program, so that it needs no picture file.
QPixmap productPicture(const QString &systemname, const QString &version);
