#include "allscreensfixture.h"
#include "scriptedscreenui.h"
#include "ui/framework/captions.h"
#include "ui/framework/screenregistry.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>

namespace {
// A caption as the user sees it and as it was given, by the widget that shows it.
struct Caption {
    QWidget *widget;
    QString given;
    QString shown;
    bool marks; // whether the widget reads "&" as an access-key mark
};

// A widget as a failure names it: its object name, else its class.
QString where(const QWidget *w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

bool isRichText(const QLabel *label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// Every caption of a screen, shown or hidden: buttons (check boxes and option buttons too),
// labels, group boxes and tabs.
QList<Caption> captionsOf(QWidget &screen) {
    QList<Caption> captions;
    for (auto *b : screen.findChildren<QAbstractButton *>()) {
        if (!b->text().isEmpty())
            captions.append({b, b->text(), Captions::plain(b->text()), true});
    }
    for (auto *l : screen.findChildren<QLabel *>()) {
        if (l->text().isEmpty() || isRichText(l))
            continue;
        const bool marks = l->buddy() != nullptr;
        captions.append({l, l->text(), marks ? Captions::plain(l->text()) : l->text(), marks});
    }
    for (auto *g : screen.findChildren<QGroupBox *>()) {
        if (!g->title().isEmpty())
            captions.append({g, g->title(), Captions::plain(g->title()), true});
    }
    for (auto *t : screen.findChildren<QTabBar *>()) {
        for (int i = 0; i < t->count(); ++i)
            captions.append({t, t->tabText(i), Captions::plain(t->tabText(i)), true});
    }
    return captions;
}

// A caption loses an "&" when a widget that reads marks is given a single "&" that marks a
// blank or the end (as in "Cost & Value"), or more than one mark: only a letter can be an
// access key, and a caption has one at most.
bool losesAmpersand(const Caption &c) {
    if (!c.marks)
        return false;
    int marks = 0;
    for (qsizetype i = 0; i < c.given.size(); ++i) {
        if (c.given.at(i) != QLatin1Char('&'))
            continue;
        if (i + 1 < c.given.size() && c.given.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (i + 1 == c.given.size() || !c.given.at(i + 1).isLetterOrNumber())
            return true;
        ++marks;
    }
    return marks > 1;
}

// What Tab visits, in order, starting from the first widget of the screen's focus chain.
QList<QWidget *> tabChain(QWidget &screen) {
    QList<QWidget *> chain;
    QWidget *w = &screen;
    while ((w = w->nextInFocusChain()) != &screen) {
        if (w->window() != &screen || !w->isVisibleTo(&screen) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        chain.append(w);
    }
    return chain;
}

QRect placeOf(QWidget *w, QWidget &screen) {
    return QRect(w->mapTo(&screen, QPoint(0, 0)), w->size());
}

// `next` comes before `previous` in reading order: beside it in the same row and wholly to its
// left, or wholly above it without starting a column to its right (as a list beside its fields,
// or buttons down the right side, are read column by column).
bool readsBefore(const QRect &next, const QRect &previous, int tolerance) {
    const bool newColumn = next.left() + tolerance > previous.right();
    if (next.bottom() + tolerance < previous.top())
        return !newColumn;
    const bool sameRow =
        next.top() < previous.bottom() - tolerance && previous.top() < next.bottom() - tolerance;
    return sameRow && next.right() + tolerance < previous.left();
}

// What a label's or button's caption needs beyond the room it has; empty when it fits.
QString clipped(QWidget *w) {
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty() || isRichText(label))
            return {};
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                return QStringLiteral("needs %1 px high, has %2")
                    .arg(label->heightForWidth(label->width()))
                    .arg(label->height());
            return {};
        }
        const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
        const QSize text = label->fontMetrics().size(flags, label->text());
        if (text.width() > room.width() || text.height() > room.height())
            return QStringLiteral("needs %1x%2, has %3x%4")
                .arg(text.width())
                .arg(text.height())
                .arg(room.width())
                .arg(room.height());
        return {};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (button->text().isEmpty())
            return {};
        const QSize hint = button->minimumSizeHint();
        const int textWidth =
            button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        if (button->width() < textWidth || button->height() < hint.height() ||
            (!qobject_cast<QPushButton *>(button) && button->width() < hint.width()))
            return QStringLiteral("needs %1x%2 (text %3 px), has %4x%5")
                .arg(hint.width())
                .arg(hint.height())
                .arg(textWidth)
                .arg(button->width())
                .arg(button->height());
    }
    return {};
}
} // namespace

// Every registered screen, opened as the program opens it: its captions show every "&" they
// were given, Tab walks its widgets in reading order, and no caption is cut off (also at the
// display scaling that CTest runs this with).
class TestScreenSweep : public QObject {
    Q_OBJECT

private slots:
    void tableNamesEveryRegisteredScreen() {
        UiWorkplace w;
        QStringList listed;
        for (const ScreenCase &c : AllScreensFixture::cases())
            listed << c.name;
        for (const QString &name : ScreenRegistry::instance().names())
            QVERIFY2(listed.contains(name), qPrintable(name + QStringLiteral(" is not swept")));
        for (const QString &name : listed)
            QVERIFY2(ScreenRegistry::instance().has(name), qPrintable(name));
    }

