/*
 * Puts a yes or no question about creating the database and leaves the answer in the shared values
 * as well as in the dialog result. Both buttons end in answer(), and Escape takes the path of the
 * "No" button.
 */
#include "ui/projects/datamakescreen.h"

#include "core/app/appcontext.h"
#include "ui/framework/buttons.h"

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
    // Plain text keeps the line break and shows a folder name with characters such as "<" as it
    // is, not as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    body()->addWidget(text);

    m_ok = makeButton(this, tr("&Ok - Create The New Database"), QStringLiteral("okButton"));
    m_no =
        makeButton(this, tr("&No - Do Not Create The New Database\n(take me back to locate one)"),
                   QStringLiteral("noButton"));
    body()->addWidget(m_ok);
    body()->addWidget(m_no);
    connect(m_ok, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_no, &QPushButton::clicked, this, [this] { answer(false); });

    // No close button of its own: Escape answers "No".
    closeButton()->hide();
    setEscapeButton(m_no);
}

void DataMakeScreen::answer(bool create) {
    // Stored before the dialog closes, so the answer is in place for whoever continues after it.
    sv().warning = create;
    if (create)
        accept();
    else
        reject();
}
