#include "reportwriter/reportpaginator.h"

#include "reportwriter/reportmetrics.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace {

constexpr qreal epsilon = 0.001;

// A band, or the part of one, laid out and ready to place.
struct Piece {
    QList<ReportElement> elements;
    qreal height = 0;
};

Piece pieceOf(const ReportBand &band) {
    return {band.resolvedItems(), band.height()};
}

// Text lines and pictures are never cut through.
bool isWhole(const ReportElement &e) {
    return e.kind == ReportElement::Kind::Text || e.kind == ReportElement::Kind::Image;
}

bool cutAllowed(const Piece &piece, qreal cut) {
    for (const ReportElement &e : piece.elements) {
        if (isWhole(e) && e.rect.top() < cut - epsilon && e.rect.bottom() > cut + epsilon)
            return false;
    }
    return true;
}

// The lowest place not below `limit` where the piece can be cut without cutting a line of text
// or a picture; 0 when there is none.
qreal bestCut(const Piece &piece, qreal limit) {
    QList<qreal> candidates{limit};
    for (const ReportElement &e : piece.elements) {
        if (!isWhole(e))
            continue;
        if (e.rect.top() <= limit)
            candidates.append(e.rect.top());
        if (e.rect.bottom() <= limit)
            candidates.append(e.rect.bottom());
    }
    std::sort(candidates.begin(), candidates.end(), std::greater<qreal>());
    for (qreal c : candidates) {
        if (c > epsilon && cutAllowed(piece, c))
            return c;
    }
    return 0;
}

// The least height the first part of a piece can have.
qreal smallestCut(const Piece &piece) {
    qreal best = piece.height;
    for (const ReportElement &e : piece.elements) {
        const qreal c = e.rect.bottom();
        if (isWhole(e) && c > epsilon && c < best && cutAllowed(piece, c))
            best = c;
    }
    return best;
}

void splitLine(const ReportElement &e, qreal cut, Piece &first, Piece &rest) {
    const QLineF l = e.line;
    const qreal top = qMin(l.y1(), l.y2());
    const qreal bottom = qMax(l.y1(), l.y2());
    if (bottom <= cut + epsilon) {
        first.elements.append(e);
        return;
    }
    if (top >= cut - epsilon) {
        ReportElement r = e;
        r.translate(0, -cut);
        rest.elements.append(r);
        return;
    }
    const qreal t = (cut - l.y1()) / (l.y2() - l.y1());
    const QPointF middle = l.pointAt(t);
    const QPointF upper = l.y1() < l.y2() ? l.p1() : l.p2();
    const QPointF lower = l.y1() < l.y2() ? l.p2() : l.p1();
    ReportElement a = e;
    a.line = QLineF(upper, middle);
    a.rect = QRectF(a.line.p1(), a.line.p2()).normalized();
    first.elements.append(a);
    ReportElement b = e;
    b.line = QLineF(middle, lower).translated(0, -cut);
    b.rect = QRectF(b.line.p1(), b.line.p2()).normalized();
    rest.elements.append(b);
}

// Cuts a piece at `cut`: what lies above goes into the first part, what lies below into the
// rest, moved up; boxes that straddle the cut become a box on each side.
std::pair<Piece, Piece> slice(const Piece &piece, qreal cut) {
    Piece first{{}, cut};
    Piece rest{{}, qMax<qreal>(0, piece.height - cut)};
    for (const ReportElement &e : piece.elements) {
        switch (e.kind) {
        case ReportElement::Kind::Text:
        case ReportElement::Kind::Image:
            if (e.rect.bottom() <= cut + epsilon || e.rect.top() < cut - epsilon) {
                // Only a forced cut goes through one; it stays with the part it starts in.
                first.elements.append(e);
            } else {
                ReportElement r = e;
                r.translate(0, -cut);
                rest.elements.append(r);
            }
            break;
        case ReportElement::Kind::Box:
            if (e.rect.bottom() <= cut + epsilon) {
                first.elements.append(e);
            } else if (e.rect.top() >= cut - epsilon) {
                ReportElement r = e;
                r.translate(0, -cut);
                rest.elements.append(r);
            } else {
                ReportElement a = e;
                a.rect.setBottom(cut);
                first.elements.append(a);
                ReportElement b = e;
                b.rect.setTop(cut);
                b.translate(0, -cut);
                rest.elements.append(b);
            }
            break;
        case ReportElement::Kind::Line:
            splitLine(e, cut, first, rest);
            break;
        }
    }
    return {first, rest};
}

