#include "ui/projects/datamakescreen.h"

#include "core/app/appcontext.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

DataMakeScreen::DataMakeScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("DATAMAKE"), tr("Data Location")) {
    addHeading(tr("Create New Database"));

    auto *text = new QLabel(tr("Are You Sure You Want To Create A New %1 Database\nIN FOLDER: %2")
                                .arg(sv().systemname, sv().datalocation),
                            this);
    text->setObjectName(QStringLiteral("questionText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    body()->addWidget(text);

    m_ok = new QPushButton(tr("&Ok - Create The New Database"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_no = new QPushButton(tr("&No - Do Not Create The New Database\n(take me back to locate one)"),
                           this);
    m_no->setObjectName(QStringLiteral("noButton"));
    for (QPushButton *b : {m_ok, m_no}) {
        b->setAutoDefault(false);
        body()->addWidget(b);
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_no, &QPushButton::clicked, this, [this] { answer(false); });

    // No close button of its own: Escape answers "No".
    closeButton()->hide();
    setEscapeButton(m_no);
}

void DataMakeScreen::answer(bool create) {
    sv().warning = create;
    if (create)
        accept();
    else
        reject();
}
