/*
 * Fills an empty project with an invented register: companies, query types, holidays, sheets and
 * their recipients. fill checks its limits, writes the master data, shares the sheets out over
 * pairs of originator and type, then drops the indexes, inserts the sheets in batches and builds
 * the indexes again. The texts, dates and choices are drawn from one seeded generator, so the
 * order and number of draws are part of the result: an added or removed draw changes what follows
 * it. Companies are drawn from streams of their own.
 */
#include "core/projects/demoregister.h"

#include "base/errors.h"
#include "base/sharedvalues.h"
#include "base/text.h"
#include "core/calendar/projectcalendar.h"
#include "core/calendar/workingcalendar.h"
#include "core/companies/companies.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/typedefaults.h"
#include "storage/database.h"
#include "storage/memotext.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/structureupgrade.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Sheet numbers have five digits and start at 1, so one originator can raise at most 99999 sheets
// of a type.
constexpr qint64 numbersPerPair = 99999;
// The sheets written in one transaction. 120000 sheets are committed at 50000, at 100000 and once
// more for the last 20000.
constexpr qint64 sheetsPerBatch = 50000;
// Counts both ends: with the last day 31 December 2024, the first is 730 days earlier, 1 January
// 2023.
constexpr int spanDays = 731;

// splitmix64: the same numbers from a seed on every system and compiler, unlike the
// distributions of <random>.
class Random {
public:
    // The stream sets sequences of the same seed apart: the sheets use stream 0 and company i uses
    // stream 1000 + i. The arithmetic is unsigned, so overflow wraps in the same way everywhere.
    explicit Random(quint64 seed, quint64 stream = 0)
        : m_state(seed * 0x9E3779B97F4A7C15ull + stream * 0xD1B54A32D192ED03ull + 1) {}