QString fillPageFields(const QString &format, int page, int pages) {
    QString text = format;
    text.replace(QStringLiteral("{page}"), QString::number(page));
    text.replace(QStringLiteral("{pages}"), QString::number(pages));
    return text;
}

class Paginator {
public:
    explicit Paginator(const ReportDocument &document)
        : m_document(document) {}

    // Body bands of the document's list are moved onto the pages, not copied.
    void takeListBands(ReportDocument &document) { m_taken = document.takeBands(); }
    // Pages go to `take` as they are finished, their fields filled in with the count given,
    // instead of being collected.
    void handPagesTo(const std::function<void(ReportPage &&)> &take, int total) {
        m_take = &take;
        m_total = total;
    }
    // Only the pages are counted: nothing is placed on them.
    void countOnly() { m_counting = true; }

    PaginatedReport run() {
        m_out.title = m_document.title();
        if (m_document.labelSheet())
            placeLabels();
        else
            placeBody();
        finish();
        return std::move(m_out);
    }

    int pageCount() const { return m_pageCount; }

private:
    struct Pending {
        ReportBand band;
        qreal height = 0;
        int index = 0;
    };

    void placeBody() {
        const ReportPageSetup &setup = m_document.pageSetup();
        m_out.paper = setup.paper;
        m_out.orientation = setup.orientation;
        m_content = setup.contentRect();
        m_header = pieceOf(m_document.pageHeader());
        m_footer = pieceOf(m_document.pageFooter());
        m_bodyTop = m_content.top() + m_header.height;
        m_bodyBottom = m_content.bottom() - m_footer.height;

        startPage(nullptr);
        if (m_taken) {
            for (ReportBand &band : *m_taken)
                feed(std::move(band));
            m_taken.reset();
        } else {
            for (const ReportBand &band : m_document.bands())
                feed(ReportBand(band));
        }
        if (const ReportDocument::BandSource &source = m_document.bodySource())
            source([this](ReportBand &&band) { feed(std::move(band)); });
        place(nullptr);
    }

    // Bands kept with the next one wait for it: whether they fit depends on what follows.
    void feed(ReportBand &&band) {
        Pending p{std::move(band), 0, m_nextIndex++};
        p.height = p.band.height();
        if (p.band.keepWithNext()) {
            m_pending.push_back(std::move(p));
            return;
        }
        place(&p);
        process(p, nullptr);
    }

    // Places the waiting bands, `next` being the band after them (none at the end).
    void place(const Pending *next) {
        while (!m_pending.empty()) {
            Pending p = std::move(m_pending.front());
            m_pending.pop_front();
            process(p, next);
        }
    }

    void process(Pending &p, const Pending *next) {
        const ReportBand &band = p.band;
        if (band.isEmpty()) {
            if (m_hasBody)
                m_y = qMin(m_bodyBottom, m_y + p.height);
            return;
        }
        if (band.keepWithNext() && m_hasBody) {
            qreal needed = p.height;
            for (const Pending &q : m_pending)
                needed += q.height;
            // A band that fits on a page is never split: all of it must come along.
            if (next) {
                needed += next->height <= freshSpace(next->band) + epsilon
                              ? next->height
                              : smallestCut(pieceOf(next->band));
            }
            if (needed > space() + epsilon && needed <= freshSpace(band) + epsilon)
                startPage(band.continuationHeader());
        }
        placeBand(p.band, p.height, p.index);
    }

    void placeBand(ReportBand &band, qreal height, int index) {
        if (height <= space() + epsilon) {
            put(band, height, index);
            return;
        }
        if (m_hasBody && height <= freshSpace(band) + epsilon) {
            startPage(band.continuationHeader());
            put(band, height, index);
            return;
        }
        // Taller than a page: split between lines, beginning where the page has got to.
        Piece piece = pieceOf(band);
        for (;;) {
            if (piece.height <= space() + epsilon) {
                put(piece, index);
                return;
            }
            qreal cut = bestCut(piece, space());
            if (cut <= epsilon) {
                if (m_hasBody) {
                    startPage(band.continuationHeader());
                    continue;
                }
                if (space() < 1) {
                    put(piece, index);
                    return;
                }
                cut = space();
            }
            auto [first, rest] = slice(piece, cut);
            put(first, index);
            startPage(band.continuationHeader());
            piece = rest;
        }
    }

