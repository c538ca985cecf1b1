#include "ui/framework/boxwidth.h"

#include <QLineEdit>
#include <QStyle>

int boxWidth(const QLineEdit *box, int characters, QChar sample) {
    const QMargins margins = box->textMargins() + box->contentsMargins();
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // QLineEdit keeps 2 pixels each side of its text and needs one for the cursor.
    return box->fontMetrics().horizontalAdvance(QString(characters, sample)) + margins.left() +
           margins.right() + 2 * frame + 5;
}