    quint64 next() {
        // The state only moves on by a constant; the shifts and multiplications below mix a copy
        // of it, so each call costs one step of the state.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n.
    int below(int n) { return int(((next() >> 32) * quint64(n)) >> 32); }
    // Both ends can be drawn: between(1, 4) is 1 + below(4), from 1 to 4. below multiplies the
    // upper 32 bits of one draw by n and keeps the whole part, so it needs an n above 0.
    int between(int low, int high) { return low + below(high - low + 1); }
    // chance(30) holds for the draws 0 to 29; 0 is never true and 100 always is.
    bool chance(int percent) { return below(100) < percent; }
    // The length comes from the array's type, so a list can grow without a count to keep up,
    // though its picks then change for a given seed.
    template <size_t N> QString pick(const char *const (&list)[N]) {
        return QString::fromLatin1(list[below(int(N))]);
    }

private:
    quint64 m_state;
};

// What the companies of one trade have in common. The rows are used over and over, so a large
// register has several companies of each trade.
struct Trade {
    // Four letters: companyRef puts a number after them, and the first two make the company's
    // TQPREFIX.
    const char *stem;
    const char *description;
    const char *nameWord;
    const char *position;
    char drawing; // the discipline letter of its drawings; 0 for a company that draws none
    // Stored as the company's TQRETND. 0 means that it has none, and fill then reckons with 5 days
    // for the sheets it raises.
    int responseDays;
    int originates; // weight as an originator
};

// The first six are the usual parties of a project; the rest are trade contractors.
const Trade trades[] = {
    {"MCON", "Main Contractor", "Construction", "Project Manager", 0, 0, 60},
    {"ARCH", "Architect", "Architects", "Project Architect", 'A', 7, 3},
    {"STRU", "Structural Engineer", "Structural Engineers", "Associate Director", 'S', 5, 2},
    {"MEPC", "M&E Consultant", "Building Services", "Senior Engineer", 'M', 10, 2},
    {"QSUR", "Quantity Surveyor", "Cost Consultants", "Senior Surveyor", 0, 10, 1},
    {"CLNT", "Client", "Developments", "Development Manager", 0, 14, 1},
    {"CLAD", "Cladding Subcontractor", "Facades", "Design Manager", 'C', 0, 8},
    {"STEE", "Steelwork Subcontractor", "Steel Fabrications", "Contracts Manager", 'S', 0, 8},
    {"GRND", "Groundworks Subcontractor", "Civil Engineering", "Contracts Manager", 0, 0, 6},
    {"MECH", "Mechanical Subcontractor", "Mechanical Services", "Project Engineer", 'M', 0, 7},
    {"ELEC", "Electrical Subcontractor", "Electrical Contractors", "Project Engineer", 'E', 0, 7},
    {"FIRE", "Fire Engineer", "Fire Engineering", "Fire Engineer", 'F', 7, 1},
    {"LAND", "Landscape Architect", "Landscape Design", "Landscape Architect", 'L', 10, 1},
    {"LIFT", "Lift Subcontractor", "Lifts & Escalators", "Project Manager", 0, 0, 3},
    {"ROOF", "Roofing Subcontractor", "Roofing", "Contracts Manager", 0, 0, 4},
    {"DRYL", "Drylining Subcontractor", "Interiors", "Site Manager", 0, 0, 5},
};
constexpr int tradeCount = int(std::size(trades));

// Company 0 and company 16 are both main contractors, since 16 % 16 is 0.
const Trade &tradeOf(int company) {
    return trades[company % tradeCount];
}

// A designer both draws and has response days. The cladding subcontractor has a drawing letter but
// 0 days, so it does not count as one; the architect does.
bool designs(int company) {
    const Trade &t = tradeOf(company);
    return t.drawing != 0 && t.responseDays > 0;
}

const char *const surnames[] = {
    "Harland",   "Whitcombe", "Ashworth", "Pennington", "Carrick",    "Dunmore",   "Fairbrother",
    "Greaves",   "Hollis",    "Kendrick", "Lowther",    "Marchbank",  "Northcott", "Oakley",
    "Prescott",  "Radcliffe", "Sefton",   "Thornbury",  "Underwood",  "Vickers",   "Wetherall",
    "Yardley",   "Castleton", "Denholm",  "Elwood",     "Fenwick",    "Gilmore",   "Hartley",
    "Ingram",    "Jessop",    "Kirkland", "Latimer",    "Moorcroft",  "Netherton", "Ormerod",
    "Pickering", "Quarmby",   "Rowntree", "Stanhope",   "Barraclough"};
const char *const firstNames[] = {"Alex",  "Priya", "Tom",    "Grace", "Sam",   "Hannah", "Raj",
                                  "Chloe", "Owen",  "Fatima", "Dan",   "Megan", "Lewis",  "Aisha",
                                  "Rory",  "Ellen", "Karl",   "Sofia", "Imran", "Beth"};
// " Ltd" stands twice, which gives it two chances in six.
const char *const suffixes[] = {" Ltd", " Limited", " LLP", " plc", " Ltd", " Group Ltd"};
const char *const streets[] = {"Mill",  "Station", "Victoria", "Canal",  "Church", "Albion",
                               "Brook", "Park",    "Queens",   "Market", "Granby", "Foundry",
                               "Wharf", "Chapel",  "Castle",   "Union",  "King",   "Dock"};
const char *const streetKinds[] = {"Street", "Road", "Lane", "Way", "Place", "Court", "Yard"};
const char *const districts[] = {"Business Park", "Enterprise Centre", "Trading Estate",
                                 "House",         "Chambers",          "Works"};
struct Town {
    const char *name;
    const char *area;
};
const Town towns[] = {{"Manchester", "M"}, {"Leeds", "LS"},     {"Birmingham", "B"},
                      {"Bristol", "BS"},   {"Sheffield", "S"},  {"Nottingham", "NG"},
                      {"Liverpool", "L"},  {"Newcastle", "NE"}, {"Glasgow", "G"},
                      {"Cardiff", "CF"},   {"London", "EC"},    {"Reading", "RG"},
                      {"Cambridge", "CB"}, {"York", "YO"},      {"Leicester", "LE"}};
// Twenty letters. companyRecord draws an index below 20, so the two must change together.
const char postcodeLetters[] = "ABDEFGHJLNPQRSTUWXYZ";

const char *const elements[] = {"steel beam",      "column base plate",
                                "slab edge",       "precast lintel",
                                "stair core wall", "curtain wall bracket",
                                "parapet upstand", "service riser",
                                "ceiling void",    "door frame",
                                "movement joint",  "roof outlet",
                                "pile cap",        "lift pit",
                                "retaining wall",  "balcony connection",
                                "downstand beam",  "fire damper",
                                "window head",     "soffit",
                                "screed",          "handrail fixing",
                                "cavity barrier",  "access hatch",
                                "plant plinth",    "louvre panel",
                                "kerb line",       "transfer slab"};
const char *const services[] = {"ductwork",   "sprinkler main",         "cable tray",
                                "soil stack", "chilled water pipework", "drainage run",
                                "busbar",     "ventilation duct"};
const char *const materials[] = {"blockwork",
                                 "render",
                                 "brick slip",
                                 "aluminium cladding",
                                 "timber decking",
                                 "mineral wool insulation",
                                 "stainless steel fixings",
                                 "intumescent paint",
                                 "vinyl flooring",
                                 "porcelain tiles"};
const char *const documents[] = {"setting-out drawing", "connection detail",
                                 "fixing schedule",     "revised general arrangement",
                                 "door schedule",       "load schedule"};
const char *const measures[] = {"size", "depth", "level", "setting out", "finish", "fire rating"};
const char *const works[] = {
    "first fix", "screeding", "cladding", "steel erection", "ceiling installation",
    "drylining", "slab pour", "roofing"};
const char *const places[] = {"the basement plant room", "the east core",       "the west core",
                              "the north elevation",     "the south elevation", "the loading bay",
                              "the main entrance",       "the atrium"};

// "on Level 3", "on the Ground Floor", "in the Basement".
QString onLevel(Random &r) {
    // Fourteen equal chances: -1 is the basement, 0 the ground floor, 1 to 12 the numbered levels.
    const int level = r.between(-1, 12);
    if (level < 0)
        return QStringLiteral("in the Basement");
    if (level == 0)
        return QStringLiteral("on the Ground Floor");
    return QStringLiteral("on Level ") + QString::number(level);
}

// Every draw is a statement of its own, so that the draws come in the same order whatever
// order a compiler gives the operands of one expression.

QString gridLine(Random &r) {
    static const char letters[] = "ABCDEFGHJKLM";
    // sizeof counts the closing zero of the text as well, hence the - 1.
    const QChar letter = QLatin1Char(letters[r.below(int(sizeof letters) - 1)]);
    const int number = r.between(1, 14);
    return letter + QStringLiteral("/") + QString::number(number);
}

QString location(Random &r) {
    // A third each: a grid point with its level, a named place with its level, or a grid point
    // alone.
    switch (r.below(3)) {
    case 0: {
        const QString grid = gridLine(r);
        return QStringLiteral("grid ") + grid + QLatin1Char(' ') + onLevel(r);
    }
    case 1: {
        const QString place = r.pick(places);
        return place + QLatin1Char(' ') + onLevel(r);
    }
    default:
        return QStringLiteral("grid ") + gridLine(r);
    }
}

QString drawing(Random &r, char discipline) {
    static const char disciplines[] = "ASMC";
    // A company without drawings has the letter 0, and one of four is drawn for it. This costs a
    // draw that the other companies do not make.
    const char letter = discipline ? discipline : disciplines[r.below(4)];
    // Sixty in a hundred are revisions C1 to C4, the rest P1 to P6.
    const QString rev = r.chance(60) ? QStringLiteral("C") + QString::number(r.between(1, 4))
                                     : QStringLiteral("P") + QString::number(r.between(1, 6));
    const int number = r.between(1000, 5999);
    return QChar(QLatin1Char(letter)) + QStringLiteral("-") + QString::number(number) +
           QStringLiteral(" rev ") + rev;
}

// Draws the form of the query, the element and the place first, whatever the form, and then only
// what that form needs. The forms without a drawing ignore the discipline.
QString queryDetails(Random &r, char discipline) {
    // Ten forms: 0 to 8 have a case of their own and 9 falls to the default.
    const int form = r.below(10);
    const QString element = r.pick(elements);
    const QString at = location(r);
    QString text;
    switch (form) {
    case 0:
        text = QStringLiteral("Please confirm the ") + r.pick(measures) +
               QStringLiteral(" of the ") + element + QStringLiteral(" at ") + at +
               QLatin1Char('.');
        break;
    case 1: {
        const QString dwg = drawing(r, discipline);
        text = QStringLiteral("Drawing ") + dwg + QStringLiteral(" shows the ") + element +
               QStringLiteral(" clashing with the ") + r.pick(services) + QStringLiteral(" at ") +
               at + QStringLiteral(". Please advise.");
        break;
    }
    case 2:
        text = QStringLiteral("The ") + element + QStringLiteral(" at ") + at +
               QStringLiteral(" is not dimensioned on drawing ") + drawing(r, discipline) +
               QStringLiteral(". Please provide the setting out.");
        break;
    case 3:
        text = QStringLiteral("Please confirm the fire rating required for the ") + element +
               QStringLiteral(" at ") + at + QLatin1Char('.');
        break;
    case 4: {
        const QString specified = r.pick(materials);
        // Drawn in a statement of its own after `specified`; as two picks within the one sum
        // below, their order would be left to the compiler.
        const QString proposed = r.pick(materials);
        text = QStringLiteral("Please confirm whether the ") + specified +
               QStringLiteral(" specified for the ") + element + QStringLiteral(" at ") + at +
               QStringLiteral(" may be replaced with ") + proposed + QLatin1Char('.');
        break;
    }
    case 5:
        text = QStringLiteral("The ") + r.pick(services) + QStringLiteral(" route at ") + at +
               QStringLiteral(" conflicts with the ") + element +
               QStringLiteral(". Please advise a revised route.");
        break;
    case 6:
        text = QStringLiteral("Please issue the ") + r.pick(documents) +
               QStringLiteral(" for the ") + element + QStringLiteral(" at ") + at +
               QLatin1Char('.');
        break;
    case 7: {
        const QString dwg = drawing(r, discipline);
        text = QStringLiteral("Site measurements of the ") + element + QStringLiteral(" at ") + at +
               QStringLiteral(" differ from drawing ") + dwg + QStringLiteral(" by ") +
               QString::number(r.between(5, 120)) +
               QStringLiteral(" mm. Please advise how to proceed.");
        break;
    }
    case 8:
        text = QStringLiteral("Please confirm the fire stopping detail where the ") +
               r.pick(services) + QStringLiteral(" passes through the ") + element +
               QStringLiteral(" at ") + at + QLatin1Char('.');
        break;
    default:
        text = QStringLiteral("The ") + element + QStringLiteral(" at ") + at +
               QStringLiteral(" has been installed ") + QString::number(r.between(5, 40)) +
               QStringLiteral(" mm out of tolerance. Please confirm it is acceptable.");
        break;
    }
    // Forty-five in a hundred get a second sentence, and three in ten of those put it on a new
    // line, so the register also holds texts of more than one line.
    if (r.chance(45)) {
        text += r.chance(30) ? QStringLiteral("\n") : QStringLiteral(" ");
        switch (r.below(4)) {
        case 0: {
            const QString work = r.pick(works);
            text += QStringLiteral("This is holding up the ") + work + QLatin1Char(' ') +
                    onLevel(r) + QLatin1Char('.');
            break;
        }
        case 1:
            text += QStringLiteral("A response is needed within ") +
                    QString::number(r.between(2, 5)) +
                    QStringLiteral(" working days to keep to the programme.");
            break;
        case 2:
            text += QStringLiteral("Photographs of the existing condition are attached.");
            break;
        default:
            text += QStringLiteral("Marked-up drawing attached for comment.");
            break;
        }
    }
    return text;
}

// One of nine answers with equal chances. The discipline is that of the company commenting, so a
// drawing it refers to bears its own letter.
QString actioneeComment(Random &r, char discipline) {
    switch (r.below(9)) {
    case 0:
        return QStringLiteral("Confirmed as drawn.");
    case 1:
        return QStringLiteral("Refer to revised drawing ") + drawing(r, discipline) +
               QLatin1Char('.');
    case 2:
        return QStringLiteral("Agreed. Proceed as proposed.");
    case 3:
        return QStringLiteral("Not accepted: retain the specified ") + r.pick(materials) +
               QLatin1Char('.');
    case 4:
        return QStringLiteral("See sketch SK") + QString::number(r.between(1, 99)) +
               QStringLiteral(" attached.");
    case 5: {
        // Drawn before the grid line, which makes two draws of its own in the sum below.
        const int distance = r.between(50, 2400);
        return QStringLiteral("Dimension is ") + QString::number(distance) +
               QStringLiteral(" mm from gridline ") + gridLine(r) + QLatin1Char('.');
    }
    case 6:
        // Gives 30, 60, 90 or 120 minutes.
        return QStringLiteral("Fire rating is ") + QString::number(30 * r.between(1, 4)) +
               QStringLiteral(" minutes.");
    case 7:
        return QStringLiteral("Alternative accepted subject to the manufacturer's test "
                              "certificates.");
    default:
        return QStringLiteral("Information to follow in the next drawing issue.");
    }
}

// The text for the FURTHER column; fill asks for it only for closed sheets. The discipline is that
// of the sheet's first actionee.
QString furtherAction(Random &r, char discipline) {
    switch (r.below(6)) {
    case 0:
        return QStringLiteral("Revised drawing ") + drawing(r, discipline) +
               QStringLiteral(" to be issued to site.");
    case 1:
        return QStringLiteral("Contractor to provide a method statement before work starts.");
    case 2:
        return QStringLiteral("Cost implications to be agreed with the quantity surveyor.");
    case 3:
        return QStringLiteral("Closed out at design team meeting ") +
               QString::number(r.between(1, 80)) + QLatin1Char('.');
    case 4:
        return QStringLiteral("Subcontractor to confirm the revised fixing details.");
    default:
        return QStringLiteral("Instruction to follow.");
    }
}

QString furtherComment(Random &r) {
    static const char *const comments[] = {"Noted.", "Cost to be assessed.",
                                           "Revised programme to follow.", "No cost implication."};
    return r.pick(comments);
}

// Makes a whole company from its index and the seed: the trade is fixed by the index, while name,
// address and contact are drawn. The draws stand in statements of their own, so their order is the
// order of the lines.
Record companyRecord(int index, quint64 seed) {
    // Each company from a stream of its own: the same company whatever the number of others.
    Random r(seed, 1000 + quint64(index));
    const Trade &trade = tradeOf(index);
    const QString surname = r.pick(surnames);
    QString name = surname;
    // Three companies in ten bear two surnames.
    if (r.chance(30))
        name += QStringLiteral(" & ") + r.pick(surnames);
    name += QLatin1Char(' ') + QString::fromLatin1(trade.nameWord) + r.pick(suffixes);
    const Town &town = towns[r.below(int(std::size(towns)))];
    // Built in the shape of a British postcode: the town's area letters and 1 to 20, a blank, a
    // digit from 1 to 9 and two letters, such as "LS14 3AB".
    QString postcode = QString::fromLatin1(town.area) + QString::number(r.between(1, 20));
    postcode += QLatin1Char(' ') + QString::number(r.between(1, 9));
    postcode += QLatin1Char(postcodeLetters[r.below(20)]);
    postcode += QLatin1Char(postcodeLetters[r.below(20)]);
    QString street = QString::number(r.between(1, 240)) + QLatin1Char(' ') + r.pick(streets);
    street += QLatin1Char(' ') + r.pick(streetKinds);
    QString district = r.pick(streets);
    district += QLatin1Char(' ') + r.pick(districts);
    const QString first = r.pick(firstNames);
    const QString last = r.pick(surnames);
    // The domain is the company's first surname under .example, a top-level domain reserved for
    // examples, so no message can reach a real mailbox.
    const QString email = first.left(1).toLower() + QLatin1Char('.') + last.toLower() +
                          QLatin1Char('@') + surname.toLower() + QStringLiteral(".example");
    // Numbers set aside for drama and examples: they ring nobody.
    const QString phone = QStringLiteral("01632 960%1").arg(r.below(1000), 3, 10, QLatin1Char('0'));
    const QString mobile =
        QStringLiteral("07700 900%1").arg(r.below(1000), 3, 10, QLatin1Char('0'));

    // Nothing is drawn from here on. Name and e-mail are cut to 50 characters; the other texts go
    // in at full length. The prefix of a main contractor comes out as "MC-".
    Record c(Schema::table(QStringLiteral("POPNM")));
    c.set(QStringLiteral("NAMEREF"), DemoRegister::companyRef(index))
        .set(QStringLiteral("NAME"), name.left(50))
        .set(QStringLiteral("DESC"), QString::fromLatin1(trade.description))
        .set(QStringLiteral("ADDRESS1"), street)
        .set(QStringLiteral("ADDRESS2"), district)
        .set(QStringLiteral("ADDRESS3"), QString::fromLatin1(town.name))
        .set(QStringLiteral("POSTCODE"), postcode)
        .set(QStringLiteral("CONTACT"), first + QLatin1Char(' ') + last)
        .set(QStringLiteral("CONTPOS"), QString::fromLatin1(trade.position))
        .set(QStringLiteral("TFNO"), phone)
        .set(QStringLiteral("MOBNO"), mobile)
        .set(QStringLiteral("EMAIL"), email.left(50))
        .set(QStringLiteral("FSCOPIES"), qint64(1))
        .set(QStringLiteral("TQPREFIX"), QString::fromLatin1(trade.stem).left(2) + QLatin1Char('-'))
        .set(QStringLiteral("TQRETND"), qint64(trade.responseDays));
    return c;
}

// The bank holidays of England and Wales in a year.
QDate easterSunday(int year) {
    // The well-known reckoning of the Gregorian Easter in whole numbers, where each division drops
    // its remainder. For 2024, h is 4, l is 5 and m is 0, so the sum is 4 + 5 + 114 = 123: month
    // 123 / 31 = 3, day 123 % 31 + 1 = 31, which is 31 March.
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

// A Monday stays as it is; other days move on by six days at most. 1 May 2024, a Wednesday, gives
// 6 May.
QDate mondayOnOrAfter(QDate date) {
    while (date.dayOfWeek() != Qt::Monday)
        date = date.addDays(1);
    return date;
}

QDate lastMondayOf(int year, int month) {
    // The first of the month, a month on and a day back, is the last day of the month whatever its
    // length. For May 2024 that is Friday the 31st, and the loop goes back to the 27th.
    QDate date = QDate(year, month, 1).addMonths(1).addDays(-1);
    while (date.dayOfWeek() != Qt::Monday)
        date = date.addDays(-1);
    return date;
}

std::vector<QDate> bankHolidays(int year) {
    std::vector<QDate> days;
    QDate newYear(year, 1, 1);
    // Qt numbers the days from Monday as 1, so this holds for Saturday and Sunday. 1 January 2022
    // was a Saturday, so its holiday is Monday the 3rd.
    if (newYear.dayOfWeek() >= Qt::Saturday)
        newYear = mondayOnOrAfter(newYear);
    const QDate easter = easterSunday(year);
    // Good Friday and Easter Monday lie two days before and one day after Easter Sunday. The early
    // May holiday is the first Monday of that month.
    days = {newYear,
            easter.addDays(-2),
            easter.addDays(1),
            mondayOnOrAfter(QDate(year, 5, 1)),
            lastMondayOf(year, 5),
            lastMondayOf(year, 8)};
    // Christmas Day and Boxing Day move to the next weekdays that are not holidays already.
    QDate christmas(year, 12, 25);
    QDate boxing(year, 12, 26);
    // Christmas on a Saturday puts Boxing Day on the Sunday: both move two days, to Monday the
    // 27th and Tuesday the 28th.
    if (christmas.dayOfWeek() == Qt::Saturday) {
        christmas = christmas.addDays(2);
        boxing = boxing.addDays(2);
    } else if (christmas.dayOfWeek() == Qt::Sunday) {
        // Boxing Day is then already Monday the 26th and stays, so Christmas passes over it to
        // Tuesday the 27th.
        christmas = christmas.addDays(2);
    } else if (boxing.dayOfWeek() == Qt::Saturday) {
        // Christmas was the Friday, and only Boxing Day moves, to Monday the 28th.
        boxing = boxing.addDays(2);
    }
    // Not in date order in every year: after a Christmas on a Sunday, the 27th is added before the
    // 26th.
    days.push_back(christmas);
    days.push_back(boxing);
    return days;
}

QDate workingOnOrAfter(const WorkingCalendar &calendar, QDate date) {
    // Stops after 14 days, so that a calendar without working days cannot hold the loop for ever;
    // the date is then returned though it is no working day.
    for (int i = 0; i < 14 && !calendar.isWorkingDay(date); ++i)
        date = date.addDays(1);
    return date;
}

QDate workingOnOrBefore(const WorkingCalendar &calendar, QDate date) {
    // Bounded to 14 days in the same way, going back.
    for (int i = 0; i < 14 && !calendar.isWorkingDay(date); ++i)
        date = date.addDays(-1);
    return date;
}

// A date after `until` has not happened yet.
QDate happened(const QDate &date, const QDate &until) {
    // The invalid date given for a later day is stored as an empty text, so the sheet looks as it
    // would have on the last day of the register.
    return date.isValid() && date <= until ? date : QDate();
}

// The stored form of a date (YYYYMMDD, the empty text for none), made without a format parser:
// the sheets bind five each.
QString storedDate(const QDate &date) {
    if (!date.isValid())
        return QString(QLatin1String(""));
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // 15 March 2024 gives 2, 0, 2, 4, 0, 3, 1, 5. The leading zeros of month and day keep the text
    // at eight characters.
    const int digits[] = {year / 1000 % 10, year / 100 % 10, year / 10 % 10, year % 10,
                          month / 10,       month % 10,      day / 10,       day % 10};
    // The characters hold no value until the loop has set all eight.
    QString text(8, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        text[i] = QChar(u'0' + digits[i]);
    return text;
}

// Judged by the default labels of the type: an empty label for RETURNDATE, or none at all, makes
// it an instruction.
bool isInstruction(const QString &code) {
    // Instructions are issued, not answered: no return to the originator, no further action.
    return QueryTypes::defaultLabels(code).value(QStringLiteral("RETURNDATE")).isEmpty();
}

int typeWeight(int type) {
    // In the order of typeCode, so TQ weighs 40 and AI 8. The six add up to 100; each further type
    // weighs 5.
    static const int weights[] = {40, 22, 12, 8, 10, 8};
    return type < int(std::size(weights)) ? weights[type] : 5;
}

// One originator with one query type, and the number of sheets it is to raise. The numbers of the
// sheets start again for each pair.
struct Pair {
    int company;
    int type;
    qint64 count = 0;
};

// How many sheets each originator and type gets: in proportion to the weights, the rounding
// remainders to the largest fractions, and what a full pair cannot number to the heaviest pairs
// with room.
void share(std::vector<Pair> &pairs, const std::vector<double> &weights, qint64 total) {
    // The sum is divided by below, so at least one weight must be above 0.
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<double> fraction(pairs.size());
    qint64 given = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // For 10 sheets and the weights 60, 3 and 2 the ideals are 9.23, 0.46 and 0.31. They are
        // cut to 9, 0 and 0, and the one sheet left goes to the largest fraction: 9, 1, 0.
        const double ideal = double(total) * weights[i] / sum;
        pairs[i].count = std::min<qint64>(qint64(ideal), numbersPerPair);
        // A full pair gets -1 and so sorts behind every pair that has a true fraction.
        fraction[i] = pairs[i].count == numbersPerPair ? -1 : ideal - double(pairs[i].count);
        given += pairs[i].count;
    }
    std::vector<size_t> order(pairs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // A stable sort keeps pairs with equal fractions in key order, so ties fall the same way on
    // every system.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return fraction[a] > fraction[b]; });
    for (size_t i : order) {
        if (given >= total)
            break;
        // One sheet at most for each pair in this round; full pairs are passed over.
        if (pairs[i].count < numbersPerPair) {
            ++pairs[i].count;
            ++given;
        }
    }
    // Sheets remain here only when some pair was cut to its limit. For 180000 sheets at 60 to 40,
    // the first pair stops at 99999 instead of 108000 and the second takes up the difference,
    // ending with 80001.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return weights[a] > weights[b]; });
    for (size_t i : order) {
        if (given >= total)
            break;
        // Bounded both by the numbers the pair still has and by the sheets still to give. fill
        // refuses more sheets than the capacity, so the loop can place them all.
        const qint64 more = std::min(numbersPerPair - pairs[i].count, total - given);
        pairs[i].count += more;
        given += more;
    }
}

// Distinct companies for the recipients of one sheet, none of them the originator.
class RecipientPicker {
public:
    // Keeps a reference to the designers, so the list must outlive the picker.
    RecipientPicker(int companies, const std::vector<int> &designers)
        : m_companies(companies)
        , m_designers(designers) {}

    // Tries eight random companies and then looks through all of them in order. Gives -1 when
    // every company is the originator or already taken.
    int pick(Random &r, int originator, bool preferDesigner, const std::vector<int> &taken) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Without designers the choice falls back to all companies, as below cannot draw from
            // none.
            const int who = preferDesigner && !m_designers.empty()
                                ? m_designers[size_t(r.below(int(m_designers.size())))]
                                : r.below(m_companies);
            if (free(who, originator, taken))
                return who;
        }
        // Makes sure of a recipient in a small register, where eight draws can miss the last free
        // company.
        for (int who = 0; who < m_companies; ++who) {
            if (free(who, originator, taken))
                return who;
        }
        return -1;
    }

private:
    static bool free(int who, int originator, const std::vector<int> &taken) {
        return who != originator && std::find(taken.begin(), taken.end(), who) == taken.end();
    }

    int m_companies;
    const std::vector<int> &m_designers;
};

// Used before the mass insert, so that the indexes are not kept up to date row by row. fill ends
// by building them again.
void dropIndexes(Database &db, const TableDef &table) {
    for (const IndexDef &index : table.indexes)
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1")
                    .arg(Schema::quoted(Schema::indexName(table, index))));
}

} // namespace