    qreal space() const { return m_bodyBottom - m_y; }

    qreal freshSpace(const ReportBand &band) const {
        qreal s = m_bodyBottom - m_bodyTop;
        if (band.continuationHeader())
            s -= band.continuationHeader()->height();
        return s;
    }

    void startPage(const std::shared_ptr<const ReportBand> &continuation) {
        finishPage();
        m_page.emplace();
        m_page->number = ++m_pageCount;
        m_page->bodyRect =
            QRectF(m_content.left(), m_bodyTop, m_content.width(), m_bodyBottom - m_bodyTop);
        // Pages of a report hold about as many elements as the fullest one before.
        if (!m_counting)
            m_page->elements.reserve(m_pageCapacity);
        for (const ReportElement &e : m_header.elements)
            add(e, m_content.left(), m_content.top(), ReportElement::Origin::PageHeader, -1);
        for (const ReportElement &e : m_footer.elements)
            add(e, m_content.left(), m_bodyBottom, ReportElement::Origin::PageFooter, -1);
        m_y = m_bodyTop;
        m_hasBody = false;
        if (continuation)
            put(*continuation, continuation->height(), -1);
    }

    // The page laid out so far is finished: it goes to the taker or into the report.
    void finishPage() {
        if (!m_page)
            return;
        m_pageCapacity = qMax(m_pageCapacity, m_page->elements.size());
        if (m_take)
            (*m_take)(std::move(*m_page));
        else if (!m_counting)
            m_out.pages.append(std::move(*m_page));
        m_page.reset();
    }

    // Places an element on the page, moved by (dx, dy); a stretching box or line of a band is
    // first drawn to the band's height.
    template <class Element>
    void add(Element &&e, qreal dx, qreal dy, ReportElement::Origin origin, int index,
             qreal bandHeight = 0) {
        if (m_counting)
            return;
        QList<ReportElement> &elements = m_page->elements;
        ReportElement &placed = elements.emplace_back(std::forward<Element>(e));
        if (placed.stretchToBottom) {
            if (placed.kind == ReportElement::Kind::Line) {
                placed.line.setP2(QPointF(placed.line.x1(), bandHeight));
                placed.rect = QRectF(placed.line.p1(), placed.line.p2()).normalized();
            } else {
                placed.rect.setBottom(qMax(bandHeight, placed.rect.top()));
            }
            placed.stretchToBottom = false;
        }
        placed.translate(dx, dy);
        placed.origin = origin;
        placed.bandIndex = index;
        if (placed.pageFieldFormat.isEmpty())
            return;
        if (m_take) {
            placed.text = fillPageFields(placed.pageFieldFormat, m_pageCount, m_total);
            placed.pageFieldFormat.clear();
        } else {
            m_pageFields.append({m_pageCount - 1, int(elements.size()) - 1});
        }
    }

    // Places a whole band; its contents are moved onto the page.
    void put(ReportBand &band, qreal height, int index) {
        QList<ReportElement> items = band.takeItems();
        for (ReportElement &e : items)
            add(std::move(e), m_content.left(), m_y, ReportElement::Origin::Body, index, height);
        m_y += height;
        if (index >= 0)
            m_hasBody = true;
    }

    // Places a band that is printed again on other pages (a continuation header).
    void put(const ReportBand &band, qreal height, int index) {
        for (const ReportElement &e : band.items())
            add(e, m_content.left(), m_y, ReportElement::Origin::Body, index, height);
        m_y += height;
        if (index >= 0)
            m_hasBody = true;
    }

    void put(const Piece &piece, int index) {
        for (const ReportElement &e : piece.elements)
            add(e, m_content.left(), m_y, ReportElement::Origin::Body, index);
        m_y += piece.height;
        if (index >= 0)
            m_hasBody = true;
    }