    void captionsKeepTheirAmpersands_data() { AllScreensFixture::addScreenRows(); }
    void captionsKeepTheirAmpersands() {
        QFETCH(QString, screen);
        AllScreensFixture f;
        const std::unique_ptr<QDialog> d = f.open(screen);
        QVERIFY(d);
        const QList<Caption> captions = captionsOf(*d);
        QStringList lost;
        QStringList shown;
        for (const Caption &c : captions) {
            shown << c.shown;
            if (losesAmpersand(c))
                lost << where(c.widget) + QStringLiteral(": \"") + c.given +
                            QStringLiteral("\" shows \"") + c.shown + QLatin1Char('"');
        }
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
        for (const QString &text : AllScreensFixture::find(screen)->wholeTexts)
            QVERIFY2(
                shown.contains(text),
                qPrintable(
                    QStringLiteral("\"%1\" not shown whole in: %2").arg(text, shown.join(u'|'))));
    }

    void tabFollowsReadingOrder_data() { AllScreensFixture::addScreenRows(); }
    void tabFollowsReadingOrder() {
        QFETCH(QString, screen);
        AllScreensFixture f;
        const std::unique_ptr<QDialog> d = f.open(screen);
        QVERIFY(d);
        const QList<QWidget *> chain = tabChain(*d);
        const int tolerance = d->fontMetrics().height() / 2;
        QStringList order;
        QStringList readOnly;
        for (QWidget *w : chain) {
            order << where(w);
            if (auto *box = qobject_cast<QLineEdit *>(w); box && box->isReadOnly())
                readOnly << where(w);
        }
        QVERIFY2(readOnly.isEmpty(), qPrintable(QStringLiteral("Tab stops in read-only boxes: ") +
                                                readOnly.join(QStringLiteral(", "))));
        for (qsizetype i = 1; i < chain.size(); ++i) {
            const QRect previous = placeOf(chain.at(i - 1), *d);
            const QRect next = placeOf(chain.at(i), *d);
            QVERIFY2(!readsBefore(next, previous, tolerance),
                     qPrintable(QStringLiteral("%1 comes after %2 but reads before it; Tab "
                                               "order: %3")
                                    .arg(where(chain.at(i)), where(chain.at(i - 1)),
                                         order.join(QStringLiteral(" > ")))));
        }
    }

    // Buttons that appear on a screen (edit mode, another option) find it large enough.
    void screensKeepTheirSizeWhenButtonsAppear_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("appearing");
        QTest::newRow("PICKDATA Edit")
            << "PICKDATA"
            << "editButton" << QStringList{"folderButton", "saveButton", "abandonButton"};
        QTest::newRow("NEWPROJ option 3") << "NEWPROJ"
                                          << "option3" << QStringList{"folderButton"};
    }
    void screensKeepTheirSizeWhenButtonsAppear() {
        QFETCH(QString, screen);
        QFETCH(QString, press);
        QFETCH(QStringList, appearing);
        AllScreensFixture f;
        const std::unique_ptr<QDialog> d = f.open(screen);
        QVERIFY(d);
        const QSize before = d->size();
        QVERIFY(::press(d->findChild<QAbstractButton *>(press)));
        for (const QString &name : appearing)
            QTRY_VERIFY2(d->findChild<QWidget *>(name)->isVisible(), qPrintable(name));
        QTest::qWait(50);
        QCOMPARE(d->size(), before);
        // The folder button is as narrow as its "...", beside a path box that takes the row.
        auto *folder = d->findChild<QWidget *>(QStringLiteral("folderButton"));
        auto *path = d->findChild<QWidget *>(QStringLiteral("pathField"));
        QVERIFY2(
            folder->width() * 5 < path->width(),
            qPrintable(QStringLiteral("%1 beside %2").arg(folder->width()).arg(path->width())));
    }

    void narrativesHaveRoomForTheirLines() {
        AllScreensFixture f;
        const std::unique_ptr<QDialog> d = f.open(QStringLiteral("TQNARRATIVE"));
        QVERIFY(d);
        for (const char *name : {"ACTPRENAR", "FURPRENAR"}) {
            auto *box = d->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(box->width() >= box->fontMetrics().averageCharWidth() * 70);
            QVERIFY(box->height() >= box->fontMetrics().lineSpacing() * 5);
        }
    }

    void noCaptionIsClipped_data() { AllScreensFixture::addScreenRows(); }
    void noCaptionIsClipped() {
        QFETCH(QString, screen);
        AllScreensFixture f;
        const std::unique_ptr<QDialog> d = f.open(screen);
        QVERIFY(d);
        QStringList faults;
        for (QWidget *w : d->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(d.get()))
                continue;
            if (const QString fault = clipped(w); !fault.isEmpty())
                faults << where(w) + QStringLiteral(" \"") +
                              Captions::plain(w->property("text").toString()) +
                              QStringLiteral("\" ") + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        const QRect available = d->screen()->availableGeometry();
        // The body scrolls only where the display is too small for the screen.
        auto *body = d->findChild<QScrollArea *>(QStringLiteral("screenBody"));
        const bool scrolls = body && (body->horizontalScrollBar()->isVisible() ||
                                      body->verticalScrollBar()->isVisible());
        const bool atTheEdge = d->frameGeometry().width() >= available.width() ||
                               d->frameGeometry().height() >= available.height();
        QVERIFY2(!scrolls || atTheEdge,
                 qPrintable(QStringLiteral("the body scrolls in %1x%2 on a %3x%4 display")
                                .arg(d->width())
                                .arg(d->height())
                                .arg(available.width())
                                .arg(available.height())));
        QVERIFY2(d->frameGeometry().width() <= available.width() &&
                     d->frameGeometry().height() <= available.height(),
                 qPrintable(QStringLiteral("%1x%2 does not fit the screen's %3x%4")
                                .arg(d->frameGeometry().width())
                                .arg(d->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
    }
};

QTEST_MAIN(TestScreenSweep)
#include "tst_screensweep.moc"
