#include "ui/widgets/datefield.h"

#include "base/dates.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QValidator>

// Takes digits and separators only; an empty field or a real date is acceptable, anything in
// between is still being typed.
class DateValidator : public QValidator {
public:
    explicit DateValidator(QObject *parent)
        : QValidator(parent) {}

    State validate(QString &input, int &) const override {
        for (QChar c : std::as_const(input)) {
            if (!c.isDigit() && !Dates::isSeparator(c) && c != QLatin1Char(' '))
                return Invalid;
        }
        return DateField::parseDate(input, us) ? Acceptable : Intermediate;
    }

    bool us = false;
};

namespace {

const int maxDateLength = 10;

QDate &startupDateStore() {
    static QDate date = QDate::currentDate();
    return date;
}

} // namespace

DateField::DateField(QWidget *parent)
    : QLineEdit(parent)
    , m_validator(new DateValidator(this)) {
    setMaxLength(maxDateLength);
    setValidator(m_validator);
    connect(this, &QLineEdit::editingFinished, this, [this] { m_finishedSent = true; });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_markedInvalid && isValid())
            setMarkedInvalid(false);
    });
}

DateField::~DateField() = default;

std::optional<QDate> DateField::parseDate(const QString &text, bool us) {
    return Dates::parse(text, us);
}

QString DateField::formatDate(const QDate &date, bool us) {
    return Dates::text(date, us);
}

QDate DateField::date() const {
    return parseDate(text(), m_us).value_or(QDate());
}

void DateField::setDate(const QDate &date) {
    setText(formatDate(date, m_us));
    setMarkedInvalid(false);
    if (date != m_reported) {
        m_reported = date;
        emit dateChanged(date);
    }
}

bool DateField::isValid() const {
    return parseDate(text(), m_us).has_value();
}

void DateField::setUsFormat(bool us) {
    if (us == m_us)
        return;
    const auto shown = parseDate(text(), m_us);
    m_us = us;
    m_validator->us = us;
    if (shown)
        setText(formatDate(*shown, us));
}

QDate DateField::startupDate() {
    return startupDateStore();
}

void DateField::setStartupDate(const QDate &date) {
    startupDateStore() = date;
}

void DateField::commit(bool reportInvalid) {
    const auto parsed = parseDate(text(), m_us);
    if (!parsed) {
        setMarkedInvalid(true);
        if (reportInvalid)
            emit invalidDate();
        return;
    }
    const QString full = formatDate(*parsed, m_us);
    if (!parsed->isNull() && text() != full)
        setText(full);
    setMarkedInvalid(false);
    if (*parsed != m_reported) {
        m_reported = *parsed;
        emit dateChanged(*parsed);
    }
}

void DateField::setMarkedInvalid(bool invalid) {
    if (invalid == m_markedInvalid)
        return;
    m_markedInvalid = invalid;
    setProperty("invalidDate", invalid);
    style()->unpolish(this);
    style()->polish(this);
    // Only the text colour changes, so whatever background the screen gives the field (the
    // focus colour included) stays in force.
    QPalette p = palette();
    const QPalette::ColorGroup groups[3] = {QPalette::Active, QPalette::Disabled,
                                            QPalette::Inactive};
    for (int i = 0; i < 3; ++i) {
        if (invalid) {
            m_normalText[i] = p.color(groups[i], QPalette::Text);
            p.setColor(groups[i], QPalette::Text, Qt::red);
        } else {
            p.setColor(groups[i], QPalette::Text, m_normalText[i]);
        }
    }
    setPalette(p);
}

void DateField::keyPressEvent(QKeyEvent *event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_F8 && !isReadOnly()) {
        setText(formatDate(startupDate(), m_us));
        commit(false);
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_F7 && m_calendarKey && !isReadOnly()) {
        event->accept();
        emit calendarRequested();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        commit(true);

    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.at(0).isDigit();
    const bool separator = typed.size() == 1 && Dates::isSeparator(typed.at(0));
    if (isReadOnly() || (!digit && !separator) || hasSelectedText()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString current = text();
    int pos = cursorPosition();
    if (pos < current.size() && Dates::isSeparator(current.at(pos))) {
        // The separator is already there: step over it.
        ++pos;
        setCursorPosition(pos);
        if (separator) {
            event->accept();
            return;
        }
    } else if (separator && pos > 0 && Dates::isSeparator(current.at(pos - 1))) {
        event->accept();
        return;
    }
    // A digit overwrites; a separator is put in before what stands there.
    if (digit && pos < current.size())
        setSelection(pos, 1);
    QLineEdit::keyPressEvent(event);

    // After two digits of the day or the month, the separator follows by itself.
    const QString now = text();
    if (digit && cursorPosition() == now.size() && now.size() < maxDateLength) {
        QString plainSeparators = now;
        plainSeparators.replace(QLatin1Char('.'), QLatin1Char('/'));
        plainSeparators.replace(QLatin1Char('-'), QLatin1Char('/'));
        const QStringList pieces = plainSeparators.split(QLatin1Char('/'));
        if ((pieces.size() == 1 || pieces.size() == 2) && pieces.last().size() == 2)
            insert(QStringLiteral("/"));
    }
}

void DateField::focusOutEvent(QFocusEvent *event) {
    // A popup (the context menu) does not end the entry; losing the window marks a bad date
    // but leaves the message until the field itself is left.
    const bool left = event->reason() != Qt::PopupFocusReason;
    if (left)
        commit(event->reason() != Qt::ActiveWindowFocusReason);
    m_finishedSent = false;
    QLineEdit::focusOutEvent(event);
    // QLineEdit reports only an edited text; the screens act on every leaving of a date.
    if (left && !m_finishedSent && hasAcceptableInput())
        emit editingFinished();
}