    void placeLabels() {
        const ReportLabelSheet &sheet = *m_document.labelSheet();
        m_out.paper = sheet.paper;
        m_out.orientation = QPageLayout::Portrait;
        const QList<ReportBand> &labels = m_document.labels();
        const int perSheet = qMax(1, sheet.labelsPerSheet());
        const int pages = qMax<int>(1, int((labels.size() + perSheet - 1) / perSheet));
        for (int p = 0; p < pages; ++p) {
            ReportPage page;
            page.number = p + 1;
            for (int i = 0; i < perSheet; ++i)
                page.labelRects.append(sheet.labelRect(i));
            page.bodyRect = QRectF(QPointF(0, 0), sheet.paper.size(QPageSize::Millimeter));
            m_out.pages.append(page);
        }
        const qreal innerHeight = sheet.contentSize().height();
        for (int i = 0; i < labels.size(); ++i) {
            const QRectF cell = sheet.labelRect(i % perSheet);
            ReportPage &page = m_out.pages[i / perSheet];
            for (ReportElement e : labels.at(i).resolvedItems()) {
                if (!fitLabel(e, innerHeight))
                    continue;
                e.translate(cell.left() + sheet.padding, cell.top() + sheet.padding);
                e.origin = ReportElement::Origin::Label;
                e.bandIndex = i;
                page.elements.append(e);
            }
        }
    }

    // Keeps what fits in the label's height: whole text lines and pictures, boxes and lines cut
    // at the bottom.
    static bool fitLabel(ReportElement &e, qreal height) {
        switch (e.kind) {
        case ReportElement::Kind::Text:
        case ReportElement::Kind::Image:
            return e.rect.bottom() <= height + epsilon;
        case ReportElement::Kind::Box:
            if (e.rect.top() >= height)
                return false;
            e.rect.setBottom(qMin(e.rect.bottom(), height));
            return true;
        case ReportElement::Kind::Line: {
            Piece above;
            Piece below;
            splitLine(e, height, above, below);
            if (above.elements.isEmpty())
                return false;
            e = above.elements.first();
            return true;
        }
        }
        return false;
    }

    void finish() {
        finishPage();
        const int total = int(m_out.pages.size());
        for (const auto &[page, element] : std::as_const(m_pageFields)) {
            ReportPage &p = m_out.pages[page];
            ReportElement &e = p.elements[element];
            e.text = fillPageFields(e.pageFieldFormat, p.number, total);
            e.pageFieldFormat.clear();
        }
        // Label contents and other elements placed without add() may hold page fields too.
        if (m_document.labelSheet()) {
            for (ReportPage &p : m_out.pages) {
                for (ReportElement &e : p.elements) {
                    if (e.pageFieldFormat.isEmpty())
                        continue;
                    e.text = fillPageFields(e.pageFieldFormat, p.number, total);
                    e.pageFieldFormat.clear();
                }
            }
        }
    }

    const ReportDocument &m_document;
    std::optional<QList<ReportBand>> m_taken;
    const std::function<void(ReportPage &&)> *m_take = nullptr;
    int m_total = 0;
    bool m_counting = false;
    PaginatedReport m_out;
    std::optional<ReportPage> m_page;
    int m_pageCount = 0;
    std::deque<Pending> m_pending;
    int m_nextIndex = 0;
    QRectF m_content;
    Piece m_header;
    Piece m_footer;
    qreal m_bodyTop = 0;
    qreal m_bodyBottom = 0;
    qreal m_y = 0;
    bool m_hasBody = false;
    qsizetype m_pageCapacity = 64;
    QList<std::pair<int, int>> m_pageFields;
};

} // namespace

namespace ReportPaginator {

PaginatedReport paginate(const ReportDocument &document) {
    return Paginator(document).run();
}

PaginatedReport paginate(ReportDocument &&document) {
    Paginator paginator(document);
    paginator.takeListBands(document);
    return paginator.run();
}

int forEachPage(const ReportDocument &document, const std::function<void(int pages)> &begin,
                const std::function<void(ReportPage &&page)> &take) {
    if (document.labelSheet()) {
        PaginatedReport report = paginate(document);
        begin(report.pageCount());
        for (ReportPage &page : report.pages)
            take(std::move(page));
        return report.pageCount();
    }
    // The second pass finds the long texts measured by the first.
    const ReportMetrics::LongTextCache longTexts;
    Paginator counter(document);
    counter.countOnly();
    counter.run();
    const int total = counter.pageCount();
    begin(total);
    Paginator paginator(document);
    paginator.handPagesTo(take, total);
    paginator.run();
    return total;
}

} // namespace ReportPaginator
