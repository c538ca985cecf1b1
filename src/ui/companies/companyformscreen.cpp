/*
 * Builds the two-page form for one company and converts between its boxes and a Record. Text boxes
 * are made by addBox(), which also enters them in m_boxes under their field name; entry() and
 * fill() work from that map, so a text box made another way would be neither read nor filled. The
 * spin box for the days is outside the map and is handled separately as TQRETND. The Save button
 * leads to save(), which the derived screen supplies.
 */
#include "ui/companies/companyformscreen.h"

#include "core/companies/companies.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/fieldedit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Short fields get a box about as wide as their characters, long ones take the row.
void sizeForWidth(QLineEdit *edit, int characters) {
    // A field of 10 characters still gets a fixed box; from 11 on the width is left to the layout.
    if (characters > 10)
        return;
    // W stands in for a wide letter, so that capitals fit too. With a W of 11 pixels, a field of 8
    // characters gets 11 * (8 + 1) + 12 = 111 pixels.
    const int glyph = edit->fontMetrics().horizontalAdvance(QLatin1Char('W'));
    edit->setFixedWidth(glyph * (characters + 1) + 12);
}
} // namespace

CompanyFormScreen::CompanyFormScreen(AppContext &context, const QString &screenName,
                                     const QString &caption)
    : ScreenBase(context, screenName, caption) {
    auto *top = new QFormLayout;
    m_refRow = new QHBoxLayout;
    m_ref = addBox(QStringLiteral("NAMEREF"), QStringLiteral("nameref"));
    m_ref->setUpperCase(true);
    m_refRow->addWidget(m_ref);
    // This stretch has to stay the last item of the row, because addToReferenceRow() counts back
    // from it.
    m_refRow->addStretch(1);
    top->addRow(tr("Company Ref."), m_refRow);
    top->addRow(tr("Name"), addBox(QStringLiteral("NAME"), QStringLiteral("name")));
    top->addRow(tr("Description"), addBox(QStringLiteral("DESC"), QStringLiteral("desc")));
    body()->addLayout(top);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));

    auto *addressPage = new QWidget(m_pages);
    auto *address = new QGridLayout(addressPage);
    address->addWidget(new QLabel(tr("Address"), addressPage), 0, 0);
    for (int i = 1; i <= 5; ++i) {
        FieldEdit *line =
            addBox(QStringLiteral("ADDRESS%1").arg(i), QStringLiteral("address%1").arg(i));
        // The five lines stand under one caption; each is read with its line number.
        line->setAccessibleName(tr("Address"));
        line->setAccessibleDescription(tr("Address line %1").arg(i));
        address->addWidget(line, i - 1, 1);
    }
    FieldEdit *postcode = addBox(QStringLiteral("POSTCODE"), QStringLiteral("postcode"));
    postcode->setToolTip(tr("Post Code"));
    postcode->setAccessibleName(tr("Post Code"));
    // The address lines start at grid row 0, so row 4 puts the post code beside the fifth line.
    address->addWidget(postcode, 4, 2);
    address->addWidget(new QLabel(tr("Telephone"), addressPage), 5, 0);
    address->addWidget(addBox(QStringLiteral("TFNO"), QStringLiteral("tfno")), 5, 1);
    address->addWidget(new QLabel(tr("Fax No."), addressPage), 6, 0);
    address->addWidget(addBox(QStringLiteral("FAXNO"), QStringLiteral("faxno")), 6, 1);
    address->addWidget(new QLabel(tr("Contact"), addressPage), 7, 0);
    address->addWidget(addBox(QStringLiteral("CONTACT"), QStringLiteral("contact")), 7, 1);
    FieldEdit *position = addBox(QStringLiteral("CONTPOS"), QStringLiteral("contpos"));
    position->setToolTip(tr("Position"));
    position->setAccessibleName(tr("Position"));
    address->addWidget(position, 7, 2);
    address->addWidget(new QLabel(tr("E-Mail Address"), addressPage), 8, 0);
    address->addWidget(addBox(QStringLiteral("EMAIL"), QStringLiteral("email")), 8, 1);
    address->setColumnStretch(1, 2);
    address->setColumnStretch(2, 1);
    address->setRowStretch(9, 1);
    // A tab title takes a single & as the mark of a shortcut key, hence the doubled one. The
    // heading label on the second page has no buddy and shows its single & as it is.
    m_pages->addTab(addressPage, tr("Address && Contacts"));

    auto *queryPage = new QWidget(m_pages);
    auto *query = new QVBoxLayout(queryPage);
    auto *heading = new QLabel(tr("Query & Response Sheets"), queryPage);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    query->addWidget(heading);
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(
        tr("No of WORKING Days this company allows for response to their queries:"), queryPage));
    m_days = new QSpinBox(queryPage);
    m_days->setObjectName(QStringLiteral("tqretnd"));
    // The spin box holds its value within this range: a record with 120 days would show 99, and
    // entry() would then give 99.
    m_days->setRange(0, 99);
    daysRow->addWidget(m_days);
    daysRow->addStretch(1);
    query->addLayout(daysRow);
    auto *prefixRow = new QHBoxLayout;
    prefixRow->addWidget(new QLabel(tr("Abbreviation or Prefix used for Numbering"), queryPage));
    FieldEdit *prefix = addBox(QStringLiteral("TQPREFIX"), QStringLiteral("tqprefix"));
    prefix->setUpperCase(true);
    prefixRow->addWidget(prefix);
    prefixRow->addStretch(1);
    query->addLayout(prefixRow);
    query->addStretch(1);
    m_pages->addTab(queryPage, tr("Query && Response Sheet Details"));
    body()->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    m_save = makeButton(this, tr("Save"), QStringLiteral("saveButton"));
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    body()->addLayout(buttons);
    // The lambda calls save() at the click, when the derived screen is complete. Calling it
    // directly in this constructor would reach the pure virtual function.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