QString DemoRegister::companyRef(int index) {
    const QString stem = QString::fromLatin1(tradeOf(index).stem);
    // Both forms have eight characters: index 17 gives "ARCH0018", and index 9999 gives
    // "DRY10000", where a letter makes room for the fifth digit.
    if (index < 9999)
        return stem + QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0'));
    return stem.left(3) + QStringLiteral("%1").arg(index + 1, 5, 10, QLatin1Char('0'));
}

QString DemoRegister::typeCode(int index) {
    static const char *const codes[] = {"TQ", "RFI", "SQ", "CVI", "SI", "AI"};
    // The codes after the sixth are made from the index: 6 gives "T6", and the highest that fill
    // allows, 98, gives "T98".
    return index < int(std::size(codes)) ? QString::fromLatin1(codes[index])
                                         : QStringLiteral("T%1").arg(index);
}

qint64 DemoRegister::capacity() const {
    // The factors are widened before they are multiplied, and negative ones count as 0, as two of
    // them would otherwise make a positive capacity. 16 companies with 6 types hold 96 * 99999 =
    // 9599904 sheets.
    return qint64(std::max(companies, 0)) * qint64(std::max(types, 0)) * numbersPerPair;
}

// Makes the project's tables and commits them, records the version of the structure, and only then
// fills the register. No progress is reported on this way.
void DemoRegister::build(const QString &folder) const {
    const SharedValues program;
    auto db = ProjectDatabase::open(folder, true);
    {
        Transaction t(*db);
        for (const TableDef &table : Schema::projectTables())
            Tables::create(*db, table, program.structureVersion());
        t.commit();
    }
    SystemParameters::updateStpm(*db, StructureUpgrade::versionText(program.structureVersion()));
    fill(*db);
}