FieldEdit *CompanyFormScreen::addBox(const QString &field, const QString &objectName) {
    // The width of the field in POPNM sets both the box's own limit and its size on the screen.
    const int width = fieldWidthOf(QStringLiteral("POPNM"), field);
    // The screen is only the first parent; the layout a box is put into moves it to the page it
    // stands on.
    auto *edit = new FieldEdit(width, FieldEdit::LetterCase::AsTyped, this);
    edit->setObjectName(objectName);
    sizeForWidth(edit, width);
    m_boxes.insert(field, edit);
    return edit;
}

void CompanyFormScreen::addToReferenceRow(QWidget *widget) {
    // Inserts before the closing stretch: with the reference box and the stretch the count is 2,
    // so the first extra widget goes to index 1 and the next to index 2.
    m_refRow->insertWidget(m_refRow->count() - 1, widget);
}

Record CompanyFormScreen::entry() const {
    Record r(Schema::table(QStringLiteral("POPNM")));
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
        r.set(it.key(), it.value()->value());
    // The loop has already stored the raw text of the reference box; this replaces it with the
    // form Companies::reference() gives, so it must come after the loop.
    r.set(QStringLiteral("NAMEREF"), Companies::reference(m_ref->text()));
    r.set(QStringLiteral("TQRETND"), qint64(m_days->value()));
    return r;
}

void CompanyFormScreen::fill(const Record &record, const QStringList &fields) {
    for (const QString &field : fields) {
        // TQRETND has no entry in m_boxes and needs its own branch. A field without a box gives a
        // null pointer from the map and is skipped, so callers may pass more fields than the form
        // shows.
        if (field == u"TQRETND")
            m_days->setValue(int(record.number(field)));
        else if (FieldEdit *edit = m_boxes.value(field))
            edit->setValue(record.text(field));
    }
}