void DemoRegister::fill(Database &db, const Progress &progress) const {
    const auto tell = [&](const QString &step, qint64 done, qint64 total) {
        // Progress is optional, and calling an empty std::function would throw.
        if (progress)
            progress(step, done, total);
    };
    // The limits follow from the keys: up to 99998 companies the reference keeps to a number of
    // five digits, and up to 99 types a made-up code has at most three characters. No sheets at
    // all is allowed.
    if (companies < 1 || types < 1 || types > 99 || companies > 99998 || sheets < 0 ||
        sheets > capacity())
        throw TollivantError(1, QStringLiteral("A register of %1 sheets, %2 companies and %3 "
                                               "types cannot be made")
                                    .arg(sheets)
                                    .arg(companies)
                                    .arg(types));
    const TableDef &poptq = Schema::table(QStringLiteral("POPTQ"));
    const TableDef &poptqact = Schema::table(QStringLiteral("POPTQACT"));
    // The numbers of each pair start at 00001, so sheets already there could have the same keys.
    // Checked before anything is written.
    if (Tables::count(db, poptq) > 0 || Tables::count(db, poptqact) > 0)
        throw TollivantError(1, QStringLiteral("The register of %1 is not empty").arg(db.path()));
    // Without a given last day the register ends today, so the same seed gives the same dates only
    // when `until` is set.
    const QDate last = until.isValid() ? until : QDate::currentDate();
    const QDate first = last.addDays(-(spanDays - 1));

    tell(QStringLiteral("Companies"), 0, companies);
    std::vector<int> responseDays(static_cast<size_t>(companies));
    std::vector<int> designers;
    std::vector<double> originatorWeight(static_cast<size_t>(companies));
    {
        Transaction t(db);
        if (!Companies::hasProjectRecord(db))
            Tables::insert(
                db, Record(Schema::table(QStringLiteral("POPNM")))
                        .set(QStringLiteral("NAMEREF"), projectOwnRef)
                        .set(QStringLiteral("NAME"), QStringLiteral("DEMONSTRATION PROJECT")));
        for (int i = 0; i < companies; ++i) {
            Tables::insert(db, companyRecord(i, seed));
            responseDays[size_t(i)] = tradeOf(i).responseDays;
            // Gathered in rising order before the picker is made, which draws from this list.
            if (designs(i))
                designers.push_back(i);
            // i / tradeCount is a whole-number division that counts the rounds through the trades.
            // The main contractors 0, 16 and 32 weigh 60, 30 and 20, so the first company of each
            // trade raises the most.
            originatorWeight[size_t(i)] =
                evenSpread ? 1.0 : tradeOf(i).originates / (1.0 + i / tradeCount);
        }
        for (int i = 0; i < types; ++i) {
            const QString code = typeCode(i);
            // Types already in the project stay as they are.
            if (!QueryTypes::exists(db, code))
                QueryTypes::add(
                    db, QueryTypes::newType(code, QueryTypes::defaultDescription(code).value_or(
                                                      QStringLiteral("Type ") + code)));
        }
        const std::vector<QDate> known = Holidays::load(db);
        // Holidays already in the project are not inserted a second time.
        const QSet<QDate> stored(known.begin(), known.end());
        const TableDef &pophol = Schema::table(QStringLiteral("POPHOL"));
        // Due dates run on past the register's last day.
        for (int year = first.year(); year <= last.year() + 1; ++year) {
            for (const QDate &day : bankHolidays(year)) {
                if (!stored.contains(day))
                    Tables::insert(db, Record(pophol).set(QStringLiteral("HDATE"), day));
            }
        }
        t.commit();
    }
    // Loaded again after the commit, so that the calendar knows the holidays just added as well as
    // the older ones.
    const WorkingCalendar calendar(QStringLiteral("SAT,SUN,"), Holidays::load(db));

    // Originators and types in key order, so that the sheets go in as the index reads them.
    std::vector<int> byRef(static_cast<size_t>(companies));
    std::iota(byRef.begin(), byRef.end(), 0);
    // Sorted by the text of the reference, not by the index: ARCH0002 comes before MCON0001.
    std::sort(byRef.begin(), byRef.end(),
              [](int a, int b) { return companyRef(a) < companyRef(b); });
    std::vector<int> byCode(static_cast<size_t>(types));
    std::iota(byCode.begin(), byCode.end(), 0);
    std::sort(byCode.begin(), byCode.end(), [](int a, int b) {
        return QueryTypes::key(typeCode(a)) < QueryTypes::key(typeCode(b));
    });
    std::vector<Pair> pairs;
    std::vector<double> weights;
    pairs.reserve(size_t(companies) * size_t(types));
    // Companies outside and types inside give the order MADEBY, then TYPE. The weights are added
    // in step, as share pairs the two lists by position.
    for (int company : byRef) {
        for (int type : byCode) {
            pairs.push_back({company, type});
            weights.push_back(originatorWeight[size_t(company)] *
                              (evenSpread ? 1.0 : typeWeight(type)));
        }
    }
    share(pairs, weights, sheets);

    std::vector<QString> refs(static_cast<size_t>(companies));
    // Padded once for each company, as the same references are bound for very many sheets.
    for (int i = 0; i < companies; ++i)
        refs[size_t(i)] = padded(companyRef(i), Schema::companyRefWidth);
    std::vector<QString> codes(static_cast<size_t>(types));
    std::vector<bool> instruction(static_cast<size_t>(types));
    for (int i = 0; i < types; ++i) {
        codes[size_t(i)] = QueryTypes::key(typeCode(i));
        instruction[size_t(i)] = isInstruction(typeCode(i));
    }

    db.setCacheSize(64 * 1024);
    {
        // Committed before the insert statements are prepared. From here to the end of the load
        // the two tables are without these indexes, so a read put in between would not have their
        // help.
        Transaction t(db);
        dropIndexes(db, poptq);
        dropIndexes(db, poptqact);
        t.commit();
    }
    // The numbers of the binds below, 1 to 22, follow this list of columns; moving a column means
    // moving its bind.
    Statement sheet = db.prepare(QStringLiteral(
        "INSERT INTO POPTQ (MADEBY, TYPE, QUERYNO, DETAILS, DATERECD, ISSUDATE, RETNDATE, "
        "RETEDATE, RETURNDATE, FURTHER, MCINO, DEALTWITH, VALUEEST, VALUERPT, VALUECLI, "
        "VALUEAGR, VALUESTATU, COSTEST, COSTSUB, COSTRPT, COSTAGR, COSTSTATUS) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // TYPE stands before MADEBY here, the other way round from the insert into POPTQ.
    Statement recipient = db.prepare(QStringLiteral(
        "INSERT INTO POPTQACT (TYPE, MADEBY, QUERYNO, LEVEL, NAMEREF, DEALTWITH, COMMENTS) "
        "VALUES (?,?,?,?,?,?,?)"));
    const QString actionee = QStringLiteral("A");
    // The level of a recipient for further action; actionees have "A".
    const QString further = QStringLiteral(" ");
    const QString blankStatus = QStringLiteral(" ");
    const QString noMci = padded(QString(), 15);
    const QString empty = QLatin1String("");
    // Letters are repeated to weight the pick: "E" has five chances in ten here and four in the
    // list for the cost.
    static const char *const valueStatuses[] = {"E", "E", "E", "E", "E", "C", "C", "A", "A", "X"};
    static const char *const costStatuses[] = {"E", "E", "E", "E", "S", "S", "A", "A", "A", "C"};

    Random r(seed);
    RecipientPicker picker(companies, designers);
    std::vector<int> offsets;
    std::vector<int> chosen;
    qint64 written = 0;
    // Empty between batches: the next sheet to be written opens a new transaction.
    std::unique_ptr<Transaction> batch;
    tell(QStringLiteral("Sheets"), 0, sheets);
    for (const Pair &pair : pairs) {
        if (pair.count == 0)
            continue;
        // Numbers follow the dates: the n-th sheet of a pair is the n-th it raised.
        offsets.resize(size_t(pair.count));
        // Draws the days of all sheets of the pair before any other detail and sorts them, so the
        // numbers rise with the dates. Two sheets can share a day.
        for (int &offset : offsets)
            offset = r.below(spanDays);
        std::sort(offsets.begin(), offsets.end());
        const QString &madeby = refs[size_t(pair.company)];
        const QString &code = codes[size_t(pair.type)];
        const bool instructs = instruction[size_t(pair.type)];
        // The answer time comes from the originator of the sheet, not from its actionees: 7
        // working days for an architect, 5 for a main contractor, which has none of its own.
        const int turnaround =
            responseDays[size_t(pair.company)] > 0 ? responseDays[size_t(pair.company)] : 5;
        for (qint64 n = 0; n < pair.count; ++n) {
            if (!batch)
                batch = std::make_unique<Transaction>(db);
            const QString queryno = padded(QStringLiteral("%1").arg(n + 1, 5, 10, QLatin1Char('0')),
                                           Schema::queryNoWidth);
            QDate received = workingOnOrAfter(calendar, first.addDays(offsets[size_t(n)]));
            // Moving on to a working day can pass the end of the register. With a Sunday as the
            // last day, a sheet that falls on the Saturday would go to Monday and is put on the
            // Friday instead.
            if (received > last)
                received = workingOnOrBefore(calendar, last);
            QDate issued = received;
            // Six sheets in ten are issued on the day they are received, the rest one or two
            // working days later.
            if (const int wait = r.chance(60) ? 0 : r.between(1, 2); wait > 0)
                issued = happened(calendar.getDate(received, wait), last);
            // An issue after the last day has not happened, so the day of receipt is used and each
            // sheet has both dates.
            if (!issued.isValid())
                issued = received;
            // Not cut at the last day, unlike the returns: an answer may well be due in the
            // future.
            const QDate due = calendar.getDate(issued, turnaround);
            int delay;
            // Of a hundred answers 55 are in time, 30 are 1 to 8 working days late, 12 are 9 to 40
            // late and 3 never come. With a turnaround of 5 the delays are 2 to 5, 6 to 13 and 14
            // to 45.
            const int late = r.below(100);
            if (late < 55)
                delay = r.between(std::max(1, turnaround - 3), turnaround);
            else if (late < 85)
                delay = turnaround + r.between(1, 8);
            else if (late < 97)
                delay = turnaround + r.between(9, 40);
            else
                delay = -1; // never answered
            // An answer that would come after the last day is left out, so the newest sheets are
            // mostly still open.
            const QDate returned =
                delay < 0 ? QDate() : happened(calendar.getDate(issued, delay), last);
            QDate backToOriginator;
            // Seven in a hundred answered sheets are not sent back and stay open with the
            // originator's side. The chance is drawn only when the tests before it hold.
            if (returned.isValid() && !instructs && r.chance(93))
                backToOriginator = happened(calendar.getDate(returned, r.between(0, 3)), last);
            // For an instruction the actionee's return is the last step, as it has no return to
            // the originator.
            const bool closed = instructs ? returned.isValid() : backToOriginator.isValid();

            // The actionees and the recipients for further action, first chosen so that the
            // query's drawings can be theirs.
            chosen.clear();
            int actionees;
            int others;
            if (recipientsPerSheet > 0) {
                // With a fixed number all but one are actionees: 3 gives two actionees and one for
                // further action, 1 gives a single actionee.
                actionees = std::max(1, recipientsPerSheet - 1);
                others = recipientsPerSheet - actionees;
            } else {
                // Seventy in a hundred sheets have one actionee, 25 have two and 5 have three.
                // Half have nobody for further action, 35 have one and 15 have two.
                const int a = r.below(100);
                actionees = a < 70 ? 1 : a < 95 ? 2 : 3;
                const int o = r.below(100);
                // The draw above is made for instructions too, though they get no recipient for
                // further action.
                others = instructs ? 0 : o < 50 ? 0 : o < 85 ? 1 : 2;
            }
            for (int k = 0; k < actionees + others; ++k) {
                // Actionees are mostly the designers, unless every company is to count alike.
                const bool designer = k < actionees && !evenSpread && r.chance(80);
                const int who = picker.pick(r, pair.company, designer, chosen);
                // No company is free any more, as in a register with very few. The sheet then has
                // fewer recipients, or none.
                if (who < 0)
                    break;
                chosen.push_back(who);
            }
            // With no recipient at all the originator's own letter is used.
            const int firstActionee = chosen.empty() ? pair.company : chosen.front();
            const char discipline = tradeOf(firstActionee).drawing;

            // The same statement serves every sheet, so it is reset before the new values are
            // bound.
            sheet.reset();
            sheet.bind(1, madeby);
            sheet.bind(2, code);
            sheet.bind(3, queryno);
            sheet.bind(4, encodeText(queryDetails(r, discipline)));
            sheet.bind(5, storedDate(received));
            sheet.bind(6, storedDate(issued));
            sheet.bind(7, storedDate(due));
            sheet.bind(8, storedDate(returned));
            sheet.bind(9, storedDate(backToOriginator));
            sheet.bind(10,
                       closed && r.chance(55) ? encodeText(furtherAction(r, discipline)) : empty);
            // Twelve in a hundred have a number from MCI-0001 to MCI-0999; the rest hold blanks of
            // the same width.
            sheet.bind(11, r.chance(12) ? padded(QStringLiteral("MCI-%1").arg(r.between(1, 999), 4,
                                                                              10, QLatin1Char('0')),
                                                 15)
                                        : noMci);
            // Only closed sheets can be marked as dealt with, and nine in ten of them are.
            sheet.bind(12, closed && r.chance(90));
            qint64 value = 0;
            qint64 cost = 0;
            QString valueStatus = blankStatus;
            QString costStatus = blankStatus;
            // Three sheets in ten carry money; the others keep zeros and blank statuses, which
            // also switch off the amounts below.
            if (r.chance(30)) {
                value = qint64(r.between(25, 25000)) * 1000; // £250 to £250,000, in pence
                // 55 to 85 per cent of the value. Multiplying before dividing keeps whole pence:
                // 100000 at 70 gives 70000.
                cost = value * r.between(55, 85) / 100;
                valueStatus = r.pick(valueStatuses);
                costStatus = r.pick(costStatuses);
            }
            // An amount near another, within the given per cent: 200000 at 10 per cent with a draw
            // of 95 gives 190000. Where it is not given the result is 0 and nothing is drawn.
            const auto part = [&](qint64 amount, int percent, bool given) {
                return given ? amount * r.between(100 - percent, 100 + percent) / 100 : 0;
            };
            sheet.bind(13, value);
            sheet.bind(14, part(value, 10, value > 0 && r.chance(60)));
            sheet.bind(15, part(value, 15, value > 0 && valueStatus != u"E"));
            // This amount is filled only for the status "A", and stays within 5 per cent of the
            // value.
            sheet.bind(16, valueStatus == u"A" ? part(value, 5, true) : 0);
            sheet.bind(17, valueStatus);
            sheet.bind(18, cost);
            sheet.bind(19, part(cost, 10, cost > 0 && costStatus != u"E"));
            sheet.bind(20, part(cost, 10, cost > 0 && r.chance(50)));
            sheet.bind(21, costStatus == u"A" ? part(cost, 5, true) : 0);
            sheet.bind(22, costStatus);
            // Binding writes nothing; the row goes in as the statement is stepped to its end.
            while (sheet.step()) {
            }

            for (size_t k = 0; k < chosen.size(); ++k) {
                // The actionees were chosen first, so the position in `chosen` tells the two
                // groups apart, even when the choice ended early.
                const bool isActionee = int(k) < actionees;
                bool dealt;
                QString comment;
                if (isActionee) {
                    // Nobody has dealt with a sheet that is not answered. On an answered one the
                    // first actionee has done so, and each further one in 85 cases of a hundred.
                    dealt = returned.isValid() && (k == 0 || r.chance(85));
                    // Eight in ten who dealt with it leave a comment. Of those who did not, 15 in
                    // a hundred are noted as chased once the due date has passed.
                    if (dealt && r.chance(80))
                        comment = actioneeComment(r, tradeOf(chosen[k]).drawing);
                    else if (!dealt && due < last && r.chance(15))
                        comment = QStringLiteral("Chased by e-mail.");
                } else {
                    // Recipients for further action come after the return to the originator, so
                    // before it none has dealt with the sheet.
                    dealt = backToOriginator.isValid() && r.chance(70);
                    if (dealt && r.chance(40))
                        comment = furtherComment(r);
                }
                recipient.reset();
                recipient.bind(1, code);
                recipient.bind(2, madeby);
                recipient.bind(3, queryno);
                recipient.bind(4, isActionee ? actionee : further);
                recipient.bind(5, refs[size_t(chosen[k])]);
                recipient.bind(6, dealt);
                recipient.bind(7, comment.isEmpty() ? empty : encodeText(comment));
                while (recipient.step()) {
                }
            }

            ++written;
            // The transaction is destroyed as well as committed, so that the next sheet sees an
            // empty pointer and opens a new one.
            if (written % sheetsPerBatch == 0) {
                batch->commit();
                batch.reset();
            }
            if (written % 10000 == 0)
                tell(QStringLiteral("Sheets"), written, sheets);
        }
    }
    // Commits the last, partly filled batch. There is none when no sheet was written or when the
    // number is a multiple of 50000.
    if (batch)
        batch->commit();
    // The last batch must be gone before the transaction for the indexes is opened.
    batch.reset();
    tell(QStringLiteral("Sheets"), written, sheets);

    // Building the indexes has no count to report, so both numbers are 0.
    tell(QStringLiteral("Indexes"), 0, 0);
    Transaction t(db);
    // Done once over the full tables, for the indexes dropped before the load. Both tables share a
    // transaction, so they get their indexes together.
    Tables::reindex(db, poptq);
    Tables::reindex(db, poptqact);
    t.commit();
}
